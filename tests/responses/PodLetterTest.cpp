// The proof-of-delivery letter: the request, the reply's fields, the letter tables, the
// receiver rules and the letter itself, on a recording printer and read back from a PDF.
#include "responses/PodLetter.h"
#include "platform/MessageBox.h"
#include "platform/ui/Printer.h"
#include "tests/responses/PrintedPages.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempTree.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using printtest::Recording;
using printtest::RecordingPrinter;
using responses::LetterOutcome;

// The fields of a host reply, with defaults that describe a delivered parcel. They are held
// without padding, so a test can compare them directly with what the parser returns.
struct ReplyFields {
  QByteArray tracking = "1Z4A7E2W0312345677";
  QByteArray origination = "12/14/26";
  QByteArray status = "DLVD";
  QByteArray date = "12/18/26";
  QByteArray time = "10:42";
  QByteArray receivedBy = "J WALKER";
  QByteArray service = "GND";
  QByteArray address = "1180 PEACHTREE ST NE";
  QByteArray city = "ATLANTA";
  QByteArray state = "GA";
  QByteArray zip = "30309";
};

// The standard reply with some fields changed.
template <class Change> ReplyFields With(Change change) {
  ReplyFields fields;
  change(fields);
  return fields;
}

// Pads with blanks to the width and also cuts text that is longer, so a field cannot shift the
// ones after it.
QByteArray Fit(const QByteArray &text, int width) {
  return text.leftJustified(width, ' ', true);
}

// The host's 193 characters.
QByteArray Reply(const ReplyFields &f) {
  // The widths add up to 193. The receiver starts at offset 30 + 30 + 8 + 4 + 8 + 5 = 85, and the
  // service code at 85 + 31 + 13 = 129. The order must match the one the parser cuts by.
  return Fit(f.tracking, 30) + Fit("HARBOR LINE SUPPLY CO", 30) + Fit(f.origination, 8) +
         Fit(f.status, 4) + Fit(f.date, 8) + Fit(f.time, 5) + Fit(f.receivedBy, 31) + Fit("", 13) +
         Fit(f.service, 3) + Fit(f.address, 30) + Fit(f.city, 20) + Fit(f.state, 2) + Fit(f.zip, 9);
}

TEST(PodRequest, IsTheFixedSeventyOneCharacterRecord) {
  const QByteArray record = responses::BuildPodRequest("A1B2C3", "1Z4A7E2W0312345677");
  // The 18-character tracking number ends at 49, and 22 blanks fill the record up to 71.
  EXPECT_EQ(record, "PT2406A1B2C3    00          T181Z4A7E2W0312345677" + QByteArray(22, ' '));
  EXPECT_EQ(record.size(), 71);
}

TEST(PodReply, CutIntoItsFieldsWithoutTrailingBlanks) {
  const ReplyFields f = With([](ReplyFields &fields) { fields.time = ""; });
  // Text after the 193rd character is ignored, so the added "MORE" must not end up in the ZIP
  // field.
  const std::optional<responses::PodReply> reply = responses::CutPodReply(Reply(f) + "MORE");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->trackingNumber, f.tracking);
  EXPECT_EQ(reply->originationDate, f.origination);
  EXPECT_EQ(reply->statusCode, "DLVD");
  EXPECT_EQ(reply->deliveryDate, f.date);
  // Five blanks in the reply come back as an empty string, which is how a missing time is
  // recognised.
  EXPECT_EQ(reply->deliveryTime, "");
  EXPECT_EQ(reply->receivedBy, f.receivedBy);
  EXPECT_EQ(reply->serviceCode, "GND");
  EXPECT_EQ(reply->deliveryAddress, f.address);
  EXPECT_EQ(reply->deliveryCity, f.city);
  EXPECT_EQ(reply->deliveryState, f.state);
  EXPECT_EQ(reply->deliveryZip, f.zip);
  // One character short of the full 193 is already refused.
  EXPECT_FALSE(responses::CutPodReply(Reply(f).left(192)));
}

