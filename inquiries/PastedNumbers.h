#pragma once
// Numbers out of text pasted from a spreadsheet or a mail: a line with tabs, commas or
// semicolons is split at them (a field in double quotes is unquoted, its doubled quotes
// made single, and a separator inside it does not split), and the first field that passes
// the number check after reduction to letters and digits is the line's number; its other
// fields are dropped. A line whose every non-empty field passes gives all of them, one per
// line. A line without any separator is kept as it stands, so typed and
// plainly pasted text is unchanged; a split line with no valid number is dropped.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

struct PastedNumbers {
  // The lines to put into the box: numbers taken from split lines (reduced and in upper
  // case) and lines without separators as they stood.
  QStringList lines;
  // Lines that had separators, and how many of them gave a number.
  int splitLines = 0;
  int linesTaken = 0;
  int numbersTaken = 0;
  // True when any line was split: the paste needs this treatment and a word to the user.
  bool WasSplit() const { return splitLines > 0; }
};

// The fields of one line split at tabs, commas and semicolons outside double quotes.
QStringList SplitPastedFields(QStringView line);

// The number check of the box pasted into, on a field reduced to letters and digits and
// upper-cased; the plain form uses the tracking-number check.
using PastedNumberTest = std::function<bool(const QByteArray &reduced)>;
PastedNumbers TakePastedNumbers(const QString &pasted, const PastedNumberTest &isNumber);
PastedNumbers TakePastedNumbers(const QString &pasted);
