// The field classes and rules, the request's pass over its rule table, and the date test
// with today set by the manual clock.
#include "platform/Clock.h"
#include "tracer/TracerChecks.h"
#include "tracer/TracerRequest.h"

#include <gtest/gtest.h>

namespace {

using namespace tracer;

// Both texts are read as Latin-1, so "\xc9" is one accented letter.
struct FilterCase {
  const char *text;
  int charClass;
  const char *expected;
};

TEST(FilterToClassTest, KeepsTheCharactersOfEachClass) {
  // Numbers are rounded to whole ones, with exactly half going down: 12.50 gives 12, 12.51 gives
  // 13. The fraction counts by value, so 12.060 stays 12, though its digits read as 60. Commas and
  // leading zeros go, and the carry may add a digit: 99.75 gives 100. Letters lose digits and
  // punctuation, and their spaces are trimmed and squeezed to one. The mixed class keeps spaces,
  // tab and CR but drops the accented letter. The unknown class 9 leaves nothing.
  const FilterCase cases[] = {
      {"(555) 123-4567", kCharacters, "5551234567"},
      {"12.75", kNumbers, "13"},
      {"12.6", kNumbers, "13"},
      {"12.51", kNumbers, "13"},
      {"12.50", kNumbers, "12"},
      {"12.5", kNumbers, "12"},
      {"12.060", kNumbers, "12"},
      {"99.75", kNumbers, "100"},
      {".75", kNumbers, "1"},
      {"1,234.99", kNumbers, "1235"},
      {"007.9", kNumbers, "8"},
      {"5 LBS.2", kNumbers, "5"},
      {"NEW  YORK ", kLetters, "NEW YORK"},
      {" ST. LOUIS", kLetters, "ST LOUIS"},
      {"O'NEIL1", kLetters, "ONEIL"},
      {"A-1 B\t2\r", kNumbersOrLetters, "A1 B\t2\r"},
      {"CAF\xc9", kNumbersOrLetters, "CAF"},
      {"ABC", 9, ""},
  };
  for (const FilterCase &c : cases)
    EXPECT_EQ(FilterToClass(QString::fromLatin1(c.text), c.charClass),
              QString::fromLatin1(c.expected))
        << c.text << " class " << c.charClass;
}

// The required flag decides the wording of the message, "FOR THIS FIELD" or "WHEN USING THIS
// FIELD", and whether a field without letters or digits may pass.
struct RuleCase {
  bool required;
  int minimum;
  int charClass;
  const char *text;
  const char *message; // null: passes
};

TEST(FieldRuleTest, CountsOnlyLettersAndDigits) {
  // "555-1212" counts 7 of the 10 it needs, while "(555) 123-4567" counts exactly 10. "N Y"
  // reaches 2 without its space, but "N." stops at 1. Two spaces count as nothing, which passes
  // the optional field and fails the required one.
  const RuleCase cases[] = {
      {false, 10, kCharacters, "555-1212",
       "ERROR A MINIMUM OF 10 CHARACTERS ARE REQUIRED WHEN USING THIS FIELD"},
      {true, 6, kNumbersOrLetters, "",
       "ERROR A MINIMUM OF 6 NUMBERS AND/OR LETTERS ARE REQUIRED FOR THIS FIELD"},
      {true, 2, kNumbersOrLetters, "  ",
       "ERROR A MINIMUM OF 2 NUMBERS AND/OR LETTERS ARE REQUIRED FOR THIS FIELD"},
      {true, 2, kLetters, "N Y", nullptr},
      {true, 2, kLetters, "N.", "ERROR A MINIMUM OF 2 LETTERS ARE REQUIRED FOR THIS FIELD"},
      {true, 1, kNumbers, "--", "ERROR A MINIMUM OF 1 NUMBERS ARE REQUIRED FOR THIS FIELD"},
      {false, 2, kNumbersOrLetters, "  ", nullptr},
      {false, 10, kCharacters, "(555) 123-4567", nullptr},
  };
  for (const RuleCase &c : cases) {
    QString text = QString::fromLatin1(c.text);
    // The rule is given the address of text, so text has to stay alive until the check returns.
    const TracerFieldRule rule{static_cast<qint16>(c.required), static_cast<qint16>(c.minimum),
                               static_cast<qint16>(c.charClass), &text, 1};
    const std::optional<QString> failure = FieldRuleFailure(rule);
    if (c.message == nullptr)
      EXPECT_FALSE(failure.has_value()) << c.text << ": " << qPrintable(failure.value_or(""));
    else
      EXPECT_EQ(failure.value_or("passed"), QString::fromLatin1(c.message)) << c.text;
  }
}

// A request that passes every rule.
TracerRequest PassingRequest() {
  // Fax, return telephone and weights are left unset, so the tests can break one of them at a time
  // and know which rule must answer.
  TracerRequest r;
  const std::pair<int, const char *> fields[] = {
      {kShipperNumber, "4X2Y87"},  {kContactAttention, "JO"}, {kContactCompany, "ACME"},
      {kContactCity, "NEW YORK"},  {kContactState, "NY"},     {kContactZip, "10001"},
      {kConsigneeCompany, "BETA"}, {kConsigneeCity, "OMAHA"}, {kConsigneeState, "NE"},
      {kConsigneeZip, "68102"},    {kPickupMonth, "3"},       {kPickupDay, "5"},
      {kPickupYear, "26"},         {kPickupRecord, "P1"},     {kInvoice, "INV1"},
      {kPackagesShipped, "2"},     {kShipmentValue, "100"},   {kMerchandise, "LAMPS"},
  };
  for (const auto &[control, text] : fields)
    r.SetField(control, QString::fromLatin1(text));
  return r;
}

TEST(RequestRulesTest, StopsAtTheFirstFailureInRuleOrder) {
  // The unchanged request has to pass first, or the failures below could not be put down to the
  // fields set here.
  TracerRequest r = PassingRequest();
  EXPECT_FALSE(FirstRuleFailure(r).has_value());

  // The fax number is tried right after the contact's zip, before the return address.
  r.SetField(kReturnTelephone, "123");
  // Both numbers are now too short, and the telephone was set first; the fax must still be
  // reported, so the order of the rules decides and not the order of the calls.
  r.SetField(kFaxNumber, "12");
  std::optional<RuleFailure> failure = FirstRuleFailure(r);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->control, kFaxNumber);
  EXPECT_EQ(failure->message, "ERROR A MINIMUM OF 7 CHARACTERS ARE REQUIRED WHEN USING THIS FIELD");