// Prints letters in a temporary installation that holds the shipped tables, with a fixed customer
// and date. Message boxes are captured in boxes_, so a test can check which ones were shown.
class LetterTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tree_.IsValid());
    ASSERT_TRUE(printtest::InstallLetterTables(tree_));
    customer_.SetText(profile::ProfileField::Attention, "DANA WHITFIELD");
    customer_.SetText(profile::ProfileField::Company, "HARBOR LINE SUPPLY CO");
    customer_.SetText(profile::ProfileField::Address, "410 WATER STREET");
    customer_.SetText(profile::ProfileField::City, "NEW YORK");
    customer_.SetText(profile::ProfileField::State, "NY");
    customer_.SetText(profile::ProfileField::Zip, "10038");
    // The inputs keep a pointer to the fixture's own customer, which is declared before them and
    // so outlives them.
    inputs_.customer = &customer_;
    // A fixed day keeps the printed date predictable.
    inputs_.today = QDate(2027, 2, 5);
    inputs_.letterhead = responses::LetterheadBitmap();
  }

  // Prints the letter to a PDF; its pages as text (none when nothing was printed).
  QStringList PrintToPdf(const QByteArray &reply, LetterOutcome expected) {
    const QString pdf = tree_.Path(QStringLiteral("letter.pdf"));
    // Removes the PDF of an earlier call; otherwise a letter that was not printed would look as if
    // it had been.
    QFile::remove(pdf);
    // The printer is handed over as a function that opens it, so a reply that is refused need not
    // create a PDF.
    EXPECT_EQ(responses::PrintPodLetter(
                  reply, inputs_, [pdf] { return platform::ui::OpenPdfPrinter(pdf); }, nullptr),
              expected);
    if (!QFileInfo::exists(pdf))
      return {};
    return printtest::PdfPages(pdf);
  }
  // The letter's lines, blank lines dropped and each trimmed.
  QStringList LetterLines(const ReplyFields &fields) {
    const QStringList pages = PrintToPdf(Reply(fields), LetterOutcome::Printed);
    // This check does not stop the function, so value(0) below gives an empty page instead of
    // reading past the end of an empty list.
    EXPECT_EQ(pages.size(), 1);
    QStringList lines;
    for (const QString &line : pages.value(0).split(QLatin1Char('\n')))
      if (!line.trimmed().isEmpty())
        lines << line.simplified(); // the text reader keeps no runs of blanks
    return lines;
  }

  testsupport::TempTree tree_;
  platform::ScriptedMessageBoxes boxes_;
  profile::UserProfile customer_{profile::UserProfile::NoLoad{}};
  responses::LetterInputs inputs_;
};

