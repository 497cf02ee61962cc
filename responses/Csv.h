#pragma once
// CSV as every export of the program writes it: RFC 4180 text in UTF-8, CR LF after every
// row, a field holding a comma, a quote, CR or LF quoted with its quotes doubled. Text from
// the host is never left to start a spreadsheet formula: a field beginning with "=", "+",
// "-", "@", a tab or CR gets a leading apostrophe, the usual defence against CSV injection;
// the rest of the field is kept as it is.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace responses {

// The field as it is written: with a leading apostrophe when it would start a formula.
QString CsvFormulaSafe(const QString &field);

// One row of CSV, every field made formula-safe and quoted as needed, ended by CR LF.
QByteArray CsvRow(const QStringList &fields);

} // namespace responses
