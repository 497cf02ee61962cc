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
  FrameResponder host(line, [&](const frame::Header &, const QByteArray &body) {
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
  FrameResponder host(line, [&](const frame::Header &, const QByteArray &) {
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
  QFile::remove(profile::NetworkCredentialsPath());
  for (const QByteArray &access : {QByteArray("S"), QByteArray("P")}) {
    ResetLinkState();
    testsupport::ScriptedLine modem;
    SetLinkPort(modem.MakePort());
    LinkState.settings.accessMethod = access;
    LinkState.settings.primaryPhone = "5551212";
    LinkState.settings.secondaryPhone = "5553434";
    // The direct number is busy: the next call would go through the packet network.
    modem.Respond("ATDT 5551212\r", "\r\nBUSY\r\n", 2000);
    RecordingLink link;
    EXPECT_EQ(link.DialAndLogOn(), 31) << access.constData();
    EXPECT_FALSE(modem.Written().contains("ATDT 5553434")) << access.constData();
    const QString text = link.ErrorText(31);
    EXPECT_TRUE(text.contains(QStringLiteral("Communications Settings")) &&
                text.contains(QStringLiteral("Network Log-on")))
        << qPrintable(text);
    EXPECT_LE(text.size(), 80);
  }
}

} // namespace
