// The RFC 2217 port against a real server: ser2net serving a pseudo-terminal.
#include "link/KitPorts.h"
#include "tests/support/PeerPrograms.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Binding to port 0 lets the system pick an unused port. The listener dies on return, so ser2net
// can then bind the number, or, in the refused-connection test, nobody answers on it.
quint16 FreePort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  return server.serverPort();
}

// Each test gets its own pseudo-terminal and its own ser2net. The test plays the modem on master_,
// ser2net opens the slave end by name, and the port under test reaches it over TCP.
class Ser2netLine : public ::testing::Test {
protected:
  void SetUp() override {
    QRB_REQUIRE_PEER("ser2net");
    char name[128] = {};
    ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    // Raw mode, because a terminal's default settings echo input, translate CR and LF and act on
    // control characters, so not every byte value would cross unchanged.
    termios raw{};
    ::tcgetattr(slave_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    port_ = FreePort();
    const QString accepter =
        QStringLiteral("  accepter: telnet(rfc2217),tcp,127.0.0.1,%1").arg(port_);
    // The line starts at 9600, so that the 19200 and 2400 asked for in the speed test can only
    // come from the client.
    const QString connector =
        QStringLiteral("  connector: serialdev,%1,9600n81,local").arg(QString::fromLatin1(name));
    server_.setProcessChannelMode(QProcess::MergedChannels);
    // With -n ser2net stays in the foreground, so the kill in TearDown reaches the server itself.
    // With kickolduser a new connection displaces an old one that is still held.
    server_.start(testsupport::FindPeer(QStringLiteral("ser2net")),
                  {"-n", "-u", "-Y", "connection: &link", "-Y", accepter, "-Y", connector, "-Y",
                   "  options:", "-Y", "    kickolduser: true"});
    ASSERT_TRUE(server_.waitForStarted(5000));
    // Ready once it accepts connections.
    QElapsedTimer waited;
    waited.start();
    bool up = false;
    // A refused connection fails at once, so the pause of 50 ms keeps the loop from spinning. Each
    // probe closes when its round ends.
    while (!up && waited.elapsed() < 5000) {
      QTcpSocket probe;
      probe.connectToHost(QHostAddress::LocalHost, port_);
      up = probe.waitForConnected(200);
      if (!up)
        QThread::msleep(50);
    }
    ASSERT_TRUE(up) << server_.readAll().constData();
    QThread::msleep(100); // let ser2net drop the probe before the real client comes
  }
  // Runs even when SetUp stopped at a failed assertion, hence the checks for a running server and
  // for open descriptors.
  void TearDown() override {
    if (server_.state() != QProcess::NotRunning) {
      server_.kill();
      server_.waitForFinished(3000);
    }
    if (master_ >= 0)
      ::close(master_);
    if (slave_ >= 0)
      ::close(slave_);
  }

  // Returns whatever came by the deadline, so a short result shows up in the caller's comparison.
  // The last read may also bring more than count bytes.
  QByteArray ReadDevice(qsizetype count, int timeoutMs) {
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (out.size() < count && timer.elapsed() < timeoutMs) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0)
        continue;
      char buffer[512];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0)
        out.append(buffer, n);
    }
    return out;
  }

  // Both ends of a pseudo-terminal share one set of terminal settings, so the test's own slave
  // descriptor shows the speed ser2net set through its descriptor.
  speed_t DeviceSpeed() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return ::cfgetospeed(&t);
  }

  int master_ = -1;
  int slave_ = -1;
  quint16 port_ = 0;
  QProcess server_;
};

TEST_F(Ser2netLine, EveryByteValueCrossesBothWays) {
  auto port = hostlink::OpenRfc2217Port(QStringLiteral("127.0.0.1"), port_, 9600);
  ASSERT_EQ(port->Status(), 0) << port->ErrorText();
  QByteArray all;
  // 512 bytes in all. They include 0xFF, which telnet must double on the wire, and the second
  // round puts 0x00 right after a 0xFF.
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 256; ++i)
      all.append(static_cast<char>(i));

  ASSERT_EQ(port->WriteBlock(reinterpret_cast<const std::uint8_t *>(all.constData()),
                             std::size_t(all.size()), 4000),
            0);
  EXPECT_EQ(ReadDevice(all.size(), 5000), all);

  ASSERT_EQ(::write(master_, all.constData(), std::size_t(all.size())), all.size());
  QByteArray back;
  QElapsedTimer timer;
  timer.start();
  while (back.size() < all.size() && timer.elapsed() < 5000) {
    // Only kNoInput means "nothing yet". Another negative code would be appended as a byte and
    // fail the comparison below.
    const int c = port->ReadChar();
    if (c == hostlink::kNoInput)
      port->WaitForInput(5);
    else
      back.append(static_cast<char>(c));
  }
  EXPECT_EQ(back, all);
  port->Close();
}

