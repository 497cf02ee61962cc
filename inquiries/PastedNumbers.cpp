/*
 * Picks valid numbers out of pasted table rows and leaves lines without separators alone. Line
 * ends are made uniform first, then each line with a separator is split into fields, and each
 * non-empty field is reduced and put to the caller's test. The counts in the result tell how many
 * lines were split and how many of those gave a number.
 */
#include "inquiries/PastedNumbers.h"

#include "inquiries/NumberLines.h"
#include "inquiries/TrackingNumber.h"

namespace {

bool IsSeparator(QChar c) {
  return c == QLatin1Char('\t') || c == QLatin1Char(',') || c == QLatin1Char(';');
}

bool HasSeparator(QStringView line) {
  for (QChar c : line)
    if (IsSeparator(c))
      return true;
  return false;
}

} // namespace

QStringList SplitPastedFields(QStringView line) {
  QStringList fields;
  QString field;
  bool quoted = false;
  bool fieldStart = true;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (quoted) {
      // The doubled quote must be tested before the closing one: "a""b" gives a"b, while testing
      // for the close first would leave quoted mode after the a.
      if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
        field += c;
        ++i;
      } else if (c == QLatin1Char('"')) {
        quoted = false;
      } else {
        field += c;
      }
      continue;
    }
    // A quote opens a quoted field only at the field's start (blanks before it allowed).
    if (c == QLatin1Char('"') && (fieldStart || field.trimmed().isEmpty())) {
      field.clear();
      quoted = true;
      fieldStart = false;
      continue;
    }
    if (IsSeparator(c)) {
      fields << field;
      field.clear();
      fieldStart = true;
      continue;
    }
    field += c;
    fieldStart = false;
  }
  // The last field has no separator behind it, so it is added here; an unclosed quote runs to this
  // point and takes any separators with it.
  fields << field;
  return fields;
}

PastedNumbers TakePastedNumbers(const QString &pasted) {
  return TakePastedNumbers(pasted, [](const QByteArray &number) {
    return IsValidTrackingNumber(QByteArrayView(number));
  });
}

PastedNumbers TakePastedNumbers(const QString &pasted, const PastedNumberTest &isNumber) {
  PastedNumbers result;
  QString text = pasted;
  // The pairs go first; replacing single CRs first would turn each CR LF into two line breaks and
  // add empty lines.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  for (const QString &line : text.split(QLatin1Char('\n'))) {
    if (!HasSeparator(line)) {
      result.lines << line;
      continue;
    }
    ++result.splitLines;
    QStringList numbers;
    bool allNumbers = true;
    for (const QString &field : SplitPastedFields(line)) {
      const QByteArray number = KeepLettersAndDigits(field).toUpper();
      if (number.isEmpty())
        continue;
      if (isNumber(number))
        numbers << QString::fromLatin1(number);
      else
        allNumbers = false;
    }
    if (numbers.isEmpty())
      continue;
    // One failing field is enough to keep just the first number: number, price, number gives one
    // line, while number, number and a trailing comma gives two.
    if (!allNumbers)
      numbers.resize(1);
    result.lines << numbers;
    ++result.linesTaken;
    result.numbersTaken += static_cast<int>(numbers.size());
  }
  // A paste that ends in a line break leaves no extra empty line behind a split block.
  if (result.WasSplit() && !result.lines.isEmpty() && result.lines.back().isEmpty())
    result.lines.removeLast();
  return result;
}
