// Whole connections against qrb-hostsim, over RFC 2217 and a pseudo-terminal, time-scaled.
#include "tests/link/HostSimFixture.h"
#include "tests/support/PeerPrograms.h"

#include <QRegularExpression>

namespace {

// The user's file asks for method S, so the secondary number 5553434 is dialled, which Start maps
// to the packet network. This test walks the whole log-on once and checks it from three sides: the
// link's state, the status texts shown, and the trace file.
TEST_F(HostSimTest, PacketNetworkConnectionWithTraceAndMaskedPassword) {
  Start({}, Comm("S"));
  testsupport::SetTestDebugMode(true);
  RecordingLink link;
  int status = -1;
  int length = 0;
  ASSERT_EQ(link.NSPsend("PT22", Pt22(kDelivered), &status, &length), 0) << sim.Log().constData();
  EXPECT_EQ(status, 0);
  ASSERT_GT(length, 100);
  QByteArray reply;
  ASSERT_EQ(ReadAll(link, length, &reply), 0);
  EXPECT_EQ(reply.size(), length);
  EXPECT_TRUE(reply.contains("DELIVERED")) << reply.left(200).constData();
  EXPECT_EQ(hostlink::ApplicationLine().ModemState(), LinkStates::Online);
  // The method in use stays S for this connection although the host has just assigned P. The
  // assignment shows up in the communications file instead, which is compared below.
  EXPECT_EQ(ApplicationLinkState().activeAccessMethod, 'S');
  EXPECT_EQ(ApplicationLinkState().dialAttempts, 1);
  // The host assigned P: the file now names it first.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("DAT/N1/LOG.FIL")), Comm("P"));

  // The list is searched for whole strings, so the dots and the blanks around a text count:
  // "Logging On To The Network." and the form with four dots are two separate entries.
  const QStringList texts = link.Texts();
  for (const char *expected :
       {"Initializing Modem", "Opening The Com Port...", "Resetting...", "Initializing...",
        "DIALING: 5553434", "Logging On To The Network.", "Logging On To The Network....",
        "Logging In To QRB..", "Requesting Access Method", "Receiving Message From QRB",
        "Sending Interactive Request", "Receiving Responses From QRB", " Processing Responses "})
    EXPECT_TRUE(texts.contains(QString::fromLatin1(expected))) << expected;
  EXPECT_TRUE(texts.filter(QRegularExpression(QStringLiteral("^CONNECT"))).size() == 1)
      << qPrintable(texts.join(QLatin1Char('|')));

  // Every trace entry has one of the listed forms, and the key ones come in order.
  const QByteArray trace = tree.ReadFile(QStringLiteral("DAT/N1/TRACE.TXT"));
  // The log-on line is traced with its last field as six asterisks. Checking for the mask alone
  // would miss a password written elsewhere in the trace, so its absence from the whole file is
  // checked too.
  EXPECT_FALSE(trace.contains("VL2026"));
  EXPECT_TRUE(trace.contains("\r\nWRITE-S [C ZORERI,QRBDEMO1,******\r]"));
  // Traced strings contain carriage returns, so the dot has to match line ends as well. The lazy
  // .*? stops at the first closing bracket; a greedy one would swallow the entries that follow.
  const QRegularExpression entry(
      QStringLiteral(
          "\\r\\n(READ-C \\[.\\] \\[\\d+\\]|WRITE-C \\[.\\] \\[\\d+\\]|WRITE-S \\[.*?\\]|"
          "TimeOut Waiting For \\[.*?\\](\\[.*?\\])?|Found \\[.*?\\]|Init Complete|"
          "About To Send The Dial|In NSPsend|About To Send The Request)"),
      QRegularExpression::DotMatchesEverythingOption);
  // Latin-1 turns each byte into one character, so any byte in the trace survives and the offset
  // in a failure message is also the byte offset in the file.
  const QString text = QString::fromLatin1(trace);
  qsizetype at = 0;
  QStringList order;
  while (at < text.size()) {
    // The match must begin exactly where the last entry ended. Without the anchor the search would
    // step over unknown text to the next good entry, and a malformed one would go unnoticed.
    const auto m = entry.match(text, at, QRegularExpression::NormalMatch,
                               QRegularExpression::AnchorAtOffsetMatchOption);
    // This has to be fatal: a failed match has no captured end to go on from, so the loop could
    // not move forward.
    ASSERT_TRUE(m.hasMatch()) << "bad entry at " << at << ": "
                              << qPrintable(text.mid(at, 60).toHtmlEscaped());
    const QString tag = m.captured(1);
    // READ-C entries hold one character each and depend on how the answers arrive. They are
    // checked for form above but left out of the order.
    if (!tag.startsWith(QLatin1String("READ-C")))
      order << tag;
    at = m.capturedEnd();
  }
  const QStringList key = {QStringLiteral("In NSPsend"),
                           QStringLiteral("WRITE-S [ATZ\r]"),
                           QStringLiteral("Found [OK]"),
                           QStringLiteral("Init Complete"),
                           QStringLiteral("About To Send The Request"),
                           QStringLiteral("About To Send The Dial"),
                           QStringLiteral("WRITE-S [ATDT 5553434\r]"),
                           QStringLiteral("WRITE-S [@D\r]"),
                           QStringLiteral("Found [TERMINAL=]"),
                           QStringLiteral("WRITE-S [D1\r]"),
                           QStringLiteral("WRITE-S [413,709\r]"),
                           QStringLiteral("WRITE-S [C ZORERI,QRBDEMO1,******\r]"),
                           QStringLiteral("Found [DOZ READY]")};
  // Each search starts just after the last hit, so the keys must come in this order while other
  // entries may lie between them. A key that isn't found leaves the start where it was, so the
  // remaining keys are still checked and reported.
  qsizetype from = 0;
  for (const QString &k : key) {
    const qsizetype found = order.indexOf(k, from);
    EXPECT_GE(found, 0) << qPrintable(k);
    if (found >= 0)
      from = found + 1;
  }
}

// With P in the file the host is called directly, without the network log-on. The last argument of
// Start swaps the RFC 2217 port for a pseudo-terminal.
TEST_F(HostSimTest, DirectConnectionOverAPseudoTerminal) {
  Start({}, Comm("P"), true);
  RecordingLink link;
  int status = -1;
  int length = 0;
  ASSERT_EQ(link.NSPsend("PT22", Pt22(kDelivered), &status, &length), 0) << sim.Log().constData();
  QByteArray reply;
  ASSERT_EQ(ReadAll(link, length, &reply), 0);
  EXPECT_EQ(reply.size(), length);
  EXPECT_EQ(ApplicationLinkState().activeAccessMethod, 'P');
  EXPECT_TRUE(link.Texts().contains(QStringLiteral("Connecting Via Access Method (P)")));
  EXPECT_TRUE(sim.Log().contains("host log-on: accepted"));
}

// Method L must place its call without dialling, so the simulator's log has to show the call
// request and no "dialling" line.
TEST_F(HostSimTest, LeasedLineCallsWithoutDialling) {
  Start({QStringLiteral("--leased-line")}, Comm("L"));
  RecordingLink link;
  int status = -1;
  int length = 0;
  ASSERT_EQ(link.NSPsend("PT22", Pt22(kDelivered), &status, &length), 0) << sim.Log().constData();
  EXPECT_EQ(ApplicationLinkState().activeAccessMethod, 'L');
  EXPECT_FALSE(sim.Log().contains("dialling"));
  EXPECT_TRUE(sim.Log().contains("call request on the leased line"));
}

// The host's answer is kept as it came, here with X at index 2, but the file must stay byte for
// byte as written. In the packet network test the answer P rewrites it.
TEST_F(HostSimTest, AccessMethodAnswerOtherThanPOrSLeavesTheFile) {
  Start({QStringLiteral("--access-method"), QStringLiteral("X")}, Comm("S"));
  RecordingLink link;
  int status = -1;
  int length = 0;
  ASSERT_EQ(link.NSPsend("PT22", Pt22(kDelivered), &status, &length), 0);
  EXPECT_EQ(link.AccessMethodAnswer()[2], 'X');
  EXPECT_EQ(tree.ReadFile(QStringLiteral("DAT/N1/LOG.FIL")), Comm("S"));
  EXPECT_TRUE(link.VerboseStatus());
}

// One simulated fault and the codes it must end in. A non-zero sendResult means no reply is read,
// so readResult is then not looked at and stands at 0 in the table.
struct FaultCase {
  const char *name;
  QStringList args;
  int sendResult;  // from NSPsend
  int readResult;  // from reading the reply, when NSPsend gave 0
  const char *log; // a line the simulator must have logged, or null
};

// Joins the simulator fixture with the table of cases, so each case gets a new user tree and
// simulator from SetUp and the fixture's members.
class HostSimFaults : public HostSimTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(HostSimFaults, EndInTheirCode) {
  const FaultCase &c = GetParam();
  Start(c.args, Comm("S"));
  RecordingLink link;
  int status = -1;
  int length = 0;
  const int r = link.NSPsend("PT22", Pt22(kDelivered), &status, &length);
  EXPECT_EQ(r, c.sendResult) << c.name << "\n" << sim.Log().right(3000).constData();
  // A damaged reply body shows up here and not in NSPsend, which returns 0 once it knows the
  // length. In the body_noise case NSPsend gives 0 and the reading gives 36.
  if (r == 0) {
    QByteArray reply;
    EXPECT_EQ(ReadAll(link, length, &reply), c.readResult) << c.name;
  }
  if (c.log) {
    EXPECT_TRUE(sim.Log().contains(c.log)) << c.name;
  }
  // Sixteen dials are the ceiling for one NSPsend, four attempts of four, so no case may reach a
  // seventeenth call.
  EXPECT_FALSE(sim.Log().contains("(call 17)")) << c.name;
  // Every fatal code ends the connection once shown.
  if (r != 0) {
    // Showing the code is also what takes the connection down: afterwards the state is offline and
    // the port is gone. The false result is expected for every failing code in the table.
    EXPECT_FALSE(link.ShowLinkError(r, nullptr));
    EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);
    EXPECT_EQ(LinkPort(), nullptr);
  }
}

