// Whole inquiries against qrb-hostsim sending at the line's own speed (--pace), over
// RFC 2217 and a pseudo-terminal. The host paces in real time while our own pauses run
// twenty times faster: still long enough for a line's last bytes to arrive, as at real
// speed, and the bytes that trickle in during a pause must never be read as the next
// answer. (A scale of its own, so this is a program of its own.)
#include "tests/link/SimulatorUser.h"
#include "tests/support/HostSimChild.h"

#include <QTemporaryDir>

namespace {

const bool kScaled = [] {
  if (qEnvironmentVariableIsEmpty("QRB_TIME_SCALE"))
    qputenv("QRB_TIME_SCALE", "0.05");
  return true;
}();

QByteArray PacedComm(const QByteArray &access, const QByteArray &speed) {
  return "5551212\r\n5553434\r\n" + access + "\r\nZORERI\r\n0\r\nATE0V1\r\n" + speed + "\r\n1\r\n";
}

class PacedLine : public SimulatorUserTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(kScaled);
    SimulatorUserTest::SetUp();
  }
};

TEST_F(PacedLine, FirstInquiryAtEachSpeedOverEachPort) {
  struct Case {
    const char *speed;
    bool pty;
    const char *access;
  } cases[] = {{"1200", false, "P"}, {"2400", false, "P"}, {"2400", false, "S"},
               {"9600", false, "P"}, {"1200", true, "P"},  {"2400", true, "S"},
               {"9600", true, "P"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << (c.pty ? " pty " : " rfc2217 ") << c.access);
    ResetLinkState();
    QTemporaryDir logDir;
    const QString logPath = logDir.filePath(QStringLiteral("hostsim.log"));
    testsupport::HostSimChild sim;
    QStringList args{QStringLiteral("--pace"),
                     QStringLiteral("--time-scale"),
                     QStringLiteral("1"),
                     QStringLiteral("--dial-delay"),
                     QStringLiteral("50"),
                     QStringLiteral("--dial"),
                     QStringLiteral("5553434=network"),
                     QStringLiteral("--dial"),
                     QStringLiteral("5551212=host"),
                     QStringLiteral("--log"),
                     logPath};
    if (c.pty)
      args << QStringLiteral("--pty");
    ASSERT_TRUE(sim.Start(args));
    const auto log = [&] {
      QFile file(logPath);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=" + sim.Target().toLatin1() + "\n"));
    ASSERT_TRUE(tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"), PacedComm(c.access, c.speed)));
    RecordingLink link;
    int status = -1;
    int length = 0;
    const int r = link.NSPsend("PT22", DeliveredParcelRequest(), &status, &length);
    EXPECT_EQ(r, 0) << log().constData();
    if (r != 0)
      continue;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ApplicationLinkState().dialAttempts, 1);
    // Access-method request and inquiry, each sent once: every answer was taken for what it was.
    EXPECT_EQ(log().count("frame in: seq"), 2) << log().constData();
    // The whole reply, where the line is fast enough to bring it soon.
    if (std::string(c.speed) != "9600")
      continue;
    std::vector<char> buffer(std::size_t(std::max(length, 1)));
    int delivered = 0;
    bool end = false;
    while (!end && delivered < length) {
      int got = 0;
      ASSERT_EQ(link.ReadReply(buffer.data() + delivered, length - delivered, &got, &end), 0);
      delivered += got;
    }
    EXPECT_EQ(delivered, length);
  }
}

} // namespace
