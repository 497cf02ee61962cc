// The link against a host and a line that misbehave as real ones do: a host slower than
// the reply time-out, a packet network that echoes the log-on, a line lost in the middle
// of a reply, a damaged reply body.
#include "tests/link/HostSimFixture.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

class FailingLineTest : public HostSimTest {
protected:
  // Sends a tracking request and reads its reply; the send result, the reply in *reply.
  int Track(RecordingLink &link, const QByteArray &number, QByteArray *reply, int *readResult) {
    int status = -1;
    int length = 0;
    const int r = link.NSPsend("PT22", Pt22(number), &status, &length);
    *readResult = r == 0 ? ReadAll(link, length, reply, 4) : r;
    return r;
  }
};

// The host answers the first two requests after the reply time-out. Each request is sent
// again and the host answers both copies: the copy that comes second belongs to a request
// already answered and must never be taken for the answer to the next one.
TEST_F(FailingLineTest, LateAnswerToAnAnsweredRequestIsDiscarded) {
  Start({QStringLiteral("--late-reply"), QStringLiteral("2")}, Comm("P", "ATE0V1", "14400"));
  RecordingLink link;
  struct {
    const char *number;
    const char *status;
  } requests[] = {{kDelivered, "DELIVERED"},
                  {"1Z9X0R5V0318877662", "IN TRANSIT"},
                  {"B2046135788", "PICKED UP"}};
  for (const auto &request : requests) {
    QByteArray reply;
    int read = -1;
    ASSERT_EQ(Track(link, request.number, &reply, &read), 0) << request.number << "\n"
                                                             << sim.Log().right(3000).constData();
    ASSERT_EQ(read, 0) << request.number;
    EXPECT_TRUE(reply.contains(request.status))
        << request.number << ": " << reply.left(300).constData();
  }
  EXPECT_TRUE(sim.Log().contains("late, after"));
}

// The packet network echoes the connect command, password included: neither the echo nor
// the command sent shows the password in the trace, and the trace is its owner's only.
TEST_F(FailingLineTest, EchoedNetworkPasswordNeverReachesTheTrace) {
  Start({QStringLiteral("--network-echo")}, Comm("S"));
  testsupport::SetTestDebugMode(true);
  {
    RecordingLink link;
    QByteArray reply;
    int read = -1;
    ASSERT_EQ(Track(link, kDelivered, &reply, &read), 0) << sim.Log().right(3000).constData();
  }
  const QString tracePath = tree.Path(QStringLiteral("DAT/N1/TRACE.TXT"));
  const QByteArray trace = tree.ReadFile(QStringLiteral("DAT/N1/TRACE.TXT"));
  // What was read, one character per READ-C entry, put back together.
  QByteArray echoed;
  const QRegularExpression readEntry(QStringLiteral("\\r\\nREAD-C \\[(.)\\] \\[(\\d+)\\]"),
                                     QRegularExpression::DotMatchesEverythingOption);
  for (auto it = readEntry.globalMatch(QString::fromLatin1(trace)); it.hasNext();) {
    const auto m = it.next();
    echoed += m.captured(1).toLatin1();
  }
  EXPECT_TRUE(echoed.contains("C ZORERI,QRBDEMO1,******")) << echoed.right(400).constData();
  EXPECT_FALSE(echoed.contains("VL2026"));
  EXPECT_FALSE(trace.contains("VL2026"));
  // Neither the characters nor their codes.
  QByteArray maskedEcho;
  for (int i = 0; i < 6; ++i)
    maskedEcho += "\r\nREAD-C [*] [42]";
  EXPECT_TRUE(trace.contains(maskedEcho));
  EXPECT_EQ(QFileInfo(tracePath).permissions() &
                (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
}

// A 4000-byte reply read from the line while the line goes after 2500 bytes: the wait ends
// at once, the request is asked again on a new call, and only a whole reply is handed out;
// when every call is lost the reply ends in 40 with nothing handed out.
TEST_F(FailingLineTest, LineLostInTheMiddleOfAReplyIsAskedAgainOrEndsInForty) {
  struct {
    const char *name;
    QStringList faults;
    int readResult;
  } cases[] = {
      {"carrier lost once", {"--drop-carrier-after", "2500"}, 0},
      {"line vanishes once", {"--vanish-after", "2500"}, 0},
      {"carrier lost on every call",
       {"--drop-carrier-after", "2500", "--drop-carrier-times", "-1"},
       40},
  };
  for (const auto &c : cases) {
    ResetLinkState();
    sim.Stop();
    HostSimProcess host;
    ASSERT_TRUE(host.Start(
        QStringList{QStringLiteral("--dial"), QStringLiteral("5553434=network"),
                    QStringLiteral("--data"),
                    QStringLiteral(QRB_SOURCE_DIR "/tests/link/data/sized-replies.json")} +
        c.faults));
    ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=" + host.Target().toLatin1() + "\n"));
    ASSERT_TRUE(tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"), Comm("P")));
    RecordingLink link;
    QByteArray reply;
    int read = -1;
    ASSERT_EQ(Track(link, "1ZSIZE000000004000", &reply, &read), 0)
        << c.name << "\n"
        << host.Log().right(2000).constData();
    EXPECT_EQ(read, c.readResult) << c.name << "\n" << host.Log().right(2000).constData();
    if (c.readResult == 0) {
      EXPECT_EQ(reply.size(), 4000) << c.name;
      EXPECT_TRUE(reply.contains("IN TRANSIT - SCAN 34")) << c.name;
    } else {
      EXPECT_TRUE(reply.isEmpty()) << c.name;
    }
  }
}

// A damaged reply body is asked for again, as a damaged header is, up to four requests in all.
TEST_F(FailingLineTest, DamagedReplyBodyIsAskedForAgain) {
  Start({QStringLiteral("--damage-body"), QStringLiteral("2")}, Comm("P"));
  RecordingLink link;
  QByteArray reply;
  int read = -1;
  ASSERT_EQ(Track(link, kDelivered, &reply, &read), 0);
  EXPECT_EQ(read, 0);
  EXPECT_TRUE(reply.contains("DELIVERED")) << reply.left(200).constData();
  EXPECT_EQ(sim.Log().count("frame in: seq"), 1 + 3) << sim.Log().constData();
}

} // namespace