// Faults that pass are paired with faults that stay: three damaged headers are recovered from and
// give 0, while a count of -1 ends in 35. busy_every_time makes 17 calls busy, one more than the
// 16 expected, so a dial too many would also meet a busy line and be logged. The case name becomes
// part of the test name, so it must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostSimFaults,
    ::testing::Values(
        FaultCase{"header_noise", {"--damage-header", "-1"}, 35, 0, nullptr},
        FaultCase{"header_noise_three_times", {"--damage-header", "3"}, 0, 0, nullptr},
        FaultCase{"body_noise", {"--damage-body", "-1"}, 0, 36, nullptr},
        FaultCase{"carrier_loss",
                  {"--drop-carrier-after", "300", "--drop-carrier-times", "-1"},
                  40,
                  0,
                  nullptr},
        FaultCase{"carrier_loss_once", {"--drop-carrier-after", "300"}, 0, 0, nullptr},
        // NSPsend dials again on 32: four attempts of four dials each.
        FaultCase{"busy_every_time", {"--busy-first", "17"}, 32, 0, "(call 16)"},
        FaultCase{"no_dialtone", {"--no-dialtone"}, 25, 0, nullptr},
        FaultCase{"modem_error", {"--dial", "5553434=error"}, 27, 0, nullptr},
        FaultCase{"bad_sequence", {"--wrong-sequence", "-1"}, 39, 0, nullptr},
        FaultCase{"repeated_sequence", {"--repeat-sequence", "-1"}, 0, 0, nullptr},
        FaultCase{"zero_sequence", {"--zero-sequence", "-1"}, 0, 0, nullptr},
        FaultCase{"other_byte_order", {"--other-byte-order"}, 0, 0, nullptr},
        FaultCase{"network_then_busy_secondary", {"--dial", "5553434=busy"}, 0, 0, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// The first dial goes to 5553434 and finds it busy; the second goes to the direct number 5551212
// and gets through. Hence two attempts, and P as the method in use although the file says S.
TEST_F(HostSimTest, BusySecondaryNumberSwitchesToTheDirectLogOn) {
  Start({QStringLiteral("--dial"), QStringLiteral("5553434=busy")}, Comm("S"));
  RecordingLink link;
  int status = -1;
  int length = 0;
  ASSERT_EQ(link.NSPsend("PT22", Pt22(kDelivered), &status, &length), 0);
  EXPECT_EQ(ApplicationLinkState().activeAccessMethod, 'P');
  EXPECT_EQ(ApplicationLinkState().dialAttempts, 2);
  EXPECT_TRUE(link.Texts().contains(QStringLiteral("Busy...")));
  EXPECT_TRUE(link.Texts().contains(QStringLiteral("DIALING: 5551212")));
}

// Ten busy calls are more than the four dials expected, so the count of four comes from the link's
// own limit and not from a line that became free.
TEST_F(HostSimTest, BusyFourTimesMakesNoFifthDial) {
  Start({QStringLiteral("--busy-first"), QStringLiteral("10")}, Comm("S"));
  RecordingLink link;
  int status = -1;
  int length = 0;
  // Each of NSPsend's attempts dials four times; one DialAndLogOn is what is counted.
  ASSERT_EQ(link.OpenPort(), 0);
  // Called directly because NSPsend would repeat the whole round on 32 and blur the count. The
  // port has to be open first, which NSPsend otherwise sees to.
  EXPECT_EQ(link.DialAndLogOn(), 32);
  EXPECT_EQ(sim.Log().count("dialling "), 4) << sim.Log().constData();
  (void)status;
  (void)length;
}

TEST_F(HostSimTest, HostErrorShowsTheHostTextCutToEighty) {
  // The words with their closing blank are 51 characters and the X's add 60, which makes 111. The
  // cut to 80 therefore falls inside the X's and keeps 29 of them.
  const QString text = QStringLiteral("SHIPPER NUMBER NOT ON FILE - CALL CUSTOMER SERVICE ") +
                       QString(60, QLatin1Char('X'));
  Start({QStringLiteral("--host-error"), QStringLiteral("-1"), QStringLiteral("--host-error-text"),
         text},
        Comm("S"));
  RecordingLink link;
  int status = -1;
  int length = 0;
  // The text has to survive from the failed NSPsend until it is shown: ErrorText and the message
  // box must both give the same 80 characters.
  EXPECT_EQ(link.NSPsend("PT22", Pt22(kDelivered), &status, &length), 31);
  EXPECT_EQ(link.ErrorText(31), text.left(80));
  EXPECT_FALSE(link.ShowLinkError(31, nullptr));
  ASSERT_EQ(boxes.Shown().size(), 1);
  EXPECT_EQ(boxes.Shown().first().text, text.left(80));
}

TEST_F(HostSimTest, SilentModemCostsTheResetWaitsThenSaysNoModemAnswered) {
  Start({QStringLiteral("--silent-modem")}, Comm("S"));
  RecordingLink link;
  // The limits below are in the program's scaled time. The lower one is 258,500 ms, which at a
  // scale of 0.01 is about 2.6 seconds on the wall clock.
  const qint64 start = platform::TickMs();
  EXPECT_EQ(link.OpenPort(), LinkCode::NoModemResponse);
  const qint64 opened = platform::TickMs() - start;
  // Two 125-second waits for ATZ after 8.5 s of DTR pauses; no initialisation, no dial.
  EXPECT_GE(opened, 2 * 125000 + 8500);
  EXPECT_LE(opened, 2 * 126000 + 8500 + 60000); // real time: some slack
  EXPECT_FALSE(sim.Log().contains("modem command"));
}

// Each round cancels at a different stage: the modem reset, the dial, the network log-on and the
// wait for the reply. Wherever it strikes, NSPsend must return 30.
TEST_F(HostSimTest, CancelAtAnyWaitEndsInThirty) {
  for (const char *at : {"Resetting...", "DIALING: 5553434", "Logging On To The Network..",
                         "Receiving Responses From QRB"}) {
    // The link state is shared by the whole program, so the line of the previous round must be let
    // go before a new simulator takes its place.
    ResetLinkState();
    sim.Stop();
    // Declared before the link, so it is destroyed after it and the simulator is still there while
    // the link goes.
    HostSimProcess fresh;
    // The delay of 3000 holds the reply back, so that the last stage in the list is a real wait
    // which a cancel can interrupt.
    ASSERT_TRUE(fresh.Start({QStringLiteral("--dial"), QStringLiteral("5553434=network"),
                             QStringLiteral("--reply-delay"), QStringLiteral("3000")}));
    ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=" + fresh.Target().toLatin1() + "\n"));
    ASSERT_TRUE(tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"), Comm("S")));
    RecordingLink link;
    bool armed = false;
    // The hook runs while the link waits and cancels as soon as the latest status is the wanted
    // text. The flag keeps it to one request per round, and shows afterwards that the stage was
    // reached at all.
    link.onRefresh = [&](RecordingLink &l) {
      if (!armed && !l.statuses.isEmpty() && l.statuses.last().second == QLatin1String(at)) {
        armed = true;
        l.RequestCancel();
      }
    };
    int status = -1;
    int length = 0;
    EXPECT_EQ(link.NSPsend("PT22", Pt22(kDelivered), &status, &length), 30) << at;
    EXPECT_TRUE(armed) << at;
    // The request must be used up by the exchange it ended, or it would cancel the next one too.
    EXPECT_FALSE(link.CancelRequested());
  }
}

TEST_F(HostSimTest, CancelWhileACutReplyIsAwaitedEndsTheWait) {
  Start({QStringLiteral("--truncate-reply"), QStringLiteral("100")}, Comm("S"));
  RecordingLink link;
  int status = -1;
  int length = 0;
  ASSERT_EQ(link.NSPsend("PT22", Pt22(kDelivered), &status, &length), 0);
  // The announced length must exceed the 100 bytes that arrive, otherwise the reply would be
  // complete and there would be nothing to wait for.
  ASSERT_GT(length, 100);
  const int before = link.refreshes;
  // Counting from the refreshes already made places the cancel at the fiftieth one inside
  // ReadReply, when the wait is well under way.
  link.onRefresh = [before](RecordingLink &l) {
    if (l.refreshes == before + 50)
      l.RequestCancel();
  };
  std::vector<char> buffer(static_cast<std::size_t>(length));
  // Both start with the opposite of what is expected, so the checks pass only if ReadReply sets
  // them itself.
  int delivered = -1;
  bool end = true;
  EXPECT_EQ(link.ReadReply(buffer.data(), length, &delivered, &end, true, 120), 30);
  EXPECT_EQ(delivered, 0);
  EXPECT_FALSE(end);
}

TEST_F(HostSimTest, HangUpDropsDtrThenHangsUpAndResetsTheModem) {
  Start({}, Comm("S"));
  RecordingLink link;
  QByteArray reply;
  // A fatal failure inside the helper merely returns from the helper. The macro ends the test as
  // well, so the hang-up isn't tried on a link that never came on line.
  ASSERT_NO_FATAL_FAILURE(ReadDelivered(link, &reply));
  link.HangUp();
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);
  EXPECT_EQ(LinkPort(), nullptr);
  EXPECT_EQ(link.statuses.last(), qMakePair(0, QStringLiteral("Modem Off-Line")));
  ASSERT_TRUE(sim.WaitForLog("modem command ATZ", 5000));
  const QByteArray log = sim.Log();
  // Opening the port also switches DTR and resets the modem, so the search starts at the last
  // frame sent. Each later search starts at the hit before it, which checks the order: DTR off,
  // call dropped, DTR on, ATH, ATZ.
  const qsizetype lastRequest = log.lastIndexOf("frame out:");
  const qsizetype dtrOff = log.indexOf("DTR off", lastRequest);
  const qsizetype hungUp = log.indexOf("hang up: DTR dropped", dtrOff);
  const qsizetype dtrOn = log.indexOf("DTR on", dtrOff);
  const qsizetype ath = log.indexOf("modem command ATH", dtrOn);
  const qsizetype atz = log.indexOf("modem command ATZ", ath);
  EXPECT_GT(dtrOff, lastRequest);
  EXPECT_GT(hungUp, dtrOff);
  EXPECT_GT(dtrOn, hungUp);
  EXPECT_GT(ath, dtrOn);
  EXPECT_GT(atz, ath) << log.mid(lastRequest).constData();
}

// With &D0 the modem ignores DTR, so the call survives the drop and must be ended by command. S12
// counts fiftieths of a second: 100 makes 2 s, or 20 ms of real time at a scale of 0.01.
TEST_F(HostSimTest, HangUpWithoutDtrControlUsesTheEscapeSequence) {
  // A guard time of 2 s leaves the escape room on a loaded machine at 0.01 time scale.
  Start({}, Comm("S", "ATE0V1&D0S12=100"));
  RecordingLink link;
  int status = -1;
  int length = 0;
  ASSERT_EQ(link.NSPsend("PT22", Pt22(kDelivered), &status, &length), 0);
  link.HangUp();
  ASSERT_TRUE(sim.WaitForLog("modem command ATZ", 5000));
  const QByteArray log = sim.Log();
  // The escape only brings the modem back to command mode with the call still up. ATH must follow
  // it, and the hang-up must come after ATH.
  const qsizetype escape = log.indexOf("escape sequence: command mode, still connected");
  const qsizetype ath = log.indexOf("modem command ATH", escape);
  EXPECT_GT(escape, 0) << log.mid(log.lastIndexOf("frame out")).constData();
  EXPECT_GT(ath, escape);
  EXPECT_GT(log.indexOf("hang up:", ath), ath);
}

TEST_F(HostSimTest, ExitHangUpOnLineDropsTheCallAndResets) {
  Start({}, Comm("S"));
  RecordingLink link;
  QByteArray reply;
  ASSERT_NO_FATAL_FAILURE(ReadDelivered(link, &reply));
  // Reading exactly the reply length leaves 7, as the inquiry windows do; still on line.
  ASSERT_GE(ApplicationLinkState().state, LinkStates::Online);
  const qsizetype before = sim.Log().size();
  // A static call: it works on the program's shared line and not on this link object.
  CHostLink::ExitHangUp();
  QElapsedTimer waited;
  waited.start();
  // Opening the line sent an ATZ as well, so the wait looks only at what was logged after the
  // hang-up began.
  while (!sim.Log().mid(before).contains("modem command ATZ") && waited.elapsed() < 5000)
    QThread::msleep(20);
  const QByteArray log = sim.Log();
  const qsizetype dtrOff = log.indexOf("DTR off", before);
  EXPECT_GT(dtrOff, 0) << log.mid(before).constData();
  EXPECT_GT(log.indexOf("hang up: DTR dropped", dtrOff), dtrOff);
  EXPECT_GT(log.indexOf("modem command ATZ", dtrOff), dtrOff);
}

} // namespace

namespace {

// Tracking replies of exactly 4000 and 4001 bytes (a data set made for these sizes).
class HostSimSizes : public HostSimTest {
protected:
  // Both sizes come from the same data set, so the tests differ just in the tracking number they
  // ask for. The transfer argument names the protocol to use once a reply is too long for the
  // line.
  void StartSized(const QString &transfer) {
    Start({QStringLiteral("--data"),
           QStringLiteral(QRB_SOURCE_DIR "/tests/link/data/sized-replies.json"),
           QStringLiteral("--transfer"), transfer},
          Comm("S"));
  }
};

TEST_F(HostSimSizes, FourThousandBytesComeFromTheLine) {
  StartSized(QStringLiteral("xmodem"));
  RecordingLink link;
  int status = -1;
  int length = 0;
  ASSERT_EQ(link.NSPsend("PT22", Pt22("1ZSIZE000000004000"), &status, &length), 0);
  ASSERT_EQ(length, 4000);
  QByteArray reply;
  ASSERT_EQ(ReadAll(link, length, &reply), 0);
  EXPECT_EQ(reply.size(), 4000);
  EXPECT_TRUE(reply.contains("IN TRANSIT - SCAN 34"));
  // A file transfer would leave its data in nspmsg. That the file is missing, and that the
  // simulator logged no transfer, shows that 4000 bytes still count as a line reply.
  EXPECT_FALSE(QFile::exists(tree.Path(QStringLiteral("DAT/N1/TMP/nspmsg"))));
  EXPECT_FALSE(sim.Log().contains("sending 4000 bytes by"));
}

// 4001 is the first length that goes by file. The caller sees no difference: the length and
// ReadAll work as they do for a reply from the line.
TEST_F(HostSimSizes, OneByteMoreComesAsAFileTransfer) {
  QRB_REQUIRE_PEER("sx");
  StartSized(QStringLiteral("xmodem"));
  RecordingLink link;
  int status = -1;
  int length = 0;
  ASSERT_EQ(link.NSPsend("PT22", Pt22("1ZSIZE000000004001"), &status, &length), 0)
      << sim.Log().right(3000).constData();
  ASSERT_EQ(length, 4001);
  EXPECT_TRUE(link.Texts().filter(QStringLiteral("XMODEM: Receive Byte Count ->")).size() > 0)
      << qPrintable(link.Texts().join(QLatin1Char('|')));
  QByteArray reply;
  ASSERT_EQ(ReadAll(link, length, &reply), 0);
  EXPECT_EQ(reply.size(), 4001);
  EXPECT_TRUE(reply.contains("IN TRANSIT - SCAN 29"));
  // The file can be longer than the reply because XMODEM sends whole blocks: 4001 bytes need 32
  // blocks of 128, which is 4096. The comparison is therefore cut to the reply's length.
  EXPECT_EQ(reply, tree.ReadFile(QStringLiteral("DAT/N1/TMP/nspmsg")).left(4001));
}

} // namespace

namespace {

// Losing the carrier after 2500 bytes falls inside a reply of 4001, so the loss is reported as a
// failed transfer, 34, and not as the 40 of a reply sent over the line. The partial file must not
// stay behind.
TEST_F(HostSimSizes, FailedFileTransferIsThirtyFour) {
  QRB_REQUIRE_PEER("sx");
  // Every connection drops in the middle of the transfer.
  Start({QStringLiteral("--data"),
         QStringLiteral(QRB_SOURCE_DIR "/tests/link/data/sized-replies.json"),
         QStringLiteral("--drop-carrier-after"), QStringLiteral("2500"),
         QStringLiteral("--drop-carrier-times"), QStringLiteral("-1")},
        Comm("S"));
  RecordingLink link;
  int status = -1;
  int length = 0;
  EXPECT_EQ(link.NSPsend("PT22", Pt22("1ZSIZE000000004001"), &status, &length), 34)
      << sim.Log().right(3000).constData() << qPrintable(link.Texts().join(QLatin1Char('|')));
  EXPECT_FALSE(QFile::exists(tree.Path(QStringLiteral("DAT/N1/TMP/nspmsg"))));
}

} // namespace

namespace {

// On a noisy line every exchange either delivers the reply exactly as a clean line does or
// ends in a line error: damaged bytes are never handed out as a reply.
TEST_F(HostSimTest, NoisyLineNeverDeliversADamagedReply) {
  Start({}, Comm("S"));
  QByteArray clean;
  {
    // The inner block ends the link before the state is reset and its simulator stopped.
    RecordingLink link;
    ASSERT_NO_FATAL_FAILURE(ReadDelivered(link, &clean));
  }
  ResetLinkState();
  sim.Stop();
  int delivered = 0;
  // Fixed seeds keep the noise the same from run to run as far as timing allows, so a failure can
  // be tried again with the seed it names.
  for (const char *seed : {"1", "2", "3", "4"}) {
    ResetLinkState();
    HostSimProcess noisy;
    ASSERT_TRUE(noisy.Start({QStringLiteral("--dial"), QStringLiteral("5553434=network"),
                             QStringLiteral("--noise"), QStringLiteral("0.0003"),
                             QStringLiteral("--noise-seed"), QString::fromLatin1(seed)}));
    ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=" + noisy.Target().toLatin1() + "\n"));
    ASSERT_TRUE(tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"), Comm("S")));
    RecordingLink link;
    int status = -1;
    int length = 0;
    const int r = link.NSPsend("PT22", Pt22(kDelivered), &status, &length);
    if (r != 0) {
      // Only line faults are accepted. A cancel (30) or a host error (31) would mean that noise
      // had been taken for something else.
      EXPECT_TRUE(r == 32 || r == 33 || r == 35 || r == 36 || r == 39 || r == 40) << r;
      continue;
    }
    QByteArray reply;
    const int read = ReadAll(link, length, &reply);
    if (read == 0) {
      EXPECT_EQ(reply, clean) << "seed " << seed;
      ++delivered;
    } else {
      EXPECT_EQ(read, 36) << "seed " << seed;
    }
  }
  // Recorded but not required: how many of the four exchanges get through is up to the noise, and
  // all four may rightly end in an error.
  RecordProperty("clean_deliveries", delivered);
}

} // namespace

namespace {

// A pseudo-terminal has no DTR line: the hang-up gets through by the escape sequence.
TEST_F(HostSimTest, HangUpOverAPseudoTerminalUsesTheEscape) {
  Start({}, Comm("P", "ATE0V1&D2S12=100"), true);
  RecordingLink link;
  int status = -1;
  int length = 0;
  ASSERT_EQ(link.NSPsend("PT22", Pt22(kDelivered), &status, &length), 0);
  // Marks where the hang-up starts in the log, so the DTR changes and the ATZ of the opening are
  // left out of the checks below.
  const qsizetype before = sim.Log().size();
  link.HangUp();
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);
  QElapsedTimer waited;
  waited.start();
  while (!sim.Log().mid(before).contains("modem command ATZ") && waited.elapsed() < 5000)
    QThread::msleep(20);
  const QByteArray log = sim.Log().mid(before);
  const qsizetype escape = log.indexOf("escape sequence: command mode, still connected");
  const qsizetype ath = log.indexOf("modem command ATH", escape);
  const qsizetype atz = log.indexOf("modem command ATZ", ath);
  // The log was cut at the mark, so a hit at 0 is valid here; -1 alone means the line is missing.
  EXPECT_GE(escape, 0) << log.constData();
  EXPECT_GT(ath, escape);
  EXPECT_GT(atz, ath);
  // Closing the device afterwards drops DTR, as it does on a serial port; the hang-up
  // itself never needed it.
  const qsizetype dtrOff = log.indexOf("DTR off");
  EXPECT_TRUE(dtrOff < 0 || dtrOff > atz) << log.constData();
}

} // namespace

namespace {

// These are the pairs the tests above leave out: they run S and L over RFC 2217 and P over a
// pseudo-terminal. Together they cover each method on both kinds of port.
TEST_F(HostSimTest, EachAccessMethodOverEachPort) {
  struct {
    QByteArray access;
    bool pty;
    QStringList args;
  } cases[] = {{"S", true, {}}, {"P", false, {}}, {"L", true, {QStringLiteral("--leased-line")}}};
  for (const auto &c : cases) {
    ResetLinkState();
    sim.Stop();
    HostSimProcess host;
    ASSERT_TRUE(host.Start(
        QStringList{QStringLiteral("--dial"), QStringLiteral("5553434=network")} + c.args, c.pty));
    ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=" + host.Target().toLatin1() + "\n"));
    ASSERT_TRUE(tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"), Comm(c.access)));
    RecordingLink link;
    int status = -1;
    int length = 0;
    ASSERT_EQ(link.NSPsend("PT22", Pt22(kDelivered), &status, &length), 0)
        << c.access.constData() << (c.pty ? " pty" : " rfc2217");
    QByteArray reply;
    EXPECT_EQ(ReadAll(link, length, &reply), 0);
    EXPECT_EQ(reply.size(), length);
    EXPECT_EQ(ApplicationLinkState().activeAccessMethod, c.access.at(0));
  }
}

} // namespace

namespace {

// On a line without a carrier-detect wire the modem's own answers say whether it is on
// line: hanging up, at once or at exit, goes through the modem unless it already hung up
// on DTR (and said so).
TEST_F(HostSimTest, IgnoredCarrierHangsUpThroughTheModemWhenDtrDoesNotReachIt) {
  const struct {
    const char *name;
    QByteArray init;
    bool atExit;
    const char *evidence; // in the simulator's log once the hang-up is done
    bool escape;          // the escape was needed
  } cases[] = {
      // A guard time of 2 s leaves the escape room on a loaded machine at 0.01 time scale.
      {"DTR ignored, Hang Up", "ATE0V1L0Y1&D0&C1S12=100", false, "hang up: ATH", true},
      // The exit's own short pauses fit no such guard time: the pluses and ATH must go out.
      {"DTR ignored, exit", "ATE0V1L0Y1&D0&C1S12=100", true, "+++AT", true},
      {"DTR hangs up, Hang Up", "ATE0V1L0Y1&D2&C1S12=100", false, "hang up: DTR dropped", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ResetLinkState();
    sim.Stop();
    // The simulator object keeps one log path through its restarts, so the mark separates this
    // round's lines from those of earlier rounds.
    const qsizetype logStart = sim.Log().size();
    Start({}, Comm("P", c.init));
    // Replaces the profile Start has just written, with the same address and the carrier setting
    // added. It has to be in place before the link opens the port.
    ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=" + sim.Target().toLatin1() +
                                        "\nCOM1.ignore-carrier=1\n"));
    RecordingLink link;
    QByteArray reply;
    ASSERT_NO_FATAL_FAILURE(ReadDelivered(link, &reply));
    if (c.atExit)
      CHostLink::ExitHangUp();
    else
      link.HangUp();
    EXPECT_TRUE(sim.WaitForLog(c.evidence, 5000))
        << sim.Log().mid(logStart).right(2000).constData();
    const QByteArray log = sim.Log().mid(logStart);
    // Either sign counts as an escape: the modem accepted it, or, where the pauses were too short
    // for the guard time, the pluses arrived together with the command. When DTR already ended the
    // call, neither may appear.
    EXPECT_EQ(log.contains("escape sequence: command mode") || log.contains("+++AT"), c.escape)
        << log.right(1500).constData();
  }
}

} // namespace