  r = PassingRequest();
  // 151 is one over the limit, and the empty merchandise field breaks a rule as well. The weight
  // has to be reported, since its rule comes earlier.
  r.SetField(kWeight2, "151");
  r.SetField(kMerchandise, "");
  failure = FirstRuleFailure(r);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->control, kWeight2);
  EXPECT_TRUE(failure->weight);
  EXPECT_EQ(failure->message, "WEIGHT CANNOT EXCEED 150 POUNDS");
  // 150 is the limit itself and passes, so the search goes on to the empty merchandise field.
  r.SetField(kWeight2, "150");
  failure = FirstRuleFailure(r);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->control, kMerchandise);
}

TEST(RequestRulesTest, OnlyThePrefilledContactLeavesARequestBlank) {
  TracerRequest r = PassingRequest();
  EXPECT_FALSE(IsBlankRequest(r));
  // Holds the eight contact fields and nothing else, which together still count as blank.
  TracerRequest contact;
  for (int control : {kShipperNumber, kContactAttention, kContactTelephone, kContactCompany,
                      kContactAddress, kContactCity, kContactState, kContactZip})
    contact.SetField(control, "X");
  // The choices of service and response do not count as content either; the fax number set below
  // does, although it is tried among the contact's rules.
  contact.service = kAirService;
  contact.response = kDamageInspection;
  EXPECT_TRUE(IsBlankRequest(contact));
  contact.SetField(kFaxNumber, "5551234");
  EXPECT_FALSE(IsBlankRequest(contact));
}

TEST(RequestRulesTest, TheTableHasItsRowsInPlace) {
  TracerRequest r;
  // Rows are fixed by index. A control of 0 marks a row without a field, and such rows stand at
  // the start, at 26 in the middle and again from 42, so a 0 cannot be taken as the end of the
  // table.
  const auto rules = r.Rules();
  EXPECT_EQ(rules[3].control, kShipperNumber);
  EXPECT_EQ(rules[11].control, kFaxNumber);
  EXPECT_EQ(rules[26].control, 0);
  EXPECT_EQ(rules[27].control, kPickupMonth);
  EXPECT_EQ(rules[41].control, kOtherInformation);
  for (int row : {0, 1, 2, 42, 77})
    EXPECT_EQ(rules[static_cast<std::size_t>(row)].control, 0) << row;
}

// Arguments run day, month, year, unlike DateCase, which puts the month first. Results go from 0
// for Sunday to 6 for Saturday.
TEST(DayOfWeekTest, CountsFromSunday) {
  EXPECT_EQ(DayOfWeek(2, 1, 94), 0);    // 2 January 1994
  EXPECT_EQ(DayOfWeek(1, 1, 0), 6);     // 1 January 2000, a Saturday
  EXPECT_EQ(DayOfWeek(29, 2, 2024), 4); // a Thursday
  EXPECT_EQ(DayOfWeek(24, 12, 26), 4);  // 24 December 2026, a Thursday
  EXPECT_EQ(DayOfWeek(1, 3, 1900), 4);  // after the 29th that 1900 did not have
  // 68 is the last short year read as 20xx and 69 the first read as 19xx.
  EXPECT_EQ(FullYear(68), 2068);
  EXPECT_EQ(FullYear(69), 1969);
}

