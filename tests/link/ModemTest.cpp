// Port opening, modem preparation, dialling, log-on and hang-up on a scripted modem.
#include "tests/link/LinkFixture.h"

namespace {

// Drives the link's modem code against a scripted line that answers set commands after set delays
// and records what was written, when, and how DTR moved. Tests that go through OpenPort let it
// read the settings file written in SetUp and open the port. The others attach the scripted line
// with SetLinkPort and fill ApplicationLinkState() by hand, so dialling, log-on or hang-up runs
// without the steps before it. The link state and port are shared by the whole application, so
// tests that loop over cases reset them before each one. Results are checked as codes, exact
// bytes, status texts and tick differences.
class ModemTest : public LinkTest {
protected:
  void SetUp() override {
    // The base set-up comes first because the settings file is written into its tree.
    LinkTest::SetUp();
    ASSERT_TRUE(tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"), CommFile()));
  }
  // A modem that answers every command line with OK.
  void AnswerOk() {
    // Covers the two commands OpenPort sends, in order. The 100 ms delays are part of the total
    // time checked by the test that uses this.
    line.Respond("ATZ\r", "\r\nOK\r\n", 100);
    line.Respond("ATE0V1\r", "\r\nOK\r\n", 100);
  }
};

TEST_F(ModemTest, OpenPortResetsAndInitialisesTheModem) {
  AnswerOk();
  RecordingLink link;
  const qint64 start = platform::TickMs();
  EXPECT_EQ(link.OpenPort(), 0);
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::InitializingModem);
  EXPECT_EQ(line.Written(), QByteArray("ATZ\rATE0V1\r"));
  // DTR goes down once and comes up once, 8000 ms apart.
  ASSERT_EQ(line.DtrChanges().size(), 2);
  EXPECT_FALSE(line.DtrChanges()[0].second);
  EXPECT_TRUE(line.DtrChanges()[1].second);
  EXPECT_EQ(line.DtrChanges()[1].first - line.DtrChanges()[0].first, 8000);
  EXPECT_EQ(line.Speed(), 2400);
  EXPECT_EQ(ApplicationLinkState().settings.hostName, QByteArray("ZORERI"));
  EXPECT_EQ(ApplicationLinkState().userId16, hostlink::frame::PadUserId16("N1"));
  EXPECT_EQ(ApplicationLinkState().userIdCheck, hostlink::frame::UserIdCheck("N1"));
  EXPECT_EQ(link.Texts(), QStringList({"Initializing Modem", "Opening The Com Port...",
                                       "Resetting...", "Initializing..."}));
  // 8000 + 500 + 500 + 1000 of pauses, two answers of 100 ms.
  EXPECT_GE(platform::TickMs() - start, 10200);