TEST_F(Ser2netLine, SpeedSetThroughTheOptionReachesTheDevice) {
  QElapsedTimer opening;
  opening.start();
  auto port = hostlink::OpenRfc2217Port(QStringLiteral("127.0.0.1"), port_, 19200);
  EXPECT_LT(opening.elapsed(), 1500); // the server confirmed the speed
  ASSERT_EQ(port->Status(), 0) << port->ErrorText();
  EXPECT_EQ(DeviceSpeed(), speed_t(B19200));
  ASSERT_EQ(port->SetSpeed(2400), 0);
  QElapsedTimer timer;
  timer.start();
  // A result of 0 from SetSpeed is not taken as proof that the device has changed, so the terminal
  // itself is polled for up to 3 s.
  while (DeviceSpeed() != B2400 && timer.elapsed() < 3000) {
    port->WaitForInput(10);
  }
  EXPECT_EQ(DeviceSpeed(), speed_t(B2400));
  port->Close();
}

// Three ways to fail: nobody listening, a target without a port number, and a device that does not
// exist. Each still returns a port object, with a negative Status.
TEST(Rfc2217Port, RefusedConnectionIsAFailedOpenWithAReason) {
  auto port =
      hostlink::OpenPortTarget(QStringLiteral("rfc2217://127.0.0.1:%1").arg(FreePort()), 2400);
  EXPECT_LT(port->Status(), 0);
  EXPECT_FALSE(port->ErrorText().empty());
  EXPECT_LT(hostlink::OpenPortTarget(QStringLiteral("rfc2217://nohost"), 2400)->Status(), 0);
  EXPECT_LT(hostlink::OpenPortTarget(QStringLiteral("/dev/no-such-tty"), 2400)->Status(), 0);
}

} // namespace

namespace {

// ser2net reports a terminal's carrier as off; with the port's ignore-carrier setting the
// modem's own lines tell instead.
TEST_F(Ser2netLine, IgnoreCarrierTakesTheModemsWordOverTheServersReport) {
  const QString target = QStringLiteral("rfc2217://127.0.0.1:%1").arg(port_);
  // Writes the modem's text, if there is some, then reads and drops characters for 500 ms, so that
  // the text and the server's reports have passed through the port before Carrier is asked.
  const auto settle = [](hostlink::CommPort &port, const QByteArray &device, int master) {
    if (!device.isEmpty()) [[maybe_unused]]
      const ssize_t written = ::write(master, device.constData(), std::size_t(device.size()));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 500) {
      while (port.ReadChar() >= 0) {
      }
      port.WaitForInput(20);
    }
  };
  {
    auto plain = hostlink::OpenPortTarget(target, 9600, hostlink::PortSettings{});
    ASSERT_GE(plain->Status(), 0) << plain->ErrorText();
    settle(*plain, "CONNECT 9600\r\n", master_);
    EXPECT_FALSE(plain->Carrier()); // what the server says, whatever the modem said
    plain->Close();
  }
  // Gives ser2net time to let go of the first client before the second one connects.
  QThread::msleep(200);
  hostlink::PortSettings settings;
  settings.ignoreCarrier = true;
  auto port = hostlink::OpenPortTarget(target, 9600, settings);
  ASSERT_GE(port->Status(), 0) << port->ErrorText();
  settle(*port, {}, master_);
  // No modem message has come on this connection yet, so the carrier starts as off. CONNECT then
  // turns it on and NO CARRIER turns it off again.
  EXPECT_FALSE(port->Carrier());
  settle(*port, "\r\nCONNECT 9600\r\n", master_);
  EXPECT_TRUE(port->Carrier());
  settle(*port, "\r\nNO CARRIER\r\n", master_);
  EXPECT_FALSE(port->Carrier());
  port->Close();
}

} // namespace