// The limit is the greatest age allowed, in months. In rows that pass, focus is a filler that is
// not compared.
struct DateCase {
  QDate today;
  int month, day, year, limit;
  const char *message; // null: passes
  DateFocus focus;
};

TEST(CheckDateTest, ReadsTwoDigitYearsAcrossTheCentury) {
  using F = DateFocus;
  // Age goes by calendar month and ignores the day: on 16 March 2026, 3-3-25 is 12 months old and
  // passes, though more than a year has gone by, while 2-27-25 is 13 and fails. Year 0 seen from
  // December 1999 is 2000 and so in the future; 69 is 1969 and too old. February allows 29 days in
  // 2024 but 28 in 2026. Sundays are refused, so a new row meant to pass must fall on another day.
  const DateCase cases[] = {
      {{2026, 3, 16}, 0, 5, 26, 12, " INVALID MONTH ", F::Month},
      {{2026, 3, 16}, 13, 5, 26, 12, " INVALID MONTH ", F::Month},
      {{2026, 3, 16}, 3, 0, 26, 12, " INVALID DATE ", F::Day},
      {{2026, 3, 16}, 3, 32, 26, 12, " INVALID DATE ", F::Day},
      {{2026, 3, 16}, 3, 5, 126, 12, " INVALID DATE ", F::Month},
      {{2026, 3, 16}, 4, 31, 25, 12, "ERROR MAXIMUM 30 DAYS", F::Day},
      {{2026, 3, 16}, 2, 30, 26, 12, "ERROR MAXIMUM 28 DAYS", F::Day},
      {{2026, 3, 16}, 2, 29, 26, 12, "ERROR MAXIMUM 28 DAYS", F::Day},
      {{2024, 3, 15}, 2, 29, 24, 12, nullptr, F::Month},
      {{2026, 3, 16}, 3, 16, 26, 12, nullptr, F::Month}, // today
      {{2026, 3, 16}, 3, 17, 26, 12, "Future Dates Are Not Allowed", F::Month},
      {{2026, 1, 2}, 12, 31, 25, 12, nullptr, F::Month},
      {{2026, 1, 2}, 2, 3, 26, 12, "Future Dates Are Not Allowed", F::Month},
      {{1999, 12, 20}, 1, 3, 0, 12, "Future Dates Are Not Allowed", F::Month},
      {{2026, 3, 16}, 3, 3, 25, 12, nullptr, F::Month},
      {{2026, 3, 16}, 2, 27, 25, 12, "Dates Older than 12 months are not allowed", F::Month},
      {{2026, 3, 16}, 6, 3, 69, 18, "Dates Older than 18 months are not allowed", F::Month},
      {{2025, 10, 15}, 4, 15, 24, 18, nullptr, F::Month},
      {{2025, 10, 15}, 3, 15, 24, 18, "Dates Older than 18 months are not allowed", F::Month},
      {{2026, 3, 16}, 9, 10, 24, 18, nullptr, F::Month},
      {{2026, 3, 16}, 8, 12, 24, 18, "Dates Older than 18 months are not allowed", F::Month},
      {{1994, 3, 15}, 3, 1, 93, 12, nullptr, F::Month},
      {{1994, 3, 15}, 2, 26, 93, 12, "Dates Older than 12 months are not allowed", F::Month},
      {{1994, 3, 15}, 1, 2, 94, 12, "Sunday is not a valid Date", F::Month},
  };
  for (const DateCase &c : cases) {
    // Made anew for each row, so the date of one row cannot carry over to the next.
    platform::ManualClock clock;
    clock.SetDate(c.today);
    const std::optional<DateFailure> failure =
        DateCheckFailure(c.month, c.day, c.year, c.limit, platform::Today());
    const QString where = QStringLiteral("%1-%2-%3 on %4")
                              .arg(c.month)
                              .arg(c.day)
                              .arg(c.year)
                              .arg(c.today.toString(Qt::ISODate));
    if (c.message == nullptr) {
      EXPECT_FALSE(failure.has_value())
          << qPrintable(where) << ": " << qPrintable(failure ? failure->message : "");
      continue;
    }
    // ASSERT leaves the test here, because the lines below read members of a failure that must
    // exist.
    ASSERT_TRUE(failure.has_value()) << qPrintable(where);
    EXPECT_EQ(failure->message, QString::fromLatin1(c.message)) << qPrintable(where);
    EXPECT_EQ(failure->focus, c.focus) << qPrintable(where);
  }
}

TEST(CheckDateTest, DateTextReadsEachPartAsAWholeNumber) {
  // Parts run month, day, year and are padded to two digits. A part that is not wholly a number
  // becomes 00: "7X" does not keep its 7, and an empty part counts the same.
  EXPECT_EQ(DateText("3", "5", "94"), "03-05-94");
  EXPECT_EQ(DateText("", "7X", "0"), "00-07-00");
}

} // namespace
