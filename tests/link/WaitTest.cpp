// The character-level waits on a scripted line.
#include "tests/link/LinkFixture.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace {

// A test name from a case's description.
std::string NameOf(std::string text) {
  // GoogleTest takes only letters, digits and underscores in a parameter's name: "class in a word"
  // becomes "class_in_a_word". The cast is needed because isalnum is undefined for negative char
  // values.
  for (char &ch : text)
    if (!std::isalnum(static_cast<unsigned char>(ch)))
      ch = '_';
  return text;
}

// In expected, the bytes 1 to 5 stand for character classes and not for themselves. A result of 0
// means found, 33 that the time ran out.
struct WaitCase {
  const char *name;
  QByteArray input;
  const char *expected;
  int result;
};

class WaitForTable : public LinkTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitForTable, EndsAsTheInputDecides) {
  const WaitCase &c = GetParam();
  GoOnline();
  line.Feed(c.input, 100);
  RecordingLink link;
  EXPECT_EQ(link.WaitFor(nullptr, c.expected, 5), c.result) << c.name;
}

// In "OOK" the second O fails against K and is dropped, not tried again as a new start, so the K
// then meets an expected O and the wait times out. The high-bit case works because 0xCF and 0xCB
// without bit 7 are 0x4F and 0x4B, "OK". An empty word gives 1, but a null one gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitForTable,
    ::testing::Values(WaitCase{"plain", "OK\r\n", "OK", 0},
                      WaitCase{"restart drops the mismatching character", "OOK\r\n", "OK", 33},
                      WaitCase{"found after noise", "xxOxOK", "OK", 0},
                      WaitCase{"high bit ignored", QByteArray("\xCF\xCB", 2), "OK", 0},
                      WaitCase{"letter class", "Q", "\x01", 0},
                      WaitCase{"digit class refuses a letter", "A", "\x02", 33},
                      WaitCase{"hex class", "f", "\x03", 0},
                      WaitCase{"alnum class", "7", "\x04", 0},
                      WaitCase{"any class", "\x7F", "\x05", 0},
                      WaitCase{"class in a word", "CONNECT 9600", "CONNECT \x02\x02", 0},
                      WaitCase{"empty expected", "", "", 1},
                      WaitCase{"no expected", "", nullptr, 0}),
    [](const auto &info) { return NameOf(info.param.name); });

TEST_F(LinkTest, WaitForSendsFirstAndTracesTimeOutAndFound) {
  testsupport::SetTestDebugMode(true);
  RecordingLink link;
  ASSERT_TRUE(link.Tracing());
  SetLinkPort(line.MakePort());
  line.Respond("AT\r", "OK\r\n", 50);
  const qint64 start = platform::TickMs();
  EXPECT_EQ(link.WaitFor("AT\r", "OK", 5), 0);
  // The CR and LF left over from the first answer are read here, which is why the trace shows
  // codes 13 and 10 before the time-out.
  EXPECT_EQ(link.WaitFor(nullptr, "XY", 5), 33);
  const qint64 waited = platform::TickMs() - start;
  // The span covers both waits: the full 5 s of the second and the short first one, whose answer
  // is scripted.
  EXPECT_GE(waited, 5000);
  EXPECT_LE(waited, 6100);
  EXPECT_GT(link.refreshes, 10);
  // Each entry starts with its own line break, so the file begins with one and does not end with
  // one. A character is followed by its decimal code.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("DAT/N1/TRACE.TXT")),
            QByteArray("\r\nWRITE-S [AT\r]\r\nREAD-C [O] [79]\r\nREAD-C [K] [75]\r\nFound [OK]"
                       "\r\nREAD-C [\r] [13]\r\nREAD-C [\n] [10]\r\nTimeOut Waiting For [XY]"));
}

TEST_F(LinkTest, WaitEndsOnCancelAndOnCarrierLossWhileOnline) {
  GoOnline();
  RecordingLink link;
  // Cancels from inside the running wait, at its 20th refresh, so the wait has to notice it long
  // before its 60 s are over.
  link.onRefresh = [](RecordingLink &l) {
    if (l.refreshes == 20)
      l.RequestCancel();
  };
  EXPECT_EQ(link.WaitFor(nullptr, "OK", 60), 30);
  // Without this the cancel would still stand, and the next wait could end with 30 instead of the
  // 40 for a lost carrier.
  link.ClearCancel();
  link.onRefresh = nullptr;
  line.SetCarrier(false, 200);
  EXPECT_EQ(link.WaitFor(nullptr, "OK", 60), 40);
  EXPECT_EQ(link.WaitForEither(nullptr, "A", "B", 60), 40);
  int got = -1;
  std::uint8_t buffer[4];
  EXPECT_EQ(link.ReceiveBytes(buffer, 4, 60, &got), 40);
  // Off line the carrier is not the link's business.
  ApplicationLinkState().state = LinkStates::InitializingModem;
  // The carrier is still off here. Only the changed state lets the same wait go on and find its
  // word.
  line.Feed("OK", 10);
  EXPECT_EQ(link.WaitFor(nullptr, "OK", 5), 0);
}