  // On line it does nothing, not even read the settings.
  ApplicationLinkState().state = LinkStates::Online;
  // The settings file is now unusable, so a second read would either fail or lose the host name
  // checked below.
  tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"), "x\r\n");
  EXPECT_EQ(link.OpenPort(), 0);
  EXPECT_EQ(line.Written(), QByteArray("ATZ\rATE0V1\r"));
  EXPECT_EQ(ApplicationLinkState().settings.hostName, QByteArray("ZORERI"));
}

TEST_F(ModemTest, SilentModemSpendsTheTwoResetWaitsThenSaysNoModemAnswered) {
  RecordingLink link;
  const qint64 start = platform::TickMs();
  EXPECT_EQ(link.OpenPort(), LinkCode::NoModemResponse);
  const qint64 spent = platform::TickMs() - start;
  EXPECT_EQ(line.Written(), QByteArray("ATZ\rATZ\r"));
  // Two waits of 125 s plus 8.5 s of fixed pauses make at least 258500 ms. The upper bound allows
  // each wait one second more, 260500 ms in all. ATE0V1 is not sent because neither reset was
  // answered.
  EXPECT_GE(spent, 2 * 125000 + 8500);
  EXPECT_LE(spent, 2 * 126000 + 8500);
  EXPECT_EQ(link.ErrorText(LinkCode::NoModemResponse),
            "No Response From The Modem\nCOM1 (scripted) is open, but no modem answered \"AT\".");
}

TEST_F(ModemTest, CancelDuringTheFirstResetSkipsTheInitialisation) {
  RecordingLink link;
  // The cancel arrives from inside the link's own refresh, on the third one, while OpenPort is
  // still waiting for the answer to ATZ. One ATZ on the line shows that the cancel also stops the
  // second reset try.
  link.onRefresh = [](RecordingLink &l) {
    if (l.refreshes == 3)
      l.RequestCancel();
  };
  EXPECT_EQ(link.OpenPort(), 30);
  EXPECT_EQ(line.Written(), QByteArray("ATZ\r"));
}

// The expected codes are 20 for settings that cannot be used, 6 for a port the system profile does
// not list and 31 for a port that will not open. A missing third line still lets the port open,
// but a third line that is present and empty gives 20.
TEST_F(ModemTest, SettingsAndPortFailures) {
  struct {
    const char *name;
    QByteArray comm; // empty: no file
    QByteArray ports;
    int openStatus;
    int result;
  } cases[] = {
      {"no file", QByteArray(), "[ports]\nCOM1=scripted\n", 0, 20},
      {"one line", "5551212\r\n", "[ports]\nCOM1=scripted\n", 0, 20},
      {"empty third line", "5551212\r\n5553434\r\n\r\nZORERI\r\n", "[ports]\nCOM1=scripted\n", 0,
       20},
      // Opened: only the silence of this line's modem stops it.
      {"two lines are enough to open", "5551212\r\n5553434\r\n", "[ports]\nCOM1=scripted\n", 0,
       LinkCode::NoModemResponse},
      {"port not listed", CommFile(), "[ports]\nCOM2=scripted\n", 0, 6},
      {"open fails", CommFile(), "[ports]\nCOM1=scripted\n", -3, 31},
  };
  for (const auto &c : cases) {
    ResetLinkState();
    tree.WriteSystemProfile(c.ports);
    // Removed first so that the "no file" case does not find settings left by SetUp or an earlier
    // case.
    QFile::remove(tree.Path(QStringLiteral("DAT/N1/LOG.FIL")));
    if (!c.comm.isEmpty())
      tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"), c.comm);
    // These fixture members set how the scripted port opens, so they must be set before OpenPort.
    openStatus = c.openStatus;
    openError = "permission denied";
    RecordingLink link;
    EXPECT_EQ(link.OpenPort(), c.result) << c.name;
    if (c.result == 31) {
      EXPECT_EQ(link.ErrorText(31), QStringLiteral("Error opening com port: permission denied\n"));
      // A port that failed to open is not kept as the link's port.
      EXPECT_EQ(LinkPort(), nullptr);
    }
  }
  // A port that gives no reason still names itself after the colon.
  ResetLinkState();
  tree.WriteSystemProfile("[ports]\nCOM1=scripted\n");
  tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"), CommFile());
  openStatus = -3;
  openError.clear();
  RecordingLink link;
  EXPECT_EQ(link.OpenPort(), 31);
  EXPECT_EQ(link.ErrorText(31), QStringLiteral("Error opening com port: scripted: cannot open\n"));
}

// An empty modem answer stands for two cases, told apart by the result: 33 expects total silence,
// 901 expects lines that decide nothing.
struct DialCase {
  const char *name;
  QByteArray modem;
  int result;
  const char *status;
};

// Each case runs as a test of its own with a fresh fixture, so no link state carries over from one
// dial to the next.
class DialTable : public ModemTest, public ::testing::WithParamInterface<DialCase> {};

TEST_P(DialTable, ModemLineDecides) {
  const DialCase &c = GetParam();
  SetLinkPort(line.MakePort());
  // The answer comes 2 s after the command, so the dial has to wait for it.
  line.Respond("ATDT 5551212\r", c.modem, 2000);
  // Lines that decide nothing, one every 10 s: the dial gives up after its 120 s.
  if (c.modem.isEmpty() && c.result == 901)
    for (int i = 1; i <= 20; ++i)
      line.Feed("RING\r", i * 10000);
  RecordingLink link;
  EXPECT_EQ(link.DialNumber("5551212"), c.result) << c.name;
  EXPECT_EQ(link.Texts().first(), QStringLiteral("DIALING: 5551212"));
  if (c.status) {
    EXPECT_EQ(link.Texts().last(), QString::fromLatin1(c.status)) << c.name;
  }
  // Only a connection moves the state on; every failed dial leaves it at Dialing.
  EXPECT_EQ(ApplicationLinkState().state, c.result == 0 ? LinkStates::Online : LinkStates::Dialing);
}

// The status shows the modem's own line for an upper-case CONNECT but the fixed word "Connected"
// for a lower-case one. The names become part of the test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialTable,
    ::testing::Values(DialCase{"connect_with_speed", "\r\nCONNECT 2400\r\n", 0, "CONNECT 2400"},
                      DialCase{"connect_after_echo", "ATDT 5551212\r\r\nCONNECT\r\n", 0, "CONNECT"},
                      DialCase{"lower_case_connect", "\r\nconnect 9600\r", 0, "Connected"},
                      DialCase{"busy", "\r\nBUSY\r\n", 901, "Busy..."},
                      DialCase{"no_answer", "\r\nNO CARRIER\r\n", 901, "No Answer"},
                      DialCase{"no_dial_tone", "\r\nNO DIALTONE\r\n", 25, "No Dial Tone..."},
                      DialCase{"error", "\r\nERROR\r\n", 27, "Modem Error..."},
                      DialCase{"no_line_at_all", "", 33, nullptr},
                      DialCase{"only_chatter", "", 901, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// Method S dials the secondary number first. 222 is busy, so the second call goes to 111 and the
// method in use becomes P. One frame is then exchanged, and the host's reply "00S0" assigns S for
// later calls.
TEST_F(ModemTest, DialAndLogOnSwitchesNumberAndMethodOnBusy) {
  ASSERT_TRUE(testsupport::SetUpNetworkLogOn(QStringLiteral("U1"), QStringLiteral("P1")));
  SetLinkPort(line.MakePort());
  ApplicationLinkState().settings.accessMethod = "S";
  ApplicationLinkState().settings.primaryPhone = "111";
  ApplicationLinkState().settings.secondaryPhone = "222";
  ApplicationLinkState().settings.hostName = "ZORERI";
  line.Respond("ATDT 222\r", "\r\nBUSY\r\n", 1000);
  line.Respond("ATDT 111\r", "\r\nCONNECT 2400\r\n", 1000);
  line.Respond("ZORERI\r", "\r\nDOZ READY\r\n", 100);
  line.Feed("login-on: ", 20000); // the host's prompt, some time after the call
  FrameResponder host(line, [](const hostlink::frame::Header &h, const QByteArray &) {
    return Frame(h.sequence, 0, "00S0");
  });
  RecordingLink link;
  EXPECT_EQ(link.DialAndLogOn(), 0);
  EXPECT_EQ(ApplicationLinkState().activeAccessMethod, 'P');
  EXPECT_EQ(ApplicationLinkState().dialAttempts, 2);
  EXPECT_EQ(ApplicationLinkState().sendSeq, 2);
  EXPECT_EQ(ApplicationLinkState().recvSeq, 2);
  EXPECT_TRUE(link.VerboseStatus());
  // The host assigned S.
  EXPECT_TRUE(
      tree.ReadFile(QStringLiteral("DAT/N1/LOG.FIL")).startsWith("5551212\r\n5553434\r\nS\r\n"));
  ASSERT_EQ(host.requests.size(), 1);
  hostlink::frame::Header h;
  hostlink::frame::DecodeHeader(
      reinterpret_cast<const std::uint8_t *>(host.requests[0].constData()), h);
  EXPECT_EQ(h.type, hostlink::frame::kTypeAccessMethod);
  EXPECT_EQ(h.dialAttempts, 2);
  // The request carries the method this call really used, not the S that was configured.
  EXPECT_EQ(h.accessMethod, 'P');
  EXPECT_EQ(h.bodyLength, 0);
}

TEST_F(ModemTest, FourUnansweredCallsAndNoFifth) {
  // The network log-on must exist, because without it the calls to the secondary number could not
  // be tried and the sequence would end early.
  ASSERT_TRUE(testsupport::SetUpNetworkLogOn(QStringLiteral("U1"), QStringLiteral("P1")));
  SetLinkPort(line.MakePort());
  ApplicationLinkState().settings.accessMethod = "P";
  ApplicationLinkState().settings.primaryPhone = "111";
  ApplicationLinkState().settings.secondaryPhone = "222";
  // A bare CR matches the end of any command, so both numbers get the same answer.
  line.Respond("\r", "\r\nNO CARRIER\r\n", 1000);
  RecordingLink link;
  EXPECT_EQ(link.DialAndLogOn(), 32);
  EXPECT_EQ(line.Written(), QByteArray("ATDT 111\rATDT 222\rATDT 111\rATDT 222\r"));
}

// The speed picks the opening bytes, and the answer to D1 decides whether the area code is sent:
// an "@" means the network is already at its greeting. The two SET lines have no scripted answer,
// and the log-on still goes on to the C line.
TEST_F(ModemTest, PacketNetworkLogOnFollowsItsSteps) {
  struct {
    const char *name;
    QByteArray speed;
    bool atGreeting;
    QByteArray start;
  } cases[] = {{"area code question", "2400", false, "@D\r"},
               {"at greeting skips the area code", "2400", true, "@D\r"},
               {"two CRs at 1200", "1200", false, "\r\r"}};
  testsupport::SetUpNetworkLogOn(QStringLiteral("QRBDEMO1"), QStringLiteral("VL2026"));
  for (const auto &c : cases) {
    ResetLinkState();
    // A new line for each case, so Written() holds only that case's bytes.
    testsupport::ScriptedLine pad;
    SetLinkPort(pad.MakePort());
    // LogOnS is called directly, so the state a successful dial would have left is set by hand.
    ApplicationLinkState().state = LinkStates::Online;
    ApplicationLinkState().settings.speed = c.speed;
    pad.Respond(c.start + "\r", "TERMINAL=", 100);
    pad.Respond("D1\r",
                c.atGreeting ? "\r\n@" : "YOUR AREA CODE AND LOCAL EXCHANGE (AAA,LLL)=", 100);
    pad.Respond("413,709\r", "\r\n@", 100);
    pad.Respond("C ZORERI,QRBDEMO1,VL2026\r", "\r\nDOZ READY\r\n", 100);
    RecordingLink link;
    EXPECT_EQ(link.LogOnS(), 0) << c.name;
    QByteArray expected = c.start + "\rD1\r";
    if (!c.atGreeting)
      expected += "413,709\r";
    expected += "SET 1:0,2:0,3:0,4:5,6:0,7:0,9:0,12:0,13:0,0:0,57:0,63:0\rSET 19:0,21:0\r"
                "C ZORERI,QRBDEMO1,VL2026\r";
    EXPECT_EQ(pad.Written(), expected) << c.name;
    EXPECT_EQ(link.Texts().last(), QStringLiteral("Logging In To QRB..")) << c.name;
  }
}

TEST_F(ModemTest, LogOnStepsEndOnALostLine) {
  // With the log-on present, LogOnS gets past its credentials check, which would give 31, and the
  // 40 can only come from the lost carrier.
  ASSERT_TRUE(testsupport::SetUpNetworkLogOn(QStringLiteral("U1"), QStringLiteral("P1")));
  SetLinkPort(line.MakePort());
  ApplicationLinkState().state = LinkStates::Online;
  line.SetCarrier(false);
  RecordingLink link;
  EXPECT_EQ(link.LogOnP(), 40);
  EXPECT_EQ(link.LogOnS(), 40);
}

// Method L dials no number: it sends a CR and CALL, then reads for 30 s before the access-method
// request. That request follows on the same line, hence the check on the start of the bytes only.
TEST_F(ModemTest, LocalCallSendsCrThenTheCallRequest) {
  SetLinkPort(line.MakePort());
  ApplicationLinkState().settings.accessMethod = "L";
  FrameResponder host(line, [](const hostlink::frame::Header &h, const QByteArray &) {
    return Frame(h.sequence, 0, "00L0");
  });
  RecordingLink link;
  const qint64 start = platform::TickMs();
  EXPECT_EQ(link.DialAndLogOn(), 0);
  EXPECT_TRUE(line.Written().startsWith("\rCALL\r"));
  EXPECT_GE(platform::TickMs() - start, 30000); // read whatever came for 30 s
  EXPECT_EQ(ApplicationLinkState().activeAccessMethod, 'L');
  EXPECT_TRUE(link.Texts().contains(QStringLiteral("Calling QRB")));
}

TEST_F(ModemTest, UnknownAccessMethodIsACorruptProfile) {
  SetLinkPort(line.MakePort());
  ApplicationLinkState().settings.accessMethod = "Q";
  // Any command would be answered with CONNECT, so the 20 comes from the method letter and not
  // from a failed call.
  line.Respond("\r", "\r\nCONNECT\r\n", 100);
  RecordingLink link;
  EXPECT_EQ(link.DialAndLogOn(), 20);
}

// Writes as (tick relative to the first, bytes).
QList<QPair<qint64, QByteArray>> Timeline(const testsupport::ScriptedLine &line) {
  QList<QPair<qint64, QByteArray>> out;
  // An empty list has no first element, so the base is 0 and the result is empty.
  const qint64 first = line.Writes().isEmpty() ? 0 : line.Writes().first().tickMs;
  for (const auto &w : line.Writes())
    out.append({w.tickMs - first, w.bytes});
  return out;
}

// The order is DTR down for 8 s, 1 s of quiet, the escape, ATH, ATZ, then closing the port. Each
// "+" is a write of its own, which makes five writes in all.
TEST_F(ModemTest, HangUpSendsTheEscapeThenHangsUpAndResets) {
  GoOnline();
  line.Respond("+++", "\r\nOK\r\n", 1000, 1);
  line.Respond("ATH\r", "\r\nOK\r\n", 100);
  line.Respond("ATZ\r", "\r\nOK\r\n", 100);
  RecordingLink link;
  // A cancel left pending must not cut the hang-up short, and it must not reach the next request
  // either, so HangUp clears it.
  link.RequestCancel();
  link.HangUp();
  EXPECT_FALSE(link.CancelRequested());
  EXPECT_EQ(line.Written(), QByteArray("+++ATH\rATZ\r"));
  const auto t = Timeline(line);
  ASSERT_EQ(t.size(), 5);
  EXPECT_EQ(t[1].first - t[0].first, 500);
  EXPECT_EQ(t[2].first - t[1].first, 500);
  ASSERT_GE(line.DtrChanges().size(), 2);
  EXPECT_EQ(line.DtrChanges()[1].first - line.DtrChanges()[0].first, 8000);
  // t[0].first is 0, so the sum is the absolute tick of the first "+", compared with the moment
  // DTR came back up.
  EXPECT_EQ(t[0].first + line.Writes().first().tickMs - line.DtrChanges()[1].first, 1000);
  EXPECT_TRUE(line.Closed());
  EXPECT_EQ(LinkPort(), nullptr);
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);
  EXPECT_EQ(link.Texts(),
            QStringList({"Disconnecting...", "Hanging Up...", "Resetting...", "Modem Off-Line"}));
}

TEST_F(ModemTest, HangUpRetriesASilentModemAndNeverFails) {
  GoOnline();
  // The text holds the letters OK inside BOOK, so a plain search of the unread input would take it
  // for the modem's answer and skip the retries counted below.
  line.Feed("THE BOOK OF REPLIES"); // an unread reply is no answer from the modem
  RecordingLink link;
  link.HangUp();
  EXPECT_EQ(line.Written(), QByteArray("+++").repeated(4) + "ATH\rATH\rATZ\rATZ\r");
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);
  // With the port closed there is nothing to do but say so.
  link.statuses.clear();
  link.HangUp();
  EXPECT_EQ(link.Texts(), QStringList({"Modem Off-Line"}));
}

// Nothing is scripted to answer here: the sequence runs on fixed pauses alone. Five passes of
// three "+" give 15 writes, and ATH and ATZ make 17.
TEST_F(ModemTest, ExitHangUpSendsItsFixedSequence) {
  GoOnline();
  CHostLink::ExitHangUp();
  QByteArray expected = QByteArray("+").repeated(15) + "ATH\r\nATZ\r";
  EXPECT_EQ(line.Written(), expected);
  const auto t = Timeline(line);
  ASSERT_EQ(t.size(), 17);
  // d = 500, 400, 300, 200, 100 after each "+", 500 more after each pass.
  const qint64 expectedTicks[] = {0,    500,  1000, 2000, 2400, 2800, 3700, 4000,
                                  4300, 5100, 5300, 5500, 6200, 6300, 6400};
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(t[i].first, expectedTicks[i]) << i;
  EXPECT_EQ(t[15].first, 6500 + 500);
  EXPECT_EQ(t[16].first, 6500 + 500 + 500 + 250);
  EXPECT_FALSE(line.Closed()); // the program ends right after
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Online);

