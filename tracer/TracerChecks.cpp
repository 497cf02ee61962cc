/*
 * Reduces typed texts to the characters their class allows, holds them against a minimum count,
 * and tests dates against a given day, with no stored state. FilterToClass hands a text to the
 * filter for its class, and FieldRuleFailure counts what comes back before wording its message.
 * The date test stops at its first failure, so its later steps can rely on a month, day and year
 * already in range.
 */
#include "tracer/TracerChecks.h"

#include <algorithm>

namespace {

bool IsAsciiLetter(QChar c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

bool IsWhiteSpace(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// True when the digits after a decimal point make a fraction of more than one half.
bool FractionAboveHalf(QStringView digits) {
  if (digits.isEmpty() || digits[0] < u'5')
    return false;
  if (digits[0] > u'5')
    return true;
  // The first digit is 5 here, so one later digit other than 0 tips it over: "50" is exactly half,
  // "501" is more.
  for (QChar c : digits.mid(1))
    if (c != u'0')
      return true;
  return false;
}

// The decimal digits plus one, without leading zeros ("" and "0" give "1", "99" gives "100").
QString PlusOne(QString digits) {
  while (digits.size() > 1 && digits[0] == u'0')
    digits.remove(0, 1);
  qsizetype i = digits.size() - 1;
  for (; i >= 0; --i) {
    if (digits[i] != u'9') {
      digits[i] = QChar(digits[i].unicode() + 1);
      return digits;
    }
    digits[i] = u'0';
  }
  if (digits == u"0")
    return QStringLiteral("1");
  return u'1' + digits;
}

// Characters other than digits and the point are skipped without ending the number, so "1,234"
// gives "1234".
QString FilterNumbers(const QString &text) {
  QString digits;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (IsAsciiDigit(c)) {
      digits += c;
    } else if (c == u'.') {
      qsizetype end = i + 1;
      while (end < text.size() && IsAsciiDigit(text[end]))
        ++end;
      if (FractionAboveHalf(QStringView(text).mid(i + 1, end - i - 1)))
        digits = PlusOne(digits);
      break;
    }
  }
  return digits;
}

QString FilterLetters(const QString &text) {
  QString letters;
  // A blank is only remembered until the next letter arrives, which drops leading and trailing
  // blanks and folds runs into one. Other characters vanish without leaving a gap: "A-B" gives
  // "AB", "A - B" gives "A B".
  bool blankPending = false;
  for (QChar c : text) {
    if (IsAsciiLetter(c)) {
      if (blankPending && !letters.isEmpty())
        letters += u' ';
      blankPending = false;
      letters += c;
    } else if (c == u' ') {
      blankPending = true;
    }
  }
  return letters;
}

qsizetype CountLettersAndDigits(const QString &text) {
  qsizetype count = 0;
  for (QChar c : text)
    if (IsAsciiLetter(c) || IsAsciiDigit(c))
      ++count;
  return count;
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

QString ClassWord(int charClass) {
  switch (charClass) {
  case kNumbers:
    return QStringLiteral("NUMBERS");
  case kLetters:
    return QStringLiteral("LETTERS");
  case kNumbersOrLetters:
    return QStringLiteral("NUMBERS AND/OR LETTERS");
  case kCharacters:
    return QStringLiteral("CHARACTERS");
  default:
    return {};
  }
}

QString FilterToClass(const QString &text, int charClass) {
  switch (charClass) {
  case kNumbers:
    return FilterNumbers(text);
  case kLetters:
    return FilterLetters(text);
  case kNumbersOrLetters:
  case kCharacters: {
    QString kept;
    for (QChar c : text)
      if (IsAsciiLetter(c) || IsAsciiDigit(c) ||
          (charClass == kNumbersOrLetters && IsWhiteSpace(c)))
        kept += c;
    return kept;
  }
  default:
    return {};
  }
}

int WholeNumber(const QString &text) {
  constexpr int kCap = 999999999;
  int value = 0;
  for (QChar c : text) {
    if (!IsAsciiDigit(c))
      break;
    // Testing before multiplying keeps the product inside int: above 99999999 another digit gives
    // the cap, and the cap then stays put.
    value = value > kCap / 10 ? kCap : std::min(kCap, value * 10 + (c.unicode() - u'0'));
  }
  return value;
}

std::optional<QString> FieldRuleFailure(const TracerFieldRule &rule) {
  const QString text = rule.text != nullptr ? *rule.text : QString();
  const qsizetype count = CountLettersAndDigits(FilterToClass(text, rule.charClass));
  // A blank optional field passes whatever its minimum; a required one fails when blank even with
  // minimum 0. With minimum 5, "12-34" as numbers counts four and fails either way.
  const bool fails = (rule.required != 0 && count == 0) || (count > 0 && count < rule.minimum);
  if (!fails)
    return std::nullopt;
  return QStringLiteral("ERROR A MINIMUM OF %1 %2 ARE REQUIRED %3 THIS FIELD")
      .arg(rule.minimum)
      .arg(ClassWord(rule.charClass),
           rule.required != 0 ? QStringLiteral("FOR") : QStringLiteral("WHEN USING"));
}

int FullYear(int year) {
  if (year < 0 || year >= 100)
    return year;
  return year <= 68 ? 2000 + year : 1900 + year;
}

int DayOfWeek(int day, int month, int year) {
  year = FullYear(year);
  int shifted = month - 2;
  // January and February count as months 11 and 12 of the year before, which puts the leap day
  // last. FullYear has to run first, as year 0 must become 2000 before it drops to 1999. For 1
  // January 2000 the sum is 1 + 28 + 99 + 24 + 4 - 38 + 77 = 195, and 195 % 7 = 6, Saturday.
  if (month < 3) {
    shifted = month + 10;
    --year;
  }
  const int century = year / 100;
  const int inCentury = year % 100;
  const int sum =
      day + (13 * shifted - 1) / 5 + inCentury + inCentury / 4 + century / 4 - 2 * century + 77;
  return ((sum % 7) + 7) % 7;
}

QString DateText(const QString &month, const QString &day, const QString &year) {
  return QString::asprintf("%02d-%02d-%02d", WholeNumber(month), WholeNumber(day),
                           WholeNumber(year));
}

std::optional<DateFailure> DateCheckFailure(int month, int day, int year, int ageLimitMonths,
                                            const QDate &today) {
  if (month < 1 || month > 12)
    return DateFailure{QStringLiteral(" INVALID MONTH "), DateFocus::Month};
  if (day < 1 || day > 31)
    return DateFailure{QStringLiteral(" INVALID DATE "), DateFocus::Day};
  // Only two digits stand for a year; a longer one is no date at all.
  if (year < 0 || year > 99)
    return DateFailure{QStringLiteral(" INVALID DATE "), DateFocus::Month};
  const int fullYear = FullYear(year);
  if (month == 2 && day > (IsLeapYear(fullYear) ? 29 : 28))
    return DateFailure{QStringLiteral("ERROR MAXIMUM 28 DAYS"), DateFocus::Day};
  const bool thirtyDays = month == 4 || month == 6 || month == 9 || month == 11;
  if (thirtyDays && day > 30)
    return DateFailure{QStringLiteral("ERROR MAXIMUM 30 DAYS"), DateFocus::Day};

  const int y = today.year(), m = today.month(), d = today.day();
  if (fullYear > y || (fullYear == y && month > m) || (fullYear == y && month == m && day > d))
    return DateFailure{QStringLiteral("Future Dates Are Not Allowed"), DateFocus::Month};
  // Days are left out: on 15 March 2024 all of March 2023 is 12 months back and within a limit of
  // 12, while 28 February 2023 is 13 and fails. The future test above keeps this from going
  // negative.
  const int monthsBack = 12 * (y - fullYear) + (m - month);
  if (monthsBack > ageLimitMonths)
    return DateFailure{
        QStringLiteral("Dates Older than %1 months are not allowed").arg(ageLimitMonths),
        DateFocus::Month};
  if (DayOfWeek(day, month, fullYear) == 0)
    return DateFailure{QStringLiteral("Sunday is not a valid Date"), DateFocus::Month};
  return std::nullopt;
}
