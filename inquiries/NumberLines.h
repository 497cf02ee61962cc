#pragma once
// The text of a multi-number entry box: one number per line. These rules decide which
// line is refused, which numbers go into a batch, and what the box highlights. The text is
// the box's own (lines end in LF, a CR before it is tolerated), so offsets match the box.
#include <QByteArray>
#include <QList>
#include <QString>

inline constexpr int kMaxBatchNumbers = 20;
// A line longer than this, blanks included, is refused rather than cut.
inline constexpr int kMaxNumberLineLength = 80;

// Removes every character that is not an ASCII letter or digit.
QByteArray KeepLettersAndDigits(QStringView line);

// The box's lines, without their line ends; a text ending in a line break has an empty
// last line, as the box shows it.
QStringList BoxLines(const QString &text);

// Outcome of checking the lines; failedLine is -1 when every line passed.
struct NumberLinesCheck {
  int failedLine = -1;
  QString message; // the box to show, empty on success
  bool Passed() const { return failedLine < 0; }
};

// Checks each non-empty line in order: at most 80 characters, at most 20 numbers, and a
// number that passes the check-digit test after reduction. Tracking and control numbers
// take the same test. The first failure names its line (1-based) with the number kind
// ("Tracking Number", "Control Number"); no number at all reports line 0.
NumberLinesCheck CheckNumberLines(const QString &text, const QString &numberKind);

// The numbers of the text in line order, each reduced to letters and digits; empty lines
// take no place; at most 80 characters of a line and at most 20 numbers are taken.
QList<QByteArray> SplitNumberLines(const QString &text);

// Reference numbers go to the host with this prefix; a line that has it keeps one.
inline constexpr char kReferencePrefix[] = "3S";
// A reference as sent fills at most the record's 40-character slot, prefix included.
inline constexpr int kMaxReferenceLength = 40;

// A line as it is sent: letters and digits only, upper case, with the prefix in front.
// Empty for a line without letters or digits.
QByteArray ReferenceAsSent(QStringView line);

// Checks the reference lines in order: a line that reduces to the bare prefix, or that
// would not fit its slot, is invalid; at most 20 references; at least one. Lines of blanks
// are skipped. The first failure names its line (1-based).
NumberLinesCheck CheckReferenceLines(const QString &text);

// The references of the text in line order as sent; empty lines take no place.
QList<QByteArray> SplitReferenceLines(const QString &text);

// Shipper numbers: letters and digits only, at least six of them.
inline constexpr int kShortestShipperNumber = 6;
inline constexpr char kShortShipperMessage[] = " A Shipper Number Must be At Least 6 Characters";
QByteArray ReducedShipperNumber(QStringView typed);
bool IsShipperNumberLongEnough(QStringView typed);

// The characters of line k (k < 0: the last line) without its line break, as offsets
// into the text; the last line runs to the end of the text.
struct TextSpan {
  int start = 0;
  int end = 0;
};
TextSpan LineSpan(const QString &text, int line);
