#pragma once
// The checks that the tracer form and its detail dialogs share: the character classes of
// the fields and the reduction of a text to its class, the per-field rule with its message,
// and the pickup and delivery date test. Everything here only computes; showing a message
// and putting the focus back is the caller's.
#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>

enum CharClass : qint16 {
  kNumbers = 2,
  kLetters = 3,
  kNumbersOrLetters = 4,
  kCharacters = 5,
};

// One row of the form's rule table. A row with control 0 is skipped by every pass.
struct TracerFieldRule {
  qint16 required = 0;
  qint16 minimum = 0;
  qint16 charClass = 0;
  QString *text = nullptr; // the form's copy of the field
  qint16 control = 0;
};

// The word a class has in the rule messages ("NUMBERS", ...); empty for an unknown class.
QString ClassWord(int charClass);

// The characters of text that belong to the class:
// - Numbers: digits; the first decimal point ends the number, which is rounded up when
//   the fraction after the point is more than one half (12.6 gives 13, 12.50 gives 12);
// - Letters: letters, with one blank kept between words ("NEW  YORK" gives "NEW YORK");
// - NumbersOrLetters: letters, digits and white space;
// - Characters: letters and digits.
// Letters are A-Z and a-z only; any other class keeps nothing.
QString FilterToClass(const QString &text, int charClass);

// The leading digits of text as a whole number (0 when it starts with none); at most
// 999999999, so that a long run of digits cannot overflow.
int WholeNumber(const QString &text);

// The rule's failure message, or nothing when the field passes. Only letters and digits
// count towards being filled and towards the minimum.
std::optional<QString> FieldRuleFailure(const TracerFieldRule &rule);

inline constexpr int kMaxWeightPounds = 150;
inline constexpr char kWeightMessage[] = "WEIGHT CANNOT EXCEED 150 POUNDS";

// The full year of a two-digit one: 0 to 68 are 2000 to 2068, 69 to 99 are 1969 to 1999.
// Years of 100 and more are taken as they are.
int FullYear(int year);

// Day of the week, 0 for Sunday to 6 for Saturday (Gregorian). A year below 100 is read
// with FullYear.
int DayOfWeek(int day, int month, int year);

// "%02d-%02d-%02d" of the three parts, each read as a whole number.
QString DateText(const QString &month, const QString &day, const QString &year);

// Which of the caller's date boxes a failure puts the focus in.
enum class DateFocus { Month, Day };

struct DateFailure {
  QString message;
  DateFocus focus = DateFocus::Month;
};

// Tests a date given as month, day and two-digit year against today: a real day of the
// month, not in the future, no more than ageLimitMonths (12 or 18) calendar months back,
// not a Sunday. Nothing when it passes.
std::optional<DateFailure> DateCheckFailure(int month, int day, int year, int ageLimitMonths,
                                            const QDate &today);
