// The rules behind the time-in-transit, reference number and shipment windows: what each
// accepts, what it refuses first, and the records and numbers that go to the host.
#include "inquiries/InquiryRecord.h"
#include "inquiries/NumberLines.h"
#include "inquiries/ShipmentKey.h"
#include "inquiries/TransitRequest.h"
#include "platform/ui/HelpWindow.h"

#include <gtest/gtest.h>

namespace {

using inquiries::Kind;

// The record is PT20, then the destination, then the origin, the reverse of the order in the
// input. Each part has D or O, a letter for the kind (S shipper number, Z zip code, T tracking
// number), a two-digit length and a padded field. The length counts what is sent: 98101-1234 goes
// out as 09981011234.
TEST(TransitRecord, BuildsThePt20RecordByteForByte) {
  const struct {
    const char *name;
    inquiries::TransitInput input;
    QByteArray record;
  } cases[] = {
      {"zip code to shipper number",
       {Kind::ZipCode, "30301", Kind::ShipperNumber, "4X2Y87"},
       "PT20DS064X2Y87    OZ0530301" + QByteArray(35, ' ')},
      {"nine-digit zip code typed with a hyphen is sent without it",
       {Kind::ZipCode, "98101-1234", Kind::ZipCode, "30301"},
       "PT20DZ0530301     OZ09981011234" + QByteArray(31, ' ')},
      {"21-character tracking number typed with blanks, in lower case",
       {Kind::TrackingNumber, "vla004512 gr0001234561", Kind::ZipCode, "10001"},
       "PT20DZ0510001     OT21VLA004512GR0001234561" + QByteArray(19, ' ')},
      {"destination shipper number typed with a hyphen is sent without it, as the origin",
       {Kind::ZipCode, "30301", Kind::ShipperNumber, "4x-2y87"},
       "PT20DS064X2Y87    OZ0530301" + QByteArray(35, ' ')},
      {"destination zip code with a hyphen and a blank",
       {Kind::ZipCode, "10001", Kind::ZipCode, "30301-12 34"},
       "PT20DZ09303011234 OZ0510001" + QByteArray(35, ' ')},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Only input that passes the check is built into a record.
    EXPECT_TRUE(inquiries::CheckTransitInput(c.input).Passed());
    EXPECT_EQ(inquiries::BuildTransitRecord(c.input), c.record);
    // 4 for PT20, 4 + 10 for the destination and 4 + 40 for the origin make 62, whatever was
    // typed.
    EXPECT_EQ(inquiries::BuildTransitRecord(c.input).size(), 62);
  }
}

// The order matters because one input can break several rules and only the first is reported. A
// bad tracking number comes before a missing destination kind, but a missing destination kind
// comes before a zip code that is too short. Lengths count letters and digits only: 30-30 has 4
// and is too short, 30301-123456 has 11 and is too long.
TEST(TransitCheck, RefusesInTheOrderSendChecks) {
  const struct {
    const char *name;
    inquiries::TransitInput input;
    const char *message;
    const char *caption;
    bool focusOrigin;
    bool focusDestination;
  } cases[] = {
      {"no origin kind",
       {Kind::None, "", Kind::None, ""},
       "You Must Select an Origin",
       "Error",
       false,
       false},
      {"bad tracking number before anything else",
       {Kind::TrackingNumber, "1Z4A7E2W0312345678", Kind::None, ""},
       "Invalid Tracking Number",
       "Velantra",
       true,
       false},
      {"no destination kind",
       {Kind::ZipCode, "3030", Kind::None, ""},
       "You Must Select a Destination",
       "Error",
       false,
       false},
      {"4-digit origin zip code",
       {Kind::ZipCode, "3030", Kind::ZipCode, "1"},
       "You Must Enter At Least 5 Characters",
       "Velantra",
       true,
       false},
      {"origin that is short only before reduction counts its letters and digits",
       {Kind::ZipCode, "30-30", Kind::ZipCode, "10001"},
       "You Must Enter At Least 5 Characters",
       "Velantra",
       true,
       false},
      {"5-character shipper number as destination",
       {Kind::ZipCode, "30301", Kind::ShipperNumber, "4X2Y8"},
       "You Must Enter At Least 6 Characters",
       "Velantra",
       false,
       true},
      {"11-character shipper number as origin",
       {Kind::ShipperNumber, "4X2Y874X2Y8", Kind::ZipCode, "30301"},
       "Enter No More Then 10 Characters",
       "Velantra",
       true,
       false},
      {"11-character destination",
       {Kind::ZipCode, "30301", Kind::ZipCode, "30301-123456"}, // the hyphen does not count
       "Enter No More Then 10 Characters",
       "Velantra",
       false,
       true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const inquiries::TransitCheck check = inquiries::CheckTransitInput(c.input);
    EXPECT_EQ(check.message, c.message);
    EXPECT_EQ(check.caption, c.caption);
    // When a kind is missing neither field gets the focus; otherwise the field at fault does.
    EXPECT_EQ(check.focusOrigin, c.focusOrigin);
    EXPECT_EQ(check.focusDestination, c.focusDestination);
  }
  // Typing limits leave room for separators: 22 takes a 21-character tracking number with one
  // blank, and 10 takes a nine-digit zip code with its hyphen.
  EXPECT_EQ(inquiries::TypingLimit(inquiries::Field::Origin, Kind::TrackingNumber), 22);
  EXPECT_EQ(inquiries::TypingLimit(inquiries::Field::Origin, Kind::ZipCode), 10);
  EXPECT_EQ(inquiries::TypingLimit(inquiries::Field::Destination, Kind::ShipperNumber), 10);
}

// $E marks an abend and $M a message; otherwise the first two characters are dropped and the rest
// is the answer, even when those two are dollars. A message runs to its last dollar, an answer
// only to its first. Replies too short to hold a code or a text give an empty text or the bare
// abend wording, not a failure.
TEST(TransitReply, IsPutIntoWordsByItsCode) {
  // The letters change where the lines must break: 60 characters on the first, 59 on the second
  // and the remaining 11 on the third.
  const QString answer130 = QString(60, 'A') + QString(59, 'B') + QString(11, 'C');
  const struct {
    const char *name;
    QByteArray reply;
    QString text;
    const char *caption;
  } cases[] = {
      {"abend", "$E0042$", QString(inquiries::kAbendText) + "0042", "Error"},
      {"message keeps its leading space", "$M NO SERVICE$", " NO SERVICE", "Message"},
      {"message cut at its last dollar", "$M A$B$ C", " A$B", "Message"},
      {"130 characters make lines of 60, 59 and 11", "01" + answer130.toLatin1(),
       QString(60, 'A') + "\n" + QString(59, 'B') + "\n" + QString(11, 'C'), "Response"},
      {"answer ends at its first dollar", "01TWO DAYS$IMG", "TWO DAYS", "Response"},
      {"exactly 60 characters need no line feed", "01" + QByteArray(60, 'X'), QString(60, 'X'),
       "Response"},
      {"two dollars lead a normal answer", "$$TWO DAYS", "TWO DAYS", "Response"},
      {"reply of two characters", "01", "", "Response"},
      {"reply of one character", "0", "", "Response"},
      {"lone dollar", "$", "", "Message"},
      {"abend without a code", "$E", inquiries::kAbendText, "Error"},
      {"empty reply", "", "", "Response"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const inquiries::TransitAnswer answer = inquiries::InterpretTransitReply(c.reply);
    EXPECT_EQ(answer.text, c.text);
    EXPECT_EQ(answer.caption, c.caption);
  }
}

// Blanks, hyphens and case are dropped before the prefix is looked for, so "3S ABC" and "ABC" both
// go out as 3SABC, and the repeat is kept. The slot holds 40 characters with the prefix: 38 typed
// ones fit, 39 would make 41, and text that brings its own 3S may be 40 long.
TEST(ReferenceLines, AreCheckedAndSentWithThePrefix) {
  // REF0 to REF20, one more than can be sent at once.
  QString twentyOne;
  for (int i = 0; i < 21; ++i)
    twentyOne += QString("REF%1\n").arg(i);
  const struct {
    const char *name;
    QString text;
    int failedLine;
    const char *message;
    QList<QByteArray> sent;
  } cases[] = {
      {"typed with and without the prefix",
       "3S ABC\nABC\n\n   \npo-44721\n",
       -1,
       "",
       {"3SABC", "3SABC", "3SPO44721"}},
      {"a single character", "7\n", -1, "", {"3S7"}},
      {"bare prefix", "ABC\n3S\n", 1, "Reference Number 2 Is Invalid", {}},
      {"bare prefix with blanks", "3 s\n", 0, "Reference Number 1 Is Invalid", {}},
      {"38 characters fill the slot with the prefix",
       QString(38, 'R') + "\n",
       -1,
       "",
       {"3S" + QByteArray(38, 'R')}},
      {"39 characters would be cut",
       "A\n" + QString(39, 'R') + "\n",
       1,
       "Reference Number 2 Is Invalid",
       {}},
      {"40 characters that bring their own prefix fit",
       "3S" + QString(38, 'R') + "\n",
       -1,
       "",
       {"3S" + QByteArray(38, 'R')}},
      {"41 characters with their own prefix do not",
       "3S" + QString(39, 'R') + "\n",
       0,
       "Reference Number 1 Is Invalid",
       {}},
      {"twenty-one references",
       twentyOne,
       20,
       "Up To 20 Reference Numbers Can Be Sent At Once",
       {}},
      {"nothing but blanks", "  \n\n", 0, "You Must Enter At Least\nOne Reference Number", {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const NumberLinesCheck check = CheckReferenceLines(c.text);
    EXPECT_EQ(check.failedLine, c.failedLine);
    EXPECT_EQ(check.message, c.message);
    // Refused text is never split, so those cases leave sent empty.
    if (check.Passed()) {
      EXPECT_EQ(SplitReferenceLines(c.text), c.sent);
    }
  }
}

// Both texts around the limit are 8 characters long as typed. The first has 6 letters and digits
// and passes; the other has 5 and fails, which a count of typed characters would miss.
TEST(ShipperNumber, CountsOnlyLettersAndDigits) {
  EXPECT_TRUE(IsShipperNumberLongEnough(u"12 3-456"));
  EXPECT_EQ(ReducedShipperNumber(u"12 3-456"), "123456");
  EXPECT_FALSE(IsShipperNumberLongEnough(u"12 3-45 "));
  EXPECT_FALSE(IsShipperNumberLongEnough(u""));
}

// A pickup record and its line become one number, the line as four digits: 123 and 7 give 1230007.
// Only leading digits of the line count, so 12A gives 0012 and A1 gives 0000, but an empty line is
// refused. The shipper number is checked before the key, and a line typed with a reference is
// ignored.
TEST(ShipmentKey, IsCheckedByItsKindAndSentAsOneNumber) {
  using inquiries::Focus;
  const struct {
    const char *name;
    inquiries::ShipmentInput input;
    const char *message;
    Focus focus;
    QByteArray number;
  } cases[] = {
      {"pickup record 123 line 7",
       {kShipmentByPickupRecord, "4X2Y87", "123", "7"},
       "",
       Focus::Key,
       "1230007"},
      {"line 12A counts its leading digits",
       {kShipmentByPickupRecord, "4X2Y87", "904", "12A"},
       "",
       Focus::Key,
       "9040012"},
      {"a line without leading digits is 0",
       {kShipmentByPickupRecord, "4X2Y87", "9-04", "A1"},
       "",
       Focus::Key,
       "9040000"},
      {"tracking number with blanks",
       {kShipmentByTracking, "4X2Y87", "1Z4A7E2W 0312345677", ""},
       "",
       Focus::Key,
       "1Z4A7E2W0312345677"},
      {"21-character tracking number",
       {kShipmentByTracking, "4X2Y87", "VLA004512GR0001234561", ""},
       "",
       Focus::Key,
       "VLA004512GR0001234561"},
      {"reference",
       {kShipmentByReference, "4X2Y87", "3S-PO44721", "9"},
       "",
       Focus::Key,
       "3SPO44721"},
      {"short shipper number first",
       {kShipmentByTracking, "4X-2Y8", "", ""},
       " A Shipper Number Must be At Least 6 Characters",
       Focus::Shipper,
       ""},
      {"bad tracking number",
       {kShipmentByTracking, "4X2Y87", "1Z4A7E2W0312345670", ""},
       "Invalid Tracking Number",
       Focus::Key,
       ""},
      {"reference of blanks",
       {kShipmentByReference, "4X2Y87", " - ", ""},
       "Invalid Reference Number",
       Focus::Key,
       ""},
      {"pickup record missing",
       {kShipmentByPickupRecord, "4X2Y87", "", "7"},
       "Invalid Pickup Record Number",
       Focus::Key,
       ""},
      {"line number missing",
       {kShipmentByPickupRecord, "4X2Y87", "123", ""},
       "Invalid Line Number",
       Focus::Line,
       ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const inquiries::ShipmentCheck check = inquiries::CheckShipmentInput(c.input);
    EXPECT_EQ(check.message, c.message);
    // The focus only matters for a refusal, and a refused input has no number to compare.
    if (!check.Passed()) {
      EXPECT_EQ(check.focus, c.focus);
      continue;
    }
    EXPECT_EQ(inquiries::ShipmentNumber(c.input), c.number);
  }
}

// The records the two windows' batches send, from what the user typed.
TEST(ReferenceAndShipmentRecords, CarryTheTypedShipperNumberAndTheNumberAsSent) {
  const QByteArray user = "A1B2C3";
  EXPECT_EQ(BuildInquiryRecord(kReferenceInquiry, 0, user, ReducedShipperNumber(u"4X-2Y87"),
                               SplitReferenceLines("po44721\n").value(0))
                .text,
            "PT2206A1B2C3    064X2Y87    R093SPO44721" + QByteArray(31, ' '));
  // The reference typed with its prefix must give the same bytes as the one typed without it, so
  // 3S is never doubled.
  EXPECT_EQ(BuildInquiryRecord(kReferenceInquiry, 0, user, "4X2Y87",
                               SplitReferenceLines("3SPO44721\n").value(0))
                .text,
            "PT2206A1B2C3    064X2Y87    R093SPO44721" + QByteArray(31, ' '));
  const inquiries::ShipmentInput pickup{kShipmentByPickupRecord, "4X2Y87", "123", "7"};
  // 123 and 7 arrive as P07 and 1230007, then 33 blanks and the one character that follows the
  // field.
  EXPECT_EQ(BuildInquiryRecord(kShipmentInquiry, pickup.kind, user, "4X2Y87",
                               inquiries::ShipmentNumber(pickup))
                .text,
            "PT3706A1B2C3    064X2Y87    P071230007" + QByteArray(33, ' ') + "3");
}

// F1 in each of the three windows asks for context 0x20000 plus the dialog number; the
// program's help has a topic of its own there.
TEST(InquiryHelp, EachWindowHasItsOwnTopic) {
  // Reads the help pages from the source tree, so a page renamed or removed there fails this test.
  platform::ui::HelpWindow help(QStringLiteral(QRB_SOURCE_DIR "/resources/help"));
  const struct {
    int dialog;
    const char *file;
  } topics[] = {{1830, "transit.html"}, {1680, "reftrack.html"}, {1710, "shiptrack.html"}};
  for (const auto &t : topics) {
    SCOPED_TRACE(t.file);
    // Dialog 1830 is 0x726, so its context is 0x20726.
    const QUrl url = help.UrlOfContext(0x20000 + static_cast<unsigned long>(t.dialog));
    // Only the path is compared, so an anchor in the address does not matter.
    EXPECT_TRUE(url.path().endsWith(t.file)) << url.toString().toStdString();
  }
}

} // namespace