TEST_F(LetterTest, TablesFindTheFirstMatchingEntryAndSkipWhatDoesNotParse) {
  // Entries put their value at the twenty-second character.
  const auto entry = [](const char *head, const char *value) {
    // The head is padded to 21 characters, which puts the value at the twenty-second.
    return QByteArray(head).leftJustified(21, ' ') + value + "\r\n";
  };
  // The first lines cannot be used as entries: a length that is no number, a missing length, a
  // line too short to hold a value and a key that runs into the value column. "2, AB" comes before
  // "3, ABC", so the shorter entry wins even for the key ABC. The EOF line ends the table despite
  // its leading blanks, which leaves QQ out of reach.
  ASSERT_TRUE(tree_.WriteFile(
      "DAT/TEST.TBL", "# a comment\r\n\r\n" + entry("x, BAD", "not a number") +
                          entry(",  NONE", "no length") + "12,SHORT\r\n" +
                          "25,KEYINTOTHEVALUECOLUMNS value column\r\n" +
                          entry("2, AB", "First AB") + entry("3, ABC", "Never reached") +
                          entry("2, AB", "Second AB") +
                          entry("1, Z", "Zero to thirty-four characters and then some more") +
                          "   EOF\r\n" + entry("2, QQ", "After the end")));
  struct Case {
    const char *key;
    bool found;
    const char *value;
  };
  // An entry's number says how many characters of the key are compared. ABC matches "2, AB" on its
  // first two, while A is too short to match. The value for Z is cut to the 34 characters the
  // caller allows.
  const Case cases[] = {
      {"ABC", true, "First AB"}, // compared over the entry's own length
      {"AB", true, "First AB"},
      {"A", false, ""},
      {"BAD", false, ""},
      {"NONE", false, ""},
      {"SHORTER", false, ""},
      {"KEYINTOTHEVALUECOLUMNS", false, ""},
      {"Z", true, "Zero to thirty-four characters and"},
      {"QQ", false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    const responses::TableLookup lookup =
        responses::LookupTableFile(QStringLiteral("dat\\test.tbl"), c.key, 34);
    EXPECT_TRUE(lookup.fileFound);
    EXPECT_EQ(lookup.found, c.found);
    EXPECT_EQ(lookup.value, QByteArray(c.value));
  }
  // A missing file is reported apart from a key that is not in the table.
  EXPECT_FALSE(responses::LookupTableFile(QStringLiteral("DAT\\NONE.TBL"), "AB", 34).fileFound);
  // The shipped tables answer the demo's codes.
  EXPECT_EQ(responses::LookupTableFile(QStringLiteral("DAT\\SERVCODE.TBL"), "2DA", 34).value,
            "Second Business Day");
}

// A table is read a line at a time and only as far as a table can go: a device stands for
// no table at all, and a file longer than any table has its rest ignored, which the letter
// notes once after printing.
TEST_F(LetterTest, TablesAreReadOnlyAsFarAsATableGoes) {
  const QByteArray entry = QByteArray("2, FD").leftJustified(21, ' ') + "At the front door\r\n";
  // 3 << 20 is 3,145,728 bytes, all on a single line.
  const QByteArray endless(3 << 20, 'A'); // longer than any table, without a line end
  struct Case {
    const char *what;
    QString linkTo;     // a link to this instead of a file
    QByteArray content; // else the file's bytes
    const char *key;
    bool fileFound;
    bool found;
    bool cut;
  };
  // The cut flag is about the search, not the file's size: an entry found before the limit leaves
  // it false although endless text follows. With the same entry behind the endless line, the
  // search stops first, so nothing is found and cut is true.
  const Case cases[] = {
      {"the zero device", QStringLiteral("/dev/zero"), {}, "FD", false, false, false},
      {"the random device", QStringLiteral("/dev/urandom"), {}, "FD", false, false, false},
      {"one endless line", {}, endless, "FD", true, false, true},
      {"an entry, then endless", {}, entry + endless, "FD", true, true, false},
      {"endless, then the entry", {}, endless + "\r\n" + entry, "FD", true, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = tree_.Path(QStringLiteral("DAT/TEST.TBL"));
    // The old file or link has to go first. QFile::link does not replace an existing file, and
    // writing through a leftover link would reach the device.
    QFile::remove(path);
    ASSERT_TRUE(c.linkTo.isEmpty() ? tree_.WriteFile("DAT/TEST.TBL", c.content)
                                   : QFile::link(c.linkTo, path));
    const responses::TableLookup lookup =
        responses::LookupTableFile(QStringLiteral("DAT\\TEST.TBL"), c.key, 59);
    EXPECT_EQ(lookup.fileFound, c.fileFound);
    EXPECT_EQ(lookup.found, c.found);
    EXPECT_EQ(lookup.cut, c.cut);
    EXPECT_EQ(lookup.value, c.found ? QByteArray("At the front door") : QByteArray());
  }

  // The letter prints without the driver-release place and then says which table was cut.
  QFile::remove(tree_.Path("DAT/TIPSDR.TBL"));
  // Takes the place of the shipped driver-release table, so the code FD can no longer be found in
  // it.
  ASSERT_TRUE(tree_.WriteFile("DAT/TIPSDR.TBL", endless));
  const QStringList lines = LetterLines(With([](ReplyFields &f) { f.receivedBy = "DR FD"; }));
  // Without a place the receiver line falls back to the general wording.
  EXPECT_TRUE(lines.contains("Released by Driver at your customer's location"));
  // One box is expected for the whole letter, and it names the table.
  ASSERT_EQ(boxes_.Texts().size(), 1);
  EXPECT_TRUE(boxes_.Texts()[0].contains(QStringLiteral("DAT\\TIPSDR.TBL")))
      << boxes_.Texts()[0].toStdString();
}

// A release phrase at the start of the receiver field is skipped, and the code after it is looked
// up in the table: "DR GA" gives GA, in the garage. The phrase has to be a whole word, so DREW
// HOLLAND and LEFTWICH stay names of receivers.
TEST_F(LetterTest, ReceiverLineFollowsTheReleaseRules) {
  const QString table = QString::fromLatin1(responses::kDriverReleaseTablePath);
  const QString released = QStringLiteral("Released by Driver at your customer's location");
  struct Case {
    const char *receivedBy;
    const char *line; // nullptr: no receiver line
  };
  const Case cases[] = {
      {"DRIVER RELEASE FD", "Left ........... At the front door"},
      {"DR GA", "Left ........... In the garage"},
      {"LEFT AT BD", "Left ........... At the back door"},
      {"MET DRIVER AT DOOR", "Left ........... With the customer, who met the driver"},
      {"MC AT CURB", "Left ........... With the customer at the curb"},
      {"DRIVER RELEASE XX", nullptr}, // a code the table does not know
      {"DR", nullptr},                // shorter than its skip
      {"DREW HOLLAND", "Received by ............. DREW HOLLAND"},
      {"LEFTWICH", "Received by ............. LEFTWICH"},
      {"J WALKER", "Received by ............. J WALKER"},
      {"", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.receivedBy);
    const std::optional<QString> line = responses::ReceiverLine(c.receivedBy, table);
    // An empty field gives no line at all. This differs from the null entries in the table above,
    // which expect the general released text.
    if (QByteArray(c.receivedBy).isEmpty()) {
      EXPECT_FALSE(line);
      continue;
    }
    ASSERT_TRUE(line);
    EXPECT_EQ(line->trimmed(), c.line ? QString::fromLatin1(c.line) : released);
  }
  // A release needs the table even for its general wording, while an ordinary name does not and is
  // still printed.
  EXPECT_FALSE(responses::ReceiverLine("DR GA", QStringLiteral("DAT\\NONE.TBL")))
      << "no table, no line";
  EXPECT_TRUE(responses::ReceiverLine("DREW HOLLAND", QStringLiteral("DAT\\NONE.TBL")));
}

TEST(LetterDate, SpellsEveryMonthRight) {
  // The day is padded to two digits, so the 5th is written 05.
  EXPECT_EQ(responses::LetterDate(QDate(2027, 2, 5)), QStringLiteral("February 05, 2027"));
  EXPECT_EQ(responses::LetterDate(QDate(2026, 12, 24)), QStringLiteral("December 24, 2026"));
}

TEST_F(LetterTest, WholeLetterOnPaper) {
  QRB_REQUIRE_PEER("pdftotext");
  // The lines are compared after runs of blanks have been reduced to one, so the two blanks before
  // the customer's ZIP code appear here as one.
  const QStringList expected = {
      "February 05, 2027",
      "DANA WHITFIELD",
      "HARBOR LINE SUPPLY CO",
      "410 WATER STREET",
      "NEW YORK NY 10038",
      "Dear Customer,",
      "This is in response to your request for delivery information",
      "concerning the shipment listed below.",
      QString(60, QLatin1Char('_')),
      "To: 1180 PEACHTREE ST NE",
      "ATLANTA GA 30309",
      "Tracking Number.................. 1Z4A7E2W0312345677",
      "Service Level.................... Ground",
      "Origination Date................. 12/14/26",
      QString(60, QLatin1Char('_')),
      "According to our records, this parcel was:",
      "Delivered on ............ 12/18/26 at 10:42",
      "Received by ............. J WALKER",
      "Thank you for giving us the opportunity to serve you.",
      "Sincerely,",
      "Qorvane",
      "VLW1.0",
  };
  const QStringList lines = LetterLines(ReplyFields{});
  // The letterhead's own words come first.
  const qsizetype date = lines.indexOf(expected.first());
  // A missing date would give the index -1, so the test stops here before it slices the list.
  ASSERT_GE(date, 0) << lines.join('\n').toStdString();
  // The comparison runs to the end of the page, so an extra line after the version mark would fail
  // too.
  EXPECT_EQ(lines.mid(date), expected) << lines.join('\n').toStdString();
  EXPECT_TRUE(boxes_.Shown().isEmpty());
}

TEST_F(LetterTest, StatusesAndMissingParts) {
  QRB_REQUIRE_PEER("pdftotext");
  struct Case {
    const char *what;
    ReplyFields fields;
    bool removeTables;
    QStringList present;
    QStringList absent;
  };
  // Without a time the delivery line has to end right after the date. The text " at " must then be
  // absent; the search is case-sensitive, so "At the front door" does not count.
  const ReplyFields driverRelease = With([](ReplyFields &f) {
    f.receivedBy = "DRIVER RELEASE FD";
    f.time = "";
  });
  // This address text drops the whole "To:" block, including the city line, although the city is
  // still filled in. An origination date of zeros drops just its own line.
  const ReplyFields noAddress = With([](ReplyFields &f) {
    f.address = "NO DELIVERY ADDRESS ON FILE";
    f.origination = "00/00/00";
  });
  // With receiver and date both empty, the delivery paragraph is left out but the letter still
  // prints.
  const ReplyFields nothingDelivered = With([](ReplyFields &f) { f.receivedBy = f.date = ""; });
  const Case cases[] = {
      {"driver release without a time",
       driverRelease,
       false,
       {"Delivered on ............ 12/18/26\n", "Left ........... At the front door"},
       {" at "}},
      {"no address, origination of zeros",
       noAddress,
       false,
       {"Tracking Number", "Service Level"},
       {"To:", "ATLANTA", "Origination Date"}},
      {"no delivery data", nothingDelivered, false, {"Tracking Number"}, {"According to"}},
      {"both tables missing",
       driverRelease,
       true,
       {"Tracking Number", "Origination Date................. 12/14/26", "Delivered on"},
       {"Service Level", "Left ....", "Released by Driver"}},
  };
  for (const Case &c : cases) { // the tables go last
    SCOPED_TRACE(c.what);
    // The removal is not undone for later rows, so a row that needs the tables must come before
    // this one. Lines that depend on a table disappear, while the rest of the letter still prints.
    if (c.removeTables) {
      QFile::remove(tree_.Path("DAT/SERVCODE.TBL"));
      QFile::remove(tree_.Path("DAT/TIPSDR.TBL"));
    }
    const QStringList pages = PrintToPdf(Reply(c.fields), LetterOutcome::Printed);
    ASSERT_EQ(pages.size(), 1);
    // Line ends without the blanks that pad them.
    QString text;
    for (const QString &line : pages[0].split(QLatin1Char('\n')))
      text += line.trimmed() + QLatin1Char('\n');
    for (const QString &part : c.present)
      EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    for (const QString &part : c.absent)
      EXPECT_FALSE(text.contains(part)) << part.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("VLW1.0")));
  }
  EXPECT_TRUE(boxes_.Shown().isEmpty());
}

