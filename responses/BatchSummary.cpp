#include "responses/BatchSummary.h"

#include "responses/Csv.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace responses {

namespace {

// Words of the host's status texts, first match wins; exceptions come before "DELIVERED"
// so that "DELIVERY ATTEMPTED" or "DELIVERED DAMAGED" is not taken for a delivery.
const std::array<std::pair<const char *, ParcelStatus>, 17> kStatusWords{{
    {"NOT ON FILE", ParcelStatus::NotFound},
    {"NO INFORMATION", ParcelStatus::NotFound},
    {"INVALID TRACKING NUMBER", ParcelStatus::NotFound},
    {"NOT FOUND", ParcelStatus::NotFound},
    {"ATTEMPT", ParcelStatus::Exception},
    {"EXCEPTION", ParcelStatus::Exception},
    {"DAMAGE", ParcelStatus::Exception},
    {"RETURN", ParcelStatus::Exception},
    {"REFUSED", ParcelStatus::Exception},
    {"DELIVERED", ParcelStatus::Delivered},
    {"IN TRANSIT", ParcelStatus::InTransit},
    {"PICKED UP", ParcelStatus::InTransit},
    {"PICKUP", ParcelStatus::InTransit},
    {"ARRIV", ParcelStatus::InTransit},
    {"DEPART", ParcelStatus::InTransit},
    {"OUT FOR DELIVERY", ParcelStatus::InTransit},
    {"ORIGIN SCAN", ParcelStatus::InTransit},
}};

// Matches parts of words regardless of case, so "ARRIV" covers both "Arrived" and "Arrival". The
// table's order settles texts with several matches: "Arrived, damaged" meets "DAMAGE" before
// "ARRIV" and becomes an Exception. Empty text is Unclassified.
ParcelStatus StatusOfWords(const QString &text) {
  const QString upper = text.toUpper();
  for (const auto &[word, status] : kStatusWords)
    if (upper.contains(QLatin1String(word)))
      return status;
  return ParcelStatus::Unclassified;
}

// The host's answer to a request it could not take: "INVALID <code> REQUEST - <why>".
bool IsHostErrorText(const QString &text) {
  // Both parts are needed: "INVALID TRACKING NUMBER" has no "REQUEST" and is left to the word
  // table, which makes it NotFound.
  const QString t = text.trimmed().toUpper();
  return t.startsWith(QLatin1String("INVALID ")) && t.contains(QLatin1String("REQUEST"));
}

// The text after "label :" up to the next gap of two blanks, or nothing.
std::optional<QString> LabelledValue(const QString &line, const QString &label) {
  const qsizetype at = line.indexOf(label + QLatin1String(" :"));
  if (at < 0)
    return std::nullopt;
  // Blanks after the colon are trimmed before the gap is sought; otherwise a value set two blanks
  // away would be cut to nothing. "STATUS :  IN TRANSIT   X" gives "IN TRANSIT". A label with
  // nothing after it gives an empty string, not nullopt.
  QString rest = line.mid(at + label.size() + 2).trimmed();
  const qsizetype gap = rest.indexOf(QLatin1String("  "));
  if (gap >= 0)
    rest.truncate(gap);
  return rest;
}

// A column table of a tracking-layout reply: its header names the columns, words set
// apart by two or more blanks; every later line is a row.
struct Column {
  QString name;
  // Character positions in the header line, end being one past the last. Rows are cut at the same
  // positions, so their values must stand under the headings.
  qsizetype start = 0;
  qsizetype end = -1; // -1: to the end of the line
};

std::optional<QList<Column>> HeaderColumns(const QString &line) {
  // Single blanks stay inside a name, so "LAST ACTIVITY" is one column and not two.
  static const QRegularExpression word(QStringLiteral("\\S+(?: \\S+)*"));
  QList<Column> columns;
  auto it = word.globalMatch(line);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    // A column reaches to the start of the next heading, which keeps values wider than their own
    // heading whole. With DATE at 0, TIME at 10 and LOCATION at 17, DATE covers 0 to 9, TIME 10 to
    // 16 and LOCATION the rest.
    if (!columns.isEmpty())
      columns.back().end = m.capturedStart();
    columns.append({m.captured(), m.capturedStart(), -1});
  }
  const auto has = [&](const char *name) {
    for (const Column &c : columns)
      if (c.name == QLatin1String(name))
        return true;
    return false;
  };
  // Two kinds of table are accepted: activity rows with DATE and LOCATION, and package rows with
  // STATUS. The minimum of two columns keeps a lone "STATUS" line from passing as a header.
  const bool events = has("DATE") && has("LOCATION");
  const bool packages = has("STATUS");
  if (columns.size() < 2 || !(events || packages))
    return std::nullopt;
  return columns;
}

