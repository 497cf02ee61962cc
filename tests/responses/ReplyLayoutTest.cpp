/*
 * Checks how the raw bytes of a reply become the lines on display and an optional signature
 * section, for tracking replies and delivery confirmations. The table-driven tests take bodies put
 * together by small row builders and compare the whole result, so a new kind of input needs just
 * one more entry. In both layouts a row is shown only when it is complete, and a dollar sign after
 * the rows starts the signature. The layouts differ over a leading dollar sign and over zero
 * bytes.
 */
#include "responses/ReplyLayout.h"

#include <gtest/gtest.h>

namespace responses {
namespace {

// A tracking row: the hidden first character, then 78 shown ones.
QByteArray TrackingRow(char hidden, char fill) {
  return QByteArray(1, hidden) + QByteArray(kTrackingRowLength - 1, fill);
}

struct TrackingCase {
  // Becomes part of the test's name through the lambda that ends the table, so it must be unique
  // there and hold only letters, digits and underscores.
  const char *name;
  QByteArray body;
  QStringList lines;
  // An empty optional means that the reply has no signature section, which is not the same as a
  // section without bytes.
  std::optional<QByteArray> signature;
};

class TrackingLayout : public ::testing::TestWithParam<TrackingCase> {};

TEST_P(TrackingLayout, ShowsRowsAndFindsSignature) {
  const TrackingCase &c = GetParam();
  const ReplyDisplay display = LayoutTrackingReply(c.body);
  EXPECT_EQ(display.lines, c.lines);
  EXPECT_EQ(display.signatureSection, c.signature);
}

const QString kA78(78, QLatin1Char('A'));
const QString kB78(78, QLatin1Char('B'));

// A row takes 79 bytes, so 158 bytes give two lines and 157 give one: an incomplete row is
// dropped, not padded. Text ends at the first dollar sign or zero byte. With the dollar at offset
// 40 no row is complete, and the signature runs from there to the end of the body, the 60 bytes
// after its closing dollar included. The 200 zero bytes would fill two more rows but add no line.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackingLayout,
    ::testing::Values(
        TrackingCase{
            "TwoFullRows", TrackingRow('1', 'A') + TrackingRow('2', 'B'), {kA78, kB78}, {}},
        TrackingCase{"LastRowOneShort",
                     (TrackingRow('1', 'A') + TrackingRow('2', 'B')).chopped(1),
                     {kA78},
                     {}},
        TrackingCase{"DollarAtFortyDropsTheRow",
                     QByteArray(40, 'x') + "$HEADER;QUJD$" + QByteArray(60, 'y'),
                     {},
                     QByteArray("$HEADER;QUJD$") + QByteArray(60, 'y')},
        TrackingCase{"DollarAfterFirstRow", TrackingRow('1', 'A') + "zz$SIG", {kA78}, "$SIG"},
        TrackingCase{"DollarAsHiddenCharacter", TrackingRow('$', 'A'), {}, TrackingRow('$', 'A')},
        TrackingCase{"ZeroByteEndsTheText",
                     TrackingRow('1', 'A') + QByteArray(5, 'C') + QByteArray(200, '\0'),
                     {kA78},
                     {}},
        TrackingCase{"ZeroInsideFirstRow",
                     QByteArray(10, 'C') + QByteArray(1, '\0') + QByteArray(100, 'D'),
                     {},
                     {}},
        TrackingCase{"Empty", QByteArray(), {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The dollar sign comes first, so all 10001 bytes are signature, and the 8191 kept include that
// sign. A plain TEST can share its name with the fixture class because the parameterised tests are
// registered as Cases/TrackingLayout.
TEST(TrackingLayout, SignatureSectionIsCutAtItsLimit) {
  const QByteArray body = "$" + QByteArray(10000, 'A');
  const ReplyDisplay display = LayoutTrackingReply(body);
  // Must be an ASSERT: the next line dereferences the optional.
  ASSERT_TRUE(display.signatureSection);
  EXPECT_EQ(display.signatureSection->size(), 8191);
}

// A delivery row from its five fields, each filled to its width.
QByteArray DeliveryRow(const QByteArray &type, const QByteArray &location, const QByteArray &date,
                       const QByteArray &name, const QByteArray &remarks, char ignored = '#') {
  // The fields add up to 4 + 1 + 25 + 8 + 16 + 18 = 72 bytes. The last argument of leftJustified
  // cuts text that is too long, so one field can't shift those after it. The ignored byte has no
  // place in the shown line; a '#' there would fail the comparison.
  QByteArray row = type.leftJustified(4, ' ', true) + QByteArray(1, ignored) +
                   location.leftJustified(25, ' ', true) + date.leftJustified(8, ' ', true) +
                   name.leftJustified(16, ' ', true) + remarks.leftJustified(18, ' ', true);
  return row;
}

// The display line the fields should give: blanks between them, as the columns demand.
std::string Shown(const char *type, const char *location, const char *date, const char *name,
                  const char *remarks) {
  // Here resize pads short text and cuts long text. With the four blanks between fields the line
  // is 4 + 25 + 8 + 16 + 18 + 4 = 75 characters.
  auto pad = [](std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
  };
  return pad(type, 4) + " " + pad(location, 25) + " " + pad(date, 8) + " " + pad(name, 16) + " " +
         pad(remarks, 18);
}

struct DeliveryRowCase {
  const char *name;
  QByteArray row;
  std::string shown;
};

class DeliveryRowFormat : public ::testing::TestWithParam<DeliveryRowCase> {};

TEST_P(DeliveryRowFormat, PlacesFieldsInTheirColumns) {
  const DeliveryRowCase &c = GetParam();
  // Stops on a badly built row before it can look like a formatting error.
  ASSERT_EQ(c.row.size(), kDeliveryRowLength);
  const QString shown = FormatDeliveryRow(c.row);
  EXPECT_EQ(shown.size(), kDeliveryLineLength);
  EXPECT_EQ(shown.toStdString(), c.shown);
}

// The third and sixth characters of a date become slashes whatever they were, as 03-14-96 and
// 01.02.97 show. A blank second character prevents this, so "1 -02-97" stays as received and an
// empty date gains no stray slashes. "A\0B" needs its length of 3, since QByteArray would
// otherwise stop at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeliveryRowFormat,
    ::testing::Values(
        DeliveryRowCase{"HyphensBecomeSlashes",
                        DeliveryRow("DLVD", "ATLANTA GA US", "03-14-96", "J SMITH", "FRONT DOOR"),
                        Shown("DLVD", "ATLANTA GA US", "03/14/96", "J SMITH", "FRONT DOOR")},
        DeliveryRowCase{"BlankDateStaysBlank", DeliveryRow("PKUP", "MEMPHIS", "", "", "NONE"),
                        Shown("PKUP", "MEMPHIS", "", "", "NONE")},
        DeliveryRowCase{"ColonsAreBlanks", DeliveryRow("DLVD", "DOCK:7", "01.02.97", "A:B", "X"),
                        Shown("DLVD", "DOCK 7", "01/02/97", "A B", "X")},
        DeliveryRowCase{"SecondMonthDigitBlankKeepsSeparators",
                        DeliveryRow("DLVD", "X", "1 -02-97", "N", "R"),
                        Shown("DLVD", "X", "1 -02-97", "N", "R")},
        DeliveryRowCase{"ZeroBytesShowAsBlanks",
                        DeliveryRow("DLVD", QByteArray("A\0B", 3), "", QByteArray(3, '\0'), ""),
                        Shown("DLVD", "A B", "", "", "")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DeliveryLayout, FixedLinesStandAboveTheRows) {
  const QStringList header = DeliveryHeaderLines("1234567");
  ASSERT_EQ(header.size(), 4);
  EXPECT_EQ(header[0], QStringLiteral("                       CONTROL NUMBER : 1234567"));
  EXPECT_TRUE(header[1].isEmpty());
  const QString &titles = header[2];
  // Titles have columns of their own and need not start where the fields do: LOCATION stands at 7
  // over a field that starts at 5, and REMARKS at 59 over one that starts at 57.
  for (auto [word, column] : {std::pair{"TYPE", 0},
                              {"LOCATION", 7},
                              {"DATE", 32},
                              {"RECIPIENTS", 40},
                              {"NAME", 52},
                              {"REMARKS", 59}})
    EXPECT_EQ(titles.indexOf(QLatin1String(word)), column) << word;
  EXPECT_EQ(header[3], QString(76, QChar(0x2014)));
}

struct DeliveryCase {
  const char *name;
  QByteArray body;
  QStringList afterHeader;
  std::optional<QByteArray> signature;
};

class DeliveryLayout : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(DeliveryLayout, ShowsErrorFormOrRows) {
  const DeliveryCase &c = GetParam();
  const ReplyDisplay display = LayoutDeliveryReply("42", c.body);
  ASSERT_GE(display.lines.size(), 4);
  EXPECT_EQ(display.lines.mid(0, 4), DeliveryHeaderLines("42"));
  EXPECT_EQ(display.lines.mid(4), c.afterHeader);
  EXPECT_EQ(display.signatureSection, c.signature);
}

const QByteArray kRow = DeliveryRow("DLVD", "ATLANTA", "03-14-96", "J SMITH", "DOOR");
// Made by the formatter itself, so the cases below test which rows are shown; DeliveryRowFormat
// tests their content. It must stay below kRow, because globals in a file are initialised from top
// to bottom.
const QString kRowShown = FormatDeliveryRow(kRow);

// A leading dollar sign means an error here, not a signature. The next character is its kind: E or
// e puts three fixed lines above the code, another kind shows the code alone. The code ends at a
// dollar sign or zero byte and is cut to 179 characters. Otherwise rows of 72 bytes are shown, and
// a zero byte doesn't end them: 20 bytes of text and 52 zeros still make one row.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeliveryLayout,
    ::testing::Values(
        DeliveryCase{"ErrorKindE",
                     "$E0042 HOST DOWN",
                     {" KRSV System Unavailable.", " Please Try Again Later.",
                      " MESSAGE CODE : ", "0042 HOST DOWN"},
                     {}},
        DeliveryCase{
            "ErrorKindLowerE",
            "$e17",
            {" KRSV System Unavailable.", " Please Try Again Later.", " MESSAGE CODE : ", "17"},
            {}},
        DeliveryCase{"ErrorOtherKindShowsCodeOnly", "$XNOT ON FILE$$", {"NOT ON FILE"}, {}},
        DeliveryCase{"ErrorCodeStopsAtZero", QByteArray("$XAB\0CD", 7), {"AB"}, {}},
        DeliveryCase{"ErrorCodeIsCut", "$X" + QByteArray(300, 'C'), {QString(179, 'C')}, {}},
        DeliveryCase{"TwoRows", kRow + kRow, {kRowShown, kRowShown}, {}},
        DeliveryCase{"IncompleteRowDropped", kRow + kRow.left(71), {kRowShown}, {}},
        DeliveryCase{"SignatureAfterRow", kRow + "$ABCDEF;QQ$", {kRowShown}, "$ABCDEF;QQ$"},
        DeliveryCase{"SignatureInsideRow", kRow.left(30) + "$S", {}, "$S"},
        DeliveryCase{"ShortBodyWithZeroBytes",
                     kRow.left(20) + QByteArray(52, '\0'),
                     {FormatDeliveryRow(kRow.left(20) + QByteArray(52, ' '))},
                     {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReplyKind, OnlyDeliveryConfirmationUsesItsLayout) {
  EXPECT_EQ(ReplyKindOfInquiry(1), ReplyKind::DeliveryConfirmation);
  for (int type : {0, 2, 3})
    EXPECT_EQ(ReplyKindOfInquiry(type), ReplyKind::Tracking);
}

} // namespace
} // namespace responses
