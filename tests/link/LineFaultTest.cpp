// Faults of real lines, byte for byte on a scripted line: a host answering a resent request
// twice, a leased line without carrier, a modem's stale result line, a damaged reply body,
// a packet-network log-on that is not set up.
#include "tests/link/LinkFixture.h"

namespace {

class LineFaultTest : public LinkTest {
protected:
  // A modem that answers its reset and initialisation.
  void AnswerModem() {
    line.Respond("ATZ\r", "\r\nOK\r\n", 100);
    line.Respond("ATE0V1\r", "\r\nOK\r\n", 100);
  }
};

// The first request is answered after the 120-second wait, and its resend at once: the
// answer that comes second is the same request's and must not become the next one's.
TEST_F(LineFaultTest, SecondAnswerToAResentRequestIsReadAndDiscarded) {
  GoOnline();
  int requests = 0;
  FrameResponder host(line, [&](const hostlink::frame::Header &, const QByteArray &body) {
    ++requests;
    const bool first = body.contains("FIRST");
    const QByteArray reply = Frame(first ? 1 : 2, 0, first ? "ANSWER A" : "ANSWER B");
    // The original of the first request comes late, after the resend's copy.
    line.Feed(reply, requests == 1 ? 125000 : requests == 2 ? 10 : 10000);
    return QByteArray();
  });
  RecordingLink link;
  int status = -1;
  int length = 0;
  char buffer[16] = {};
  int delivered = 0;
  bool end = false;
  ASSERT_EQ(link.NSPsend("PT22", "FIRST", &status, &length), 0);
  ASSERT_EQ(link.ReadReply(buffer, length, &delivered, &end), 0);
  EXPECT_EQ(QByteArray(buffer, delivered), QByteArray("ANSWER A"));

  ASSERT_EQ(link.NSPsend("PT22", "SECOND", &status, &length), 0);
  ASSERT_EQ(link.ReadReply(buffer, length, &delivered, &end), 0);
  EXPECT_EQ(QByteArray(buffer, delivered), QByteArray("ANSWER B"));
  EXPECT_EQ(requests, 3);
  EXPECT_EQ(line.Pending(), 0);
}

// A repeat that the client asked for by reusing its sequence number (after a reply
// without body) is an answer, not a late copy.
TEST_F(LineFaultTest, RepeatAfterAnEmptyReplyIsStillAnAnswer) {
  GoOnline();
  int requests = 0;
  FrameResponder host(line, [&](const hostlink::frame::Header &, const QByteArray &) {
    ++requests;
    return Frame(1, 0, requests == 1 ? QByteArray() : QByteArray("FULL"));
  });
  RecordingLink link;
  int status = -1;
  int length = -1;
  ASSERT_EQ(link.NSPsend("PT22", "X", &status, &length), 0);
  EXPECT_EQ(length, 0);
  ASSERT_EQ(link.NSPsend("PT22", "X", &status, &length), 0);
  EXPECT_EQ(length, 4);
}

// Access method L with the carrier down: no recursion, the request ends in 40 after its
// four attempts, each from a fresh port.
TEST_F(LineFaultTest, LeasedLineWithoutCarrierEndsInFortyAfterItsAttempts) {
  ASSERT_TRUE(tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"), CommFile("L")));
  AnswerModem();
  line.SetCarrier(false);
  RecordingLink link;
  int status = -1;
  int length = 0;
  EXPECT_EQ(link.NSPsend("PT22", "X", &status, &length), 40);
  EXPECT_EQ(line.Opens(), 4);
  EXPECT_EQ(line.Written().count("CALL\r"), 4);
}

// A result line left from before (a NO CARRIER after a BUSY, or one still waiting from an
// earlier call) is not the answer to the dial that follows.
TEST_F(LineFaultTest, StaleModemLineIsDiscardedBeforeEachDial) {
  struct {
    const char *name;
    QByteArray stale; // waiting before the first dial
    QByteArray first; // the modem's answer to the first dial
    int firstResult;
  } cases[] = {
      {"waiting before the dial", "\r\nNO CARRIER\r\n", "\r\nCONNECT 2400\r\n", 0},
      {"after a busy line", "", "\r\nBUSY\r\n\r\nNO CARRIER\r\n", LinkCode::DialRetry},
  };
  for (const auto &c : cases) {
    ResetLinkState();
    testsupport::ScriptedLine modem;
    SetLinkPort(modem.MakePort());
    modem.Feed(c.stale);
    modem.Respond("ATDT 5553434\r", c.first, 2000);
    modem.Respond("ATDT 5551212\r", "\r\nCONNECT 2400\r\n", 2000);
    RecordingLink link;
    EXPECT_EQ(link.DialNumber("5553434"), c.firstResult) << c.name;
    if (c.firstResult != 0) {
      EXPECT_EQ(link.DialNumber("5551212"), 0) << c.name;
    }
    EXPECT_FALSE(link.Texts().contains(QStringLiteral("No Answer"))) << c.name;
  }
}

// A packet-network log-on that is not set up is found before anything is dialled, and the
// message says where to set it up.
TEST_F(LineFaultTest, MissingNetworkLogOnIsFoundBeforeDialling) {
  testsupport::RemoveNetworkLogOn();
  for (const QByteArray &access : {QByteArray("S"), QByteArray("P")}) {
    ResetLinkState();
    testsupport::ScriptedLine modem;
    SetLinkPort(modem.MakePort());
    ApplicationLinkState().settings.accessMethod = access;
    ApplicationLinkState().settings.primaryPhone = "5551212";
    ApplicationLinkState().settings.secondaryPhone = "5553434";
    // The direct number is busy: the next call would go through the packet network.
    modem.Respond("ATDT 5551212\r", "\r\nBUSY\r\n", 2000);
    RecordingLink link;
    EXPECT_EQ(link.DialAndLogOn(), 31) << access.constData();
    EXPECT_FALSE(modem.Written().contains("ATDT 5553434")) << access.constData();
    const QString text = link.ErrorText(31);
    EXPECT_TRUE(text.contains(QStringLiteral("Communications Settings")) &&
                text.contains(QStringLiteral("Network Log-on")))
        << qPrintable(text);
    // The table's entry keeps to its 80 characters; a call that failed first is named on
    // it, with the fall-back's reason on a line of its own.
    EXPECT_LE(text.section(QLatin1Char('\n'), 0, 0).size(), 80);
  }
}

} // namespace

namespace {

// A port whose device goes away at a given tick: from then on its status is a failure and
// nothing can be read or written, while its carrier still reads as on (as on a device
// without modem lines).
class VanishingPort : public hostlink::CommPort {
public:
  VanishingPort(std::unique_ptr<hostlink::CommPort> inner, qint64 goneAtMs)
      : inner_(std::move(inner)), goneAtMs_(goneAtMs) {}
  int Status() const override { return Gone() ? -1 : inner_->Status(); }
  std::string ErrorText() const override { return Gone() ? "device gone" : inner_->ErrorText(); }
  int SetSpeed(long bps) override { return inner_->SetSpeed(bps); }
  void SetDtr(bool on) override { inner_->SetDtr(on); }
  int WriteChar(std::uint8_t c, int timeoutMs) override {
    return Gone() ? -1 : inner_->WriteChar(c, timeoutMs);
  }
  int WriteBlock(const std::uint8_t *data, std::size_t count, int timeoutMs) override {
    return Gone() ? -1 : inner_->WriteBlock(data, count, timeoutMs);
  }
  int ReadChar() override { return Gone() ? hostlink::kNoInput : inner_->ReadChar(); }
  bool WaitForInput(int timeoutMs) override { return inner_->WaitForInput(timeoutMs) && !Gone(); }
  bool Carrier() override { return inner_->Carrier(); }
  void FlushOutput() override { inner_->FlushOutput(); }
  void DrainInput() override { inner_->DrainInput(); }
  int WriteText(const std::string &text, int ending) override {
    return Gone() ? -1 : inner_->WriteText(text, ending);
  }
  void Close() override { inner_->Close(); }

private:
  bool Gone() const { return platform::TickMs() >= goneAtMs_; }
  std::unique_ptr<hostlink::CommPort> inner_;
  qint64 goneAtMs_;
};

// The device goes away during a wait: the wait ends at once as a lost line, and the request
// tries a fresh port, which cannot be opened any more.
TEST_F(LineFaultTest, DeviceThatGoesAwayEndsTheWaitAtOnce) {
  struct {
    const char *name;
    bool answerDial; // else the device goes while the modem is still dialling
  } cases[] = {{"while dialling", false}, {"while the reply comes", true}};
  for (const auto &c : cases) {
    ResetLinkState();
    ASSERT_TRUE(tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"), CommFile("P")));
    testsupport::ScriptedLine modem;
    modem.Respond("ATZ\r", "\r\nOK\r\n", 100);
    modem.Respond("ATE0V1\r", "\r\nOK\r\n", 100);
    if (c.answerDial) {
      modem.Respond("ATDT 5551212\r", "\r\nCONNECT 2400\r\n", 2000);
      modem.Respond("ATDT 5551212\r", "\r\nPlease log-on: ", 4000);
      modem.Respond("ZORERI\r", "\r\nDOZ READY\r\n", 100);
    }
    FrameResponder host(modem, [](const hostlink::frame::Header &h, const QByteArray &) {
      // The access method is answered; the request's reply stops after its header.
      return h.type == hostlink::frame::kTypeAccessMethod
                 ? Frame(h.sequence, 0, "00P", hostlink::frame::ByteOrder::LowFirst,
                         hostlink::frame::kTypeAccessMethod)
                 : HeaderOnly(h.sequence, 50);
    });
    int opens = 0;
    qint64 goneAt = 0;
    SetPortOpener([&](const QString &, long) -> std::unique_ptr<hostlink::CommPort> {
      if (opens++ > 0)
        return modem.MakePort(-2, "no such device");
      // Gone 40 s after opening: past the log-on, in the middle of the dial's wait.
      goneAt = platform::TickMs() + (c.answerDial ? 40000 : 20000);
      return std::make_unique<VanishingPort>(modem.MakePort(), goneAt);
    });
    RecordingLink link;
    int status = -1;
    int length = 0;
    int r = link.NSPsend("PT22", "X", &status, &length);
    if (c.answerDial) {
      ASSERT_EQ(r, 0) << c.name;
      char buffer[50];
      int delivered = -1;
      bool end = false;
      r = link.ReadReply(buffer, 50, &delivered, &end, true, 120);
      EXPECT_EQ(delivered, 0) << c.name;
    }
    EXPECT_EQ(r, 31) << c.name;
    EXPECT_EQ(link.ErrorText(31), QStringLiteral("Error opening com port: no such device\n"))
        << c.name;
    EXPECT_EQ(opens, 2) << c.name;
    EXPECT_LT(platform::TickMs() - goneAt, 5000) << c.name;
  }
}

} // namespace
