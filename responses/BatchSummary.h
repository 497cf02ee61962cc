#pragma once
// One summary row per package of a batch: the number, what became of the parcel in plain
// words, the date, time and place of the latest activity and who signed for it, read from
// the display lines of the reply's layout. A reply names one package, or (reference and
// shipment replies) lists several, each of which gets a row of its own. A reply the rules
// below do not recognise is Unclassified and keeps only its number.
//
// Tracking layout (types 0, 2, 3): the "STATUS :" text of a tracking reply, or the status
// column of the package rows of a reference or shipment reply (all delivered: delivered;
// any exception: exception; otherwise in transit); the first activity row gives date,
// time and place; "SIGNED BY :" gives the signer. Host error texts ("INVALID ... REQUEST")
// and "NO ... FOUND" / "NO INFORMATION" answers are told apart.
// Delivery-confirmation layout (type 1): the first delivery row's type (DLVD, INTR, ATMP),
// date and location, the recipient of a DLVD row; the "$" error form is a host error, or
// not found when the host says the number is not on file.
#include "responses/ReplyLayout.h"
#include "responses/ResponseFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace responses {

enum class ParcelStatus { Delivered, InTransit, Exception, NotFound, HostError, Unclassified };

// "Delivered", "In transit", "Exception", "Not found", "Host error", "Unclassified".
QString ParcelStatusText(ParcelStatus status);

struct SummaryRow {
  QString number;
  ParcelStatus status = ParcelStatus::Unclassified;
  QString date;
  QString time;
  QString place;
  QString signedBy;
  QString inquiry; // the number that was asked (a reference's row names the package)
  int reply = 0;   // the reply's place in the batch, from 0
};

// The summary of one record as a whole: for a reply listing several packages the overall
// status only, as no one date or place stands for all of them.
SummaryRow SummarizeReply(ReplyKind kind, const ResponseRecord &record);

// The rows of one record: one per listed package, else the record's own row.
QList<SummaryRow> SummarizeReplyRows(ReplyKind kind, const ResponseRecord &record, int reply);

// The rows of every record of a whole response file, in order.
QList<SummaryRow> SummarizeBatch(ReplyKind kind, const QByteArray &fileBytes);

// CSV (Csv.h): a header row, then one row per summary row.
QByteArray SummaryCsv(const QList<SummaryRow> &rows);
// The same CSV form for any table, its header the first row.
QByteArray CsvTable(const QList<QStringList> &rows);

} // namespace responses
