/*
 * Checks the path from typed text to a host request in its separate steps: finding the numbers in
 * the lines of a box, testing their check digits, and building the fixed-width inquiry record.
 * Most tests are tables whose rows pair an input with its exact result, so a new rule usually
 * means a new row. The line functions share one way of counting: lines start at 0 in the code and
 * at 1 in the messages, and empty lines count.
 */
#include "inquiries/InquiryRecord.h"
#include "inquiries/NumberLines.h"
#include "inquiries/TrackingNumber.h"

#include <gtest/gtest.h>

namespace {

// One row of the record table: the arguments of BuildInquiryRecord, then the code and text
// expected from it.
struct RecordCase {
  const char *name;
  qint16 type;
  qint16 subType;
  QByteArray userShipper;
  QByteArray runShipper;
  QByteArray number;
  QByteArray code;
  QByteArray text;
};

// In the first row PT22 is followed by length 06 and the shipper padded to 10, length 00 and 10
// blanks for the absent run shipper, then T, length 18 and the number padded to 40. That makes
// 4+2+10+2+10+1+2+40 = 71 characters. Shipment records end with one more. In the last row the
// lengths read 10 and 40, so they are taken after the cut, not from the input.
TEST(InquiryRecord, BuildsEachTypeByteForByte) {
  const RecordCase cases[] = {
      {"tracking, 18 characters, 6-digit shipper", kTrackingInquiry, 0, "123456", "",
       "1Z999AA10123456784", "PT22",
       "PT2206123456    00          T181Z999AA10123456784                      "},
      {"control number, 5 digits", kControlInquiry, 0, "123456", "", "12345", "DC31",
       "DC3112345055025    "},
      {"reference with the run's shipper", kReferenceInquiry, 0, "123456", "98765432", "3SABC",
       "PT22", "PT2206123456    0898765432  R053SABC" + QByteArray(35, ' ')},
      {"shipment by tracking", kShipmentInquiry, kShipmentByTracking, "1234567890", "654321",
       "A1234567895", "PT37",
       "PT3710123456789006654321    T11A1234567895" + QByteArray(29, ' ') + "3"},
      {"shipment by reference", kShipmentInquiry, kShipmentByReference, "123456", "654321", "R1",
       "PT37", "PT3706123456    06654321    R02R1" + QByteArray(38, ' ') + "3"},
      {"shipment by pickup record", kShipmentInquiry, kShipmentByPickupRecord, "123456", "654321",
       "00011234", "PT37", "PT3706123456    06654321    P0800011234" + QByteArray(32, ' ') + "3"},
      {"too long values are cut to their fields", kTrackingInquiry, 0, "123456789012", "",
       QByteArray(45, '9'), "PT22",
       "PT22101234567890"
       "00          T40" +
           QByteArray(40, '9')},
  };
  for (const RecordCase &c : cases) {
    SCOPED_TRACE(c.name);
    const InquiryRecord record =
        BuildInquiryRecord(c.type, c.subType, c.userShipper, c.runShipper, c.number);
    EXPECT_EQ(record.code, c.code);
    EXPECT_EQ(record.text, c.text);
  }
  // The sizes do not depend on how long the values are: 71 for tracking and 72 for shipment, even
  // with a subtype of 0.
  EXPECT_EQ(BuildInquiryRecord(kTrackingInquiry, 0, "123456", "", "1Z999AA10123456784").text.size(),
            71);
  EXPECT_EQ(BuildInquiryRecord(kShipmentInquiry, 0, "123456", "1", "1").text.size(), 72);
  // A type without a record layout gives an empty text, which a caller can test for.
  EXPECT_TRUE(BuildInquiryRecord(9, 0, "123456", "", "1").text.isEmpty());
}

// Accepted lengths are 11, 18 and 21. The digit-only rows sit just beside them, at 10, 12, 17, 19,
// 20 and 22 characters, to catch a limit that is off by one.
TEST(TrackingNumber, ChecksEveryLength) {
  const struct {
    const char *number;
    bool valid;
  } cases[] = {
      {"A1234567895", true},
      {"A1234567894", false},
      {"Z1234567895", true}, // the first character is not examined
      {"A123456789A", false},
      {"XY123456AB76543219", true},
      {"00123456AB76543219", true}, // nor are the first two of 18
      {"XY123456AB76543210", false},
      {"XY123456AC76543219", false},
      {"1Z999AA10123456784", true},
      {"1Z999AA1012345678Y", false}, // a letter never matches the check digit
      {"1Z999AA10123456785", false},
      {"", false},
      {"1", false},
      {"1234567890", false},
      {"123456789012", false},
      {"12345678901234567", false},
      {"1234567890123456789", false},
      {"12345678901234567890", false},
      {"1234567890123456789012", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(IsValidTrackingNumber(QByteArrayView(c.number)), c.valid) << c.number;

  // 21 characters: body is 4..9 and 12..21; 1..3, 10 and 11 are not examined.
  const QByteArray body18 = "XY123456AB76543219";
  // 3 unexamined characters, 6 of the body, 2 more unexamined ones and the last 10 of the body
  // make 21. The examined part equals that of the valid 18-character number, so the same check
  // digit fits.
  const QByteArray number21 = "ABC123456XY" + body18.mid(8); // 123456 + AB76543219
  ASSERT_EQ(number21.size(), 21);
  EXPECT_TRUE(IsValidTrackingNumber(QByteArrayView(number21)));
  QByteArray changedUnexamined = number21;
  // Indexes 0, 9 and 10 are the positions 1, 10 and 11 of the comment above; changing them must
  // not matter.
  changedUnexamined[0] = 'Q';
  changedUnexamined[9] = '7';
  changedUnexamined[10] = '0';
  EXPECT_TRUE(IsValidTrackingNumber(QByteArrayView(changedUnexamined)));
  QByteArray changedBody = number21;
  // Index 3 is the first examined position. Turning its 1 into a 9 must break the check.
  changedBody[3] = '9';
  EXPECT_FALSE(IsValidTrackingNumber(QByteArrayView(changedBody)));

  EXPECT_TRUE(IsValidTrackingNumber(QStringView(u"A1234567895")));
  // The valid 18-character number with its A replaced by a letter outside ASCII. The
  // wide-character overload must refuse it and not fold it into something that passes.
  EXPECT_FALSE(IsValidTrackingNumber(QStringView(u"XY123456\u00c4B76543219")));
}

TEST(NumberLines, ChecksReportTheFirstFailingLine) {
  const QString valid = "A1234567895";
  QString twentyOne;
  for (int i = 0; i < 21; ++i)
    twentyOne += valid + "\n\n";
  const struct {
    const char *name;
    QString text;
    int failedLine;
    QString message;
  } cases[] = {
      {"two valid numbers", valid + "\nXY123456AB76543219\n", -1, ""},
      {"blanks between two numbers", valid + "\n   \n" + valid + "\n", 1,
       "Tracking Number 2 is Invalid\nIt holds no letters or digits."},
      {"bad check digit after empty lines", "\n\nA1234567894\n", 2,
       "Tracking Number 3 is Invalid\nIts check digit does not match the other characters: look "
       "for a mistyped one."},
      {"a letter where the check digit belongs", "1Z4A7E2W031234567Z\n", 0,
       "Tracking Number 1 is Invalid\nIts last character is the letter Z, where the check digit "
       "belongs."},
      {"a length no number has", "1Z4A7E2W03123456\n", 0,
       "Tracking Number 1 is Invalid\nIt has 16 letters and digits; a number has 11, 18 or 21."},
      {"empty box", "\n", 0, "You Must Enter At Least One Tracking Number"},
      {"only empty lines", "\n\n\n", 0, "You Must Enter At Least One Tracking Number"},
      {"blanks and hyphens are dropped", "A12-345 67895\n", -1, ""},
      {"twenty-first number", twentyOne, 40, "Up To 20 Tracking Numbers Can Be Sent At Once"},
      {"line of 81 characters", valid + "\n" + QString(70, ' ') + valid + "\n", 1,
       "Tracking Number 2 is Longer Than 80 Characters"},
      {"line of 80 characters", QString(69, ' ') + valid + "\n", -1, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The limit of 80 applies to the line as typed, before blanks are dropped: 69 blanks and 11
    // characters pass, 70 and 11 do not.
    const NumberLinesCheck check = CheckNumberLines(c.text, "Tracking Number");
    EXPECT_EQ(check.failedLine, c.failedLine);
    EXPECT_EQ(check.message, c.message);
  }
}

TEST(NumberLines, ControlNumbersTakeTheCheckDigitTest) {
  const struct {
    QString text;
    int failedLine;
  } cases[] = {
      {"C6218402150\nC6218880018\n", -1},
      {"C6218402150\n40215\n", 1},  // five digits carry no check digit
      {"C6218402151\n", 0},         // a wrong check digit
      {"1Z4A7E2W0312345677\n", -1}, // eighteen characters
      {QString(40, '7') + "\n", 0},
      {"C6218402150\n - \n", 1},
      {"\n\n", 0},
  };
  for (const auto &c : cases) {
    const NumberLinesCheck check = CheckNumberLines(c.text, "Control Number");
    EXPECT_EQ(check.failedLine, c.failedLine) << qPrintable(c.text);
    if (c.failedLine > 0) {
      EXPECT_TRUE(
          check.message.startsWith(QString("Control Number %1 is Invalid\n").arg(c.failedLine + 1)))
          << qPrintable(check.message);
    }
  }
}

TEST(NumberLines, SplitTakesNumbersInOrderWithoutGaps) {
  EXPECT_EQ(SplitNumberLines("\nA12-345 67895\r\n\n\nXY123456AB76543219\n"),
            (QList<QByteArray>{"A1234567895", "XY123456AB76543219"}));
  EXPECT_EQ(SplitNumberLines("A1234567895"), (QList<QByteArray>{"A1234567895"}));
  // Only the first 80 characters of a line are read: 79 blanks and the A fill them, and the B is
  // lost.
  EXPECT_EQ(SplitNumberLines(QString(79, ' ') + "AB\n"), (QList<QByteArray>{"A"}));
  QString many;
  for (int i = 0; i < 25; ++i)
    many += QString::number(i) + "\n";
  // Splitting stops at the batch limit without a word, so telling the user about the excess is the
  // job of CheckNumberLines.
  EXPECT_EQ(SplitNumberLines(many).size(), kMaxBatchNumbers);
  EXPECT_TRUE(SplitNumberLines("\n \n-\n").isEmpty());
}

// Offsets in the text: AB is 0 to 2, CDE is 3 to 6 with both \r and \n left out, F is 8 to 9. The
// final break opens an empty line at 10. A line number out of range, below or above, gives the
// last line.
TEST(NumberLines, LineSpanCoversOneLineWithoutItsBreak) {
  const QString text = "AB\nCDE\r\nF\n";
  const struct {
    int line;
    int start;
    int end;
  } cases[] = {{0, 0, 2}, {1, 3, 6}, {2, 8, 9}, {3, 10, 10}, {-1, 10, 10}, {9, 10, 10}};
  for (const auto &c : cases) {
    const TextSpan span = LineSpan(text, c.line);
    EXPECT_EQ(span.start, c.start) << c.line;
    EXPECT_EQ(span.end, c.end) << c.line;
  }
  EXPECT_EQ(LineSpan("AB\nCD", -1).start, 3);
  EXPECT_EQ(LineSpan("AB\nCD", -1).end, 5);
  EXPECT_EQ(LineSpan("", 0).end, 0);
}

} // namespace