  // Off line nothing is sent; a lost carrier skips the escape and ATH.
  ResetLinkState();
  // A fresh line, because the first one already holds the bytes of the full sequence.
  testsupport::ScriptedLine offline;
  SetLinkPort(offline.MakePort());
  CHostLink::ExitHangUp();
  EXPECT_TRUE(offline.Written().isEmpty());
  ApplicationLinkState().state = LinkStates::Online;
  offline.SetCarrier(false);
  CHostLink::ExitHangUp();
  EXPECT_EQ(offline.Written(), QByteArray("ATZ\r"));
}

} // namespace

namespace {

// Both failures give code 31, so the text is what tells a missing log-on from one whose file
// permissions are too open.
TEST_F(ModemTest, PacketNetworkLogOnWithoutItsCredentialsSaysSo) {
  SetLinkPort(line.MakePort());
  ApplicationLinkState().state = LinkStates::Online;
  testsupport::RemoveNetworkLogOn();
  RecordingLink link;
  EXPECT_EQ(link.LogOnS(), 31);
  EXPECT_EQ(link.ErrorText(31),
            QStringLiteral(
                "Packet network log-on not set up: see Communications Settings, Network Log-on"));
  EXPECT_TRUE(line.Written().isEmpty()); // nothing sent on a log-on that cannot succeed

  ASSERT_TRUE(testsupport::SetUpNetworkLogOn(QStringLiteral("U1"), QStringLiteral("P1")));
  testsupport::OpenNetworkLogOnToOthers();
  EXPECT_EQ(link.LogOnS(), 31);
  EXPECT_TRUE(link.ErrorText(31).contains(QStringLiteral("chmod 600")));
}

} // namespace