TEST_F(LinkTest, WriteFailureGivesTransmissionErrorOrCancel) {
  RecordingLink link; // no port at all: every write fails
  EXPECT_EQ(link.WaitFor("ATZ\r", "OK", 5), 21);
  EXPECT_EQ(link.WaitForEither("ATZ\r", "OK", "X", 5), 21);
  // A pending cancel outranks the failed write: the same call that gave 21 above now gives 30.
  link.RequestCancel();
  EXPECT_EQ(link.WaitFor("ATZ\r", "OK", 5), 30);
}

// The result is -1 or -2 for the word that completed, which keeps both apart from the positive
// codes such as 33 for a time-out. A null word gives 0.
struct EitherCase {
  const char *name;
  QByteArray input;
  const char *first;
  const char *second;
  int result;
};

class WaitForEitherTable : public LinkTest, public ::testing::WithParamInterface<EitherCase> {};

TEST_P(WaitForEitherTable, FirstToCompleteDecides) {
  const EitherCase &c = GetParam();
  GoOnline();
  line.Feed(c.input, 100);
  RecordingLink link;
  EXPECT_EQ(link.WaitForEither("\r", c.first, c.second, 5), c.result) << c.name;
  // The CR must have gone out exactly once in each case, even where an empty or null word decides
  // the result without input.
  EXPECT_EQ(line.Written(), QByteArray("\r"));
}

// Each word keeps its own place. In "TERBLANK FIELD" the B breaks off TERMINAL= after three
// letters and at the same time starts BLANK FIELD, which then completes. When both complete on one
// character, the first wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitForEitherTable,
    ::testing::Values(EitherCase{"first", "TERMINAL=", "TERMINAL=", "BLANK FIELD", -1},
                      EitherCase{"second", "  BLANK FIELD", "TERMINAL=", "BLANK FIELD", -2},
                      EitherCase{"both at once, first wins", "@", "@", "@", -1},
                      EitherCase{"independent restarts", "TERBLANK FIELD",
                                 "TERMINAL=", "BLANK FIELD", -2},
                      EitherCase{"empty first", "", "", "X", -1},
                      EitherCase{"empty second", "", "X", "", -2},
                      EitherCase{"absent first", "", nullptr, "X", 0},
                      EitherCase{"time-out", "nothing", "A1", "B2", 33}),
    [](const auto &info) { return NameOf(info.param.name); });

TEST_F(LinkTest, ReadModemLineKeepsSeventyNineCharactersAndTheCr) {
  RecordingLink link;
  SetLinkPort(line.MakePort());
  line.Feed(QByteArray(100, 'a') + "\rNEXT", 10);
  QByteArray modemLine;
  EXPECT_EQ(link.ReadModemLine(modemLine, 5), 1);
  // 79 characters in all, the CR included: of the 100 letters 78 are kept and 22 dropped, but
  // reading still goes on to the CR.
  EXPECT_EQ(modemLine, QByteArray(78, 'a') + '\r');
  line.Feed("CONNECT 2400\r\n", 10);
  EXPECT_EQ(link.ReadModemLine(modemLine, 5), 1);
  // NEXT had no CR behind it, so it waited on the line and now opens the next one.
  EXPECT_EQ(modemLine, QByteArray("NEXTCONNECT 2400\r"));
  EXPECT_EQ(link.ReadModemLine(modemLine, 5), 33);
  // On a time-out the buffer holds what came so far, here the LF after the last CR, and nothing of
  // the previous line.
  EXPECT_EQ(modemLine, QByteArray("\n"));
}

// The position counts in the cleaned line, which holds only letters and digits, in upper case, and
// not in the line as received.
struct ContainsCase {
  QByteArray line;
  const char *word;
  int position;
};

class LineContainsTable : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(LineContainsTable, SearchesTheCleanedLine) {
  EXPECT_EQ(CHostLink::LineContains(GetParam().line, GetParam().word), GetParam().position)
      << GetParam().line.constData();
}

