/*
 * Turns an answer or a refused input into a TrackRow, and a TrackRow into bytes for the output.
 * RowOfAnswer and RowOfRefusal fill the row, then RowLine writes it as CSV or JSON. HeaderLine and
 * RowLine must be given the same format and Columns, or the CSV header would not match its rows.
 */
#include "track/TrackOutput.h"

#include "responses/Csv.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace track {

TrackRow RowOfAnswer(responses::ReplyKind kind, const Answer &answer, bool withText) {
  TrackRow row;
  row.number = QString::fromLatin1(answer.number);
  // There is no body to summarize, so the date, place and signature fields stay empty and parcel
  // stays Unclassified.
  if (!answer.answered) {
    row.status = QString::fromLatin1(kNotAnswered);
    return row;
  }
  const responses::ResponseRecord record{answer.number, answer.body};
  const responses::SummaryRow summary = responses::SummarizeReply(kind, record);
  row.answered = true;
  row.parcel = summary.status;
  row.status = responses::ParcelStatusText(summary.status);
  row.date = summary.date;
  row.time = summary.time;
  row.place = summary.place;
  row.signedBy = summary.signedBy;
  row.fromHistory = answer.fromHistory;
  if (withText)
    row.text = responses::LayoutReply(kind, answer.number, answer.body).lines.join('\n');
  return row;
}

TrackRow RowOfRefusal(const InputNumber &refused) {
  TrackRow row;
  row.number = QString::fromLatin1(refused.shown);
  row.status = QString::fromLatin1(kInvalid);
  row.text = QStringLiteral("line %1: %2").arg(refused.line).arg(refused.refusal);
  return row;
}

namespace {

QString SourceOf(const TrackRow &row) {
  if (!row.answered)
    return {};
  return QString::fromLatin1(row.fromHistory ? kFromHistory : kFromHost);
}

} // namespace

QByteArray HeaderLine(OutputFormat format, Columns columns) {
  if (format == OutputFormat::Json)
    return {};
  QStringList names{QStringLiteral("number"), QStringLiteral("status"),
                    QStringLiteral("date"),   QStringLiteral("time"),
                    QStringLiteral("place"),  QStringLiteral("signed_by")};
  if (columns.source)
    names << QStringLiteral("source");
  if (columns.text)
    names << QStringLiteral("text");
  return responses::CsvRow(names);
}

QByteArray RowLine(OutputFormat format, const TrackRow &row, Columns columns) {
  if (format == OutputFormat::Json) {
    // QJsonObject keeps its keys sorted, so the order given here is not the order written.
    QJsonObject object{
        {QStringLiteral("number"), row.number}, {QStringLiteral("status"), row.status},
        {QStringLiteral("date"), row.date},     {QStringLiteral("time"), row.time},
        {QStringLiteral("place"), row.place},   {QStringLiteral("signed_by"), row.signedBy}};
    if (columns.source)
      object.insert(QStringLiteral("source"), SourceOf(row));
    if (columns.text)
      object.insert(QStringLiteral("text"), row.text);
    // Compact JSON escapes the line breaks inside text, so each object stays on one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
  }
  QStringList fields{row.number, row.status, row.date, row.time, row.place, row.signedBy};
  if (columns.source)
    fields << SourceOf(row);
  if (columns.text)
    fields << row.text;
  return responses::CsvRow(fields);
}

} // namespace track
