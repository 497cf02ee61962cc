#pragma once
// The numbers a command-line run is given: arguments, or lines of a file or of standard
// input, one number a line or CSV/TSV rows. A line is read as a paste into a number box
// is: a line with tabs, commas or semicolons is split into fields (quoted fields
// unquoted) and its first field that passes the number check is the number; a line
// without them is the number as it stands, reduced to letters and digits. Lines of any
// length and any bytes are read without holding more than a short head of each.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

namespace track {

enum class NumberKind { Tracking, Control, Reference };

// "Tracking Number", "Control Number", "Reference Number".
QString NumberKindText(NumberKind kind);

// A line longer than this (in bytes) is refused without being split.
inline constexpr int kMaxInputLine = 4096;

struct InputNumber {
  int line = 0;      // 1-based line (or argument) it came from
  QByteArray number; // as sent; empty when refused
  QString refusal;   // why the line gives no number; empty when it does
  QByteArray shown;  // the start of the line, printable, for the messages
};

// The number of one line, or why it has none. Empty and blank lines give neither (an
// InputNumber with an empty number and an empty refusal).
InputNumber TakeInputNumber(const QByteArray &line, NumberKind kind);

// Reads dev line by line (LF, CR LF or CR) and calls sink for every line that gives a
// number or a refusal. A first line that is a row of fields none of which is a number is
// a header and is skipped. False when the device failed part-way (*error says why).
bool ReadInputNumbers(QIODevice &dev, NumberKind kind,
                      const std::function<void(const InputNumber &)> &sink, QString *error);

} // namespace track