// "ATDT 555 BUSY" is searched as "ATDT555BUSY", so BUSY stands at 4 + 3 = 7. After 35 letters BUSY
// ends exactly at the 39th character and is found; after 36 its Y is cut off.
INSTANTIATE_TEST_SUITE_P(Cases, LineContainsTable,
                         ::testing::Values(ContainsCase{"NO CARRIER\r", "NOCARRIER", 0},
                                           ContainsCase{"\r\nno dialtone\r", "NODIALTONE", 0},
                                           ContainsCase{"ATDT 555 BUSY", "BUSY", 7},
                                           ContainsCase{"CONNECT 2400/REL\r", "CONNECT", 0},
                                           ContainsCase{"BUS", "BUSY", -1},
                                           ContainsCase{"\r\n", "ERROR", -1},
                                           // Only the first 39 letters and digits are searched.
                                           ContainsCase{QByteArray(36, 'x') + "BUSY", "BUSY", -1},
                                           ContainsCase{QByteArray(35, 'x') + "BUSY", "BUSY", 35}),
                         [](const auto &info) {
                           // The index keeps the names unique, since BUSY is the word of several
                           // cases and GoogleTest refuses duplicates.
                           return NameOf(std::to_string(info.index) + "_" + info.param.word);
                         });

TEST_F(LinkTest, ReceiveBytesKeepsEveryByteValue) {
  GoOnline();
  QByteArray all;
  for (int i = 0; i < 256; ++i)
    all.append(static_cast<char>(i));
  line.Feed(all, 10);
  RecordingLink link;
  std::uint8_t buffer[256] = {};
  int got = 0;
  // Unlike WaitFor, which ignores the high bit, this must return all eight bits and treat NUL as
  // an ordinary byte.
  EXPECT_EQ(link.ReceiveBytes(buffer, 256, 5, &got), 0);
  EXPECT_EQ(got, 256);
  EXPECT_EQ(QByteArray(reinterpret_cast<char *>(buffer), 256), all);
  EXPECT_EQ(link.ReceiveBytes(buffer, 1, 3, &got), 33);
  // The count is set anew by a call that times out; it does not keep the 256 from before.
  EXPECT_EQ(got, 0);
}

TEST_F(LinkTest, DelayAndDeadlinesFollowTheClock) {
  const qint64 start = platform::TickMs();
  CHostLink::Delay(8000);
  EXPECT_EQ(platform::TickMs() - start, 8000);
  EXPECT_EQ(clock.DelayedMs(), 8000);
}

} // namespace

namespace {

// Window events run during a wait and during a fixed pause (a Cancel pressed in a pause
// ends the next wait at once).
TEST_F(LinkTest, WaitsAndPausesPumpWindowEvents) {
  GoOnline();
  RecordingLink link;
  QObject window;
  bool ran = false;
  // A queued call runs only when events are processed, so it cannot run here, and ran turns true
  // only if Delay pumps events.
  QMetaObject::invokeMethod(
      &window,
      [&] {
        ran = true;
        link.RequestCancel();
      },
      Qt::QueuedConnection);
  CHostLink::Delay(1000);
  EXPECT_TRUE(ran);
  EXPECT_EQ(link.WaitFor(nullptr, "OK", 60), 30);
  // The bound leaves room for the pause of 1000 ms and lies far below the wait's limit of 60 s.
  EXPECT_LT(platform::TickMs() - 1000000, 5000); // ended at once, not at the deadline
}

} // namespace

namespace {

// Kept outside the test because a Qt message handler is a plain function and cannot capture a
// local list.
QStringList linkMessages;

// Keeps only the link's category, so that messages from elsewhere cannot shift the entries
// compared below.
void KeepLinkMessage(QtMsgType, const QMessageLogContext &context, const QString &text) {
  if (QByteArray(context.category) == "velantra.link")
    linkMessages << text;
}

// QT_LOGGING_RULES=velantra.link.debug=true shows what the trace file would hold on
// standard error, without diagnostic mode and without writing the trace file.
TEST_F(LinkTest, LoggingRulesTraceTheLineWithoutDiagnosticMode) {
  testsupport::SetTestDebugMode(false);
  linkMessages.clear();
  QLoggingCategory::setFilterRules(QStringLiteral("velantra.link.debug=true"));
  const QtMessageHandler previous = qInstallMessageHandler(KeepLinkMessage);
  {
    RecordingLink link;
    EXPECT_FALSE(link.Tracing());
    SetLinkPort(line.MakePort());
    line.Respond("AT\r", "OK\r\n", 50);
    EXPECT_EQ(link.WaitFor("AT\r", "OK", 5), 0);
  }
  // Handler and filter rules hold for the whole process, so both are put back before the checks,
  // and a failing check cannot leave them behind for later tests.
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules(QString());
  // Only the first four messages are compared. The CR shows here as a backslash and an r, while
  // the trace file holds the raw byte.
  EXPECT_EQ(linkMessages.mid(0, 4),
            QStringList({"WRITE-S [AT\\r]", "READ-C [O] [79]", "READ-C [K] [75]", "Found [OK]"}));
  EXPECT_FALSE(QFileInfo::exists(tree.Path(QStringLiteral("DAT/N1/TRACE.TXT"))));
}

} // namespace
