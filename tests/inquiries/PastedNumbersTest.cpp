#include "inquiries/PastedNumbers.h"

#include <gtest/gtest.h>

namespace {

// Three columns copied from a spreadsheet: order, tracking number, customer; a header row
// and a row whose number fails its check.
TEST(PastedNumbersTest, SpreadsheetBlockGivesOneNumberPerRow) {
  const QString block = QStringLiteral("Order\tTracking\tCustomer\r\n"
                                       "40117\t1Z4A7E2W0312345677\tHarbor Line\r\n"
                                       "40118\t1z9x0r5v0318877662\tCascade, Outfitters\r\n"
                                       "40119\t1Z9X0R5V0318877663\tNobody\r\n"
                                       "40120\t A123 4567 895 \tT Nakamura\r\n");
  const PastedNumbers taken = TakePastedNumbers(block);
  EXPECT_EQ(taken.lines, (QStringList{"1Z4A7E2W0312345677", "1Z9X0R5V0318877662", "A1234567895"}));
  EXPECT_EQ(taken.splitLines, 5);
  EXPECT_EQ(taken.linesTaken, 3);
  EXPECT_TRUE(taken.WasSplit());
}

TEST(PastedNumbersTest, QuotedCsvFieldsAreUnquoted) {
  EXPECT_EQ(SplitPastedFields(u"\"Smith; \"\"Jo\"\"\",\"1Z4A7E2W0312345677\", x"),
            (QStringList{"Smith; \"Jo\"", "1Z4A7E2W0312345677", " x"}));
  // The first field that passes wins; a separator inside quotes does not split.
  const PastedNumbers taken =
      TakePastedNumbers(QStringLiteral("\"B2046135788, C6218402150\";\"A1234567895\";B2046135788"));
  EXPECT_EQ(taken.lines, QStringList{"A1234567895"});
  EXPECT_EQ(taken.linesTaken, 1);
}

// A line whose fields are all numbers gives every one of them; one field that is not a
// number (or fails its check) brings back the first-number rule.
TEST(PastedNumbersTest, ALineOfNumbersOnlyGivesThemAll) {
  const struct {
    const char *line;
    QStringList numbers;
  } cases[] = {
      {"1Z4A7E2W0312345677, A1234567895;\t1z9x0r5v0318877662,",
       {"1Z4A7E2W0312345677", "A1234567895", "1Z9X0R5V0318877662"}},
      {"1Z4A7E2W0312345677,A1234567894,A1234567895", {"1Z4A7E2W0312345677"}},
      {"Harbor,1Z4A7E2W0312345677,A1234567895", {"1Z4A7E2W0312345677"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    const PastedNumbers taken = TakePastedNumbers(QString::fromLatin1(c.line));
    EXPECT_EQ(taken.lines, c.numbers);
    EXPECT_EQ(taken.linesTaken, 1);
    EXPECT_EQ(taken.numbersTaken, c.numbers.size());
  }
}

TEST(PastedNumbersTest, LinesWithoutSeparatorsStayAsTheyStand) {
  const PastedNumbers plain = TakePastedNumbers(QStringLiteral("1z4a7e2w0312345677\nnot a number"));
  EXPECT_FALSE(plain.WasSplit());
  EXPECT_EQ(plain.lines, (QStringList{"1z4a7e2w0312345677", "not a number"}));
  const PastedNumbers mixed = TakePastedNumbers(QStringLiteral("A1234567895\nx;B2046135788\n"));
  EXPECT_EQ(mixed.lines, (QStringList{"A1234567895", "B2046135788"}));
  EXPECT_EQ(mixed.linesTaken, 1);
}

} // namespace
