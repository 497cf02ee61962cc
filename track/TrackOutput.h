#pragma once
// The rows a command-line run writes: one per number in input order, with the batch
// summary's fields, as CSV (RFC 4180, a header row) or as one JSON object a line.
#include "responses/BatchSummary.h"
#include "responses/ReplyLayout.h"
#include "track/TrackInput.h"
#include "track/TrackScheduler.h"

#include <QByteArray>
#include <QString>

namespace track {

// Statuses of numbers that have no reply, beside the summary's own.
inline constexpr char kNotAnswered[] = "Not answered";
inline constexpr char kInvalid[] = "Invalid";

struct TrackRow {
  QString number;
  QString status;
  responses::ParcelStatus parcel = responses::ParcelStatus::Unclassified;
  bool answered = false;
  QString date;
  QString time;
  QString place;
  QString signedBy;
  QString text; // the reply's lines, one a line; or why an input line was refused
  bool fromHistory = false;
};

TrackRow RowOfAnswer(responses::ReplyKind kind, const Answer &answer, bool withText);
TrackRow RowOfRefusal(const InputNumber &refused);

enum class OutputFormat { Csv, Json };

// The columns beside number, status, date, time, place and signed_by, in this order.
struct Columns {
  bool source = false; // "host" or "history" for an answered number, empty otherwise
  bool text = false;
};
inline constexpr char kFromHost[] = "host";
inline constexpr char kFromHistory[] = "history";

QByteArray HeaderLine(OutputFormat format, Columns columns);
QByteArray RowLine(OutputFormat format, const TrackRow &row, Columns columns);

} // namespace track