// A column that is absent, a blank cell and a row too short to reach the column all give an empty
// string.
QString Field(const QString &row, const QList<Column> &columns, const char *name) {
  for (const Column &c : columns)
    if (c.name == QLatin1String(name))
      return row.mid(c.start, c.end < 0 ? -1 : c.end - c.start).trimmed();
  return {};
}

// Tests the shape alone: two digits, two digits, then two or four, parted by slashes or hyphens.
// "99/99/99" passes.
bool LooksLikeDate(const QString &text) {
  static const QRegularExpression date(QStringLiteral("^\\d\\d[/-]\\d\\d[/-]\\d\\d(\\d\\d)?$"));
  return date.match(text).hasMatch();
}

// Status of a reference or shipment reply from its package rows.
ParcelStatus StatusOfPackages(const QList<ParcelStatus> &statuses) {
  // Without this test an empty list would leave allDelivered true and count as delivered.
  if (statuses.isEmpty())
    return ParcelStatus::Unclassified;
  bool allDelivered = true;
  // One Exception decides at once, wherever it stands. Otherwise a single package that is not
  // delivered, even an Unclassified one, makes the whole reply InTransit.
  for (ParcelStatus s : statuses) {
    if (s == ParcelStatus::Exception)
      return ParcelStatus::Exception;
    allDelivered = allDelivered && s == ParcelStatus::Delivered;
  }
  return allDelivered ? ParcelStatus::Delivered : ParcelStatus::InTransit;
}

// The body as far as the tracking layout reads it: up to a zero byte or the signature.
QString TextPart(const QByteArray &body) {
  qsizetype end = 0;
  while (end < body.size() && body[end] != '\0' && body[end] != '$')
    ++end;
  return QString::fromLatin1(body.constData(), end);
}

// Date, time and place of a table row, from its DATE, TIME and LOCATION columns or from one
// LAST ACTIVITY column holding a date and then the place.
void ReadWhenAndWhere(const QString &line, const QList<Column> &columns, SummaryRow *row) {
  row->date = Field(line, columns, "DATE");
  row->time = Field(line, columns, "TIME");
  row->place = Field(line, columns, "LOCATION");
  const QString last = Field(line, columns, "LAST ACTIVITY");
  if (last.isEmpty())
    return;
  const QString first = last.section(QLatin1Char(' '), 0, 0);
  if (LooksLikeDate(first)) {
    row->date = first;
    row->place = last.section(QLatin1Char(' '), 1).trimmed();
  } else {
    row->place = last;
  }
}

// The number column of a package table.
bool IsPackageColumn(const Column &column) {
  return column.name == QLatin1String("TRACKING NUMBER") || column.name == QLatin1String("PACKAGE");
}

// A tracking-layout reply: its own row, and one row per package when it lists packages.
void SummarizeTracking(const QByteArray &body, SummaryRow *row, QList<SummaryRow> *packages) {
  if (IsHostErrorText(TextPart(body))) {
    row->status = ParcelStatus::HostError;
    return;
  }
  const QStringList lines = LayoutTrackingReply(body).lines;
  std::optional<QList<Column>> columns;
  QList<ParcelStatus> packageStatuses;
  bool firstRow = true;
  for (const QString &line : lines) {
    if (!columns) {
      if (const auto status = LabelledValue(line, QStringLiteral("STATUS")))
        row->status = StatusOfWords(*status);
      if (const auto signer = LabelledValue(line, QStringLiteral("SIGNED BY")))
        row->signedBy = *signer;
      if (line.trimmed().startsWith(QLatin1String("NO ")) && line.contains(QLatin1String(" FOUND")))
        row->status = ParcelStatus::NotFound;
      columns = HeaderColumns(line);
      continue;
    }
    if (line.trimmed().isEmpty())
      continue;
    const QString status = Field(line, *columns, "STATUS");
    if (!status.isEmpty())
      packageStatuses << StatusOfWords(status);
    if (!status.isEmpty() && IsPackageColumn(columns->front())) {
      SummaryRow package;
      package.number =
          line.mid(columns->front().start, columns->front().end - columns->front().start).trimmed();
      package.status = packageStatuses.back();
      ReadWhenAndWhere(line, *columns, &package);
      packages->append(package);
    }
    if (!firstRow)
      continue;
    firstRow = false;
    ReadWhenAndWhere(line, *columns, row);
  }
  if (!packageStatuses.isEmpty())
    row->status = StatusOfPackages(packageStatuses);
  if (packages->size() > 1)
    row->date = row->time = row->place = row->signedBy = QString();
}

// Display columns of a delivery row (see FormatDeliveryRow).
QString DeliveryField(const QString &line, int column, int width) {
  return line.mid(column, width).trimmed();
}

