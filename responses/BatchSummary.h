#pragma once
// One summary row per reply of a batch: the number, what became of the parcel in plain
// words, the date, time and place of the latest activity and who signed for it, read from
// the display lines of the reply's layout. A reply the rules below do not recognise is
// Unclassified and keeps only its number.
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
};

// The summary row of one record of the response file.
SummaryRow SummarizeReply(ReplyKind kind, const ResponseRecord &record);

// Every record of a whole response file, in order.
QList<SummaryRow> SummarizeBatch(ReplyKind kind, const QByteArray &fileBytes);

// CSV (Csv.h): a header row, then one row per summary row.
QByteArray SummaryCsv(const QList<SummaryRow> &rows);
// The same CSV form for any table, its header the first row.
QByteArray CsvTable(const QList<QStringList> &rows);

} // namespace responses
