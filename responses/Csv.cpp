/*
 * Writes rows independently of each other; the apostrophe guard runs before the quoting test, so a
 * field such as "=A,B" is both guarded and quoted.
 */
#include "responses/Csv.h"

namespace responses {

QString CsvFormulaSafe(const QString &field) {
  static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
  if (!field.isEmpty() && kFormulaStarts.contains(field.front()))
    return QLatin1Char('\'') + field;
  return field;
}

QByteArray CsvRow(const QStringList &fields) {
  QByteArray row;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i > 0)
      row += ',';
    const QByteArray utf8 = CsvFormulaSafe(fields[i]).toUtf8();
    if (utf8.contains(',') || utf8.contains('"') || utf8.contains('\r') || utf8.contains('\n')) {
      // Inner quotes are doubled before the outer pair is added, which must stay single.
      QByteArray quoted = utf8;
      quoted.replace("\"", "\"\"");
      row += '"' + quoted + '"';
    } else {
      row += utf8;
    }
  }
  row += "\r\n";
  return row;
}

} // namespace responses