void SummarizeDelivery(const QByteArray &number, const QByteArray &body, SummaryRow *row) {
  if (body.startsWith('$')) {
    // Skips the "$" and the byte after it; TextPart() stops at a "$" and would return nothing if
    // it were kept.
    const QString text = TextPart(body.mid(2));
    row->status = StatusOfWords(text) == ParcelStatus::NotFound ? ParcelStatus::NotFound
                                                                : ParcelStatus::HostError;
    return;
  }
  const QStringList lines = LayoutDeliveryReply(number, body).lines;
  // Must be asked for the same number as the layout, so that the loop starts on the first delivery
  // row. With no rows the status stays Unclassified.
  const qsizetype headerLines = DeliveryHeaderLines(number).size();
  for (qsizetype i = headerLines; i < lines.size(); ++i) {
    const QString &line = lines[i];
    const QString type = DeliveryField(line, 0, 4).toUpper();
    // The three known types decide directly; for another type the text from column 57 on is
    // classified by its words.
    const ParcelStatus status = type == QLatin1String("DLVD")   ? ParcelStatus::Delivered
                                : type == QLatin1String("INTR") ? ParcelStatus::InTransit
                                : type == QLatin1String("ATMP") ? ParcelStatus::Exception
                                                                : StatusOfWords(line.mid(57));
    if (i == headerLines) {
      row->status = status;
      row->place = DeliveryField(line, 5, 25);
      row->date = DeliveryField(line, 31, 8);
    }
    // The signer comes from the first delivered row that names one, which may be later than the
    // row that set status, place and date.
    if (status == ParcelStatus::Delivered && row->signedBy.isEmpty())
      row->signedBy = DeliveryField(line, 40, 16);
  }
}

} // namespace

QString ParcelStatusText(ParcelStatus status) {
  switch (status) {
  case ParcelStatus::Delivered:
    return QStringLiteral("Delivered");
  case ParcelStatus::InTransit:
    return QStringLiteral("In transit");
  case ParcelStatus::Exception:
    return QStringLiteral("Exception");
  case ParcelStatus::NotFound:
    return QStringLiteral("Not found");
  case ParcelStatus::HostError:
    return QStringLiteral("Host error");
  case ParcelStatus::Unclassified:
    break;
  }
  return QStringLiteral("Unclassified");
}

namespace {

// Without a status the summary vouches for, a row keeps only its number.
void DropDetailsOfUnsure(SummaryRow *row) {
  if (row->status == ParcelStatus::Unclassified || row->status == ParcelStatus::HostError ||
      row->status == ParcelStatus::NotFound)
    row->date = row->time = row->place = row->signedBy = QString();
}

// The record's own row and its package rows.
SummaryRow Summarize(ReplyKind kind, const ResponseRecord &record, QList<SummaryRow> *packages) {
  SummaryRow row;
  row.number = row.inquiry = QString::fromLatin1(record.number);
  if (kind == ReplyKind::DeliveryConfirmation)
    SummarizeDelivery(record.number, record.body, &row);
  else
    SummarizeTracking(record.body, &row, packages);
  DropDetailsOfUnsure(&row);
  for (SummaryRow &package : *packages) {
    package.inquiry = row.inquiry;
    DropDetailsOfUnsure(&package);
  }
  return row;
}

} // namespace

SummaryRow SummarizeReply(ReplyKind kind, const ResponseRecord &record) {
  QList<SummaryRow> packages;
  return Summarize(kind, record, &packages);
}

QList<SummaryRow> SummarizeReplyRows(ReplyKind kind, const ResponseRecord &record, int reply) {
  QList<SummaryRow> packages;
  const SummaryRow row = Summarize(kind, record, &packages);
  if (packages.isEmpty())
    packages << row;
  for (SummaryRow &package : packages)
    package.reply = reply;
  return packages;
}

QList<SummaryRow> SummarizeBatch(ReplyKind kind, const QByteArray &fileBytes) {
  QList<SummaryRow> rows;
  for (int k = 0;; ++k) {
    const std::optional<ResponseRecord> record = FindRecord(fileBytes, k);
    if (!record)
      break;
    rows << SummarizeReplyRows(kind, *record, k);
  }
  return rows;
}

QByteArray SummaryCsv(const QList<SummaryRow> &rows) {
  QByteArray out =
      CsvRow({QStringLiteral("Number"), QStringLiteral("Status"), QStringLiteral("Date"),
              QStringLiteral("Time"), QStringLiteral("Place"), QStringLiteral("Signed by")});
  for (const SummaryRow &row : rows)
    out += CsvRow(
        {row.number, ParcelStatusText(row.status), row.date, row.time, row.place, row.signedBy});
  return out;
}

QByteArray CsvTable(const QList<QStringList> &rows) {
  QByteArray out;
  for (const QStringList &row : rows)
    out += CsvRow(row);
  return out;
}

} // namespace responses