// The status decides before anything is printed: NODL stops the letter even though the other
// fields are filled in. For ERR the receiver field carries the host's message, which becomes the
// text of the box; if it is empty, no box is shown.
TEST_F(LetterTest, NoLetterWithoutDeliveryDetails) {
  const ReplyFields notDelivered = With([](ReplyFields &f) { f.status = "NODL"; });
  const ReplyFields error = With([](ReplyFields &f) {
    f.status = "ERR";
    f.receivedBy = "TRACKING NUMBER NOT ON FILE";
  });
  const ReplyFields silentError = With([](ReplyFields &f) {
    f.status = "ERR";
    f.receivedBy = "";
  });
  struct Case {
    const char *what;
    QByteArray reply;
    LetterOutcome outcome;
    const char *caption; // nullptr: no box
    QString text;
  };
  const Case cases[] = {
      {"NODL", Reply(notDelivered), LetterOutcome::NotAvailable, "Message",
       "The Delivery Notification letter cannot be printed since\nnot all delivery information "
       "is available at this time"},
      {"ERR", Reply(error), LetterOutcome::HostError, "Error", "TRACKING NUMBER NOT ON FILE"},
      {"ERR without text", Reply(silentError), LetterOutcome::HostError, nullptr, {}},
      {"too short", Reply(ReplyFields{}).left(120), LetterOutcome::TooShort, "Message",
       "The delivery information from the host is incomplete;\nthe letter cannot be printed."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The captured boxes would otherwise add up from case to case and break the count below.
    boxes_.Clear();
    EXPECT_TRUE(PrintToPdf(c.reply, c.outcome).isEmpty()) << "nothing printed";
    if (!c.caption) {
      EXPECT_TRUE(boxes_.Shown().isEmpty());
      continue;
    }
    ASSERT_EQ(boxes_.Shown().size(), 1);
    EXPECT_EQ(boxes_.Shown()[0].caption, QString::fromLatin1(c.caption));
    EXPECT_EQ(boxes_.Shown()[0].text, c.text);
  }
}

TEST_F(LetterTest, LayoutKeepsItsMarginsAndCentresTheAddress) {
  // The recording printer: 20 dpi (half an inch is 10 pixels), 1-pixel characters,
  // 10-pixel lines, 100 x 120 pixels.
  Recording out;
  // The recording belongs to the test and the printer refers to it, so it can still be read after
  // the printer has gone.
  ASSERT_EQ(responses::PrintPodLetter(
                Reply(ReplyFields{}), inputs_,
                [&out] { return std::make_unique<RecordingPrinter>(out); }, nullptr),
            LetterOutcome::Printed);
  // The letter has more lines than the 11 that fit this device, yet the steps show a single page
  // and no page break.
  EXPECT_EQ(out.steps, (QStringList{"begin Velantra POD Letter", "end page", "end job"}));
  // Returns the first recorded text with this beginning, or null. The pointer refers into the
  // recording, which no longer changes once printing is done.
  const auto find = [&out](const QString &start) -> const Recording::Text * {
    for (const Recording::Text &text : out.texts)
      if (text.text.startsWith(start))
        return &text;
    return nullptr;
  };
  const Recording::Text *date = find("February");
  ASSERT_TRUE(date);
  // The date has 17 characters of one pixel each, so it starts at 90 - 17 = 73.
  EXPECT_EQ(date->x + date->text.size(), 100 - 10) << "ends half an inch from the right";
  EXPECT_EQ(date->y, 20) << "line 3 reaches the 30-pixel letterhead, less one";
  const Recording::Text *attention = find("DANA");
  ASSERT_TRUE(attention);
  EXPECT_EQ(attention->x, 10);
  // Three 10-pixel lines below the date.
  EXPECT_EQ(attention->y, 50);
  const Recording::Text *to = find("To: ");
  ASSERT_TRUE(to);
  // The widest line of the block sets the centre for both. A line of 34 characters, for example,
  // would give 30 - 17 = 13 and so start at 10 + 13 + 5 = 28.
  const int centre = 30 - static_cast<int>(to->text.size()) / 2;
  EXPECT_EQ(to->x, 10 + centre + 5);
  // Four characters further in than "To: ", so the city stands under the street address.
  EXPECT_EQ(find("ATLANTA")->x, 10 + centre + 9);
  EXPECT_EQ(find("ATLANTA")->text, QStringLiteral("ATLANTA GA  30309     "));
  EXPECT_EQ(find("NEW YORK")->text, QStringLiteral("NEW YORK NY  10038"));
  // The value is padded to 30 characters: 18 for the number and 12 blanks.
  EXPECT_EQ(find("Tracking")->text,
            QStringLiteral("Tracking Number.................. 1Z4A7E2W0312345677            "));
  const Recording::Text *sincerely = find("Sincerely,");
  const Recording::Text *name = find("Qorvane");
  ASSERT_TRUE(sincerely && name);
  // The name is 7 pixels wide and starts at 83. The closing word starts at the same place and,
  // being longer, reaches past the margin.
  EXPECT_EQ(name->x + 7, 90) << "the name ends at the right margin";
  EXPECT_EQ(sincerely->x, name->x);
  EXPECT_EQ(name->y, sincerely->y + 20);
  // The version mark is placed by the page, five lines up from the 11 it holds, and not below the
  // line printed before it.
  EXPECT_EQ(find("VLW1.0")->y, (11 - 5) * 10);
}

} // namespace
