// The pseudo-terminal transport: the same modem and host on a device path.

#include "tests/hostsim/SimClient.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace hostsimtest;

namespace {

// A bare POSIX client on the device path, in place of SimClient. It owns the descriptor and closes
// it when it goes.
class PtyLine {
public:
  explicit PtyLine(const QString &path) {
    // O_NOCTTY keeps the device from becoming the test's controlling terminal.
    fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd_ >= 0) {
      // Raw mode is needed because a terminal's default settings echo input and turn a return into
      // a newline, which would spoil the exact answers. The 9600 set here is the speed CONNECT
      // reports below.
      termios t{};
      ::tcgetattr(fd_, &t);
      ::cfmakeraw(&t);
      ::cfsetspeed(&t, B9600);
      ::tcsetattr(fd_, TCSANOW, &t);
    }
  }
  ~PtyLine() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  bool Open() const { return fd_ >= 0; }
  void Send(const QByteArray &bytes) {
    // The result is dropped on purpose; bytes that did not go out show up as a time-out in the
    // next WaitFor.
    [[maybe_unused]] const auto n = ::write(fd_, bytes.constData(), size_t(bytes.size()));
  }
  // Uses up the input through the match, so successive waits check the order of the answers too.
  bool WaitFor(const QByteArray &text, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
      const qsizetype at = input_.indexOf(text);
      if (at >= 0) {
        input_.remove(0, at + text.size());
        return true;
      }
      pollfd p{fd_, POLLIN, 0};
      // The short poll lets the loop look at its deadline even when nothing arrives.
      if (::poll(&p, 1, 20) > 0) {
        char buffer[4096];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0)
          input_.append(buffer, qsizetype(n));
      }
    }
    return false;
  }

private:
  int fd_ = -1;
  QByteArray input_;
};

// Starts the simulator on a pseudo-terminal with a link to it; the terminal's path.
QString StartPtySimulator(QProcess &sim, const QString &link) {
  const QString scale = qEnvironmentVariable("QRB_TIME_SCALE", QStringLiteral("0.01"));
  sim.start(SimulatorPath(), {"--pty", "--pty-link", link, "--time-scale", scale});
  if (!sim.waitForStarted(5000))
    return {};
  QDeadlineTimer deadline(10000);
  QByteArray out;
  while (!deadline.hasExpired()) {
    sim.waitForReadyRead(100);
    out += sim.readAllStandardOutput();
    const qsizetype at = out.indexOf("PTY ");
    const qsizetype end = out.indexOf('\n', at);
    if (at >= 0 && end > at)
      return QString::fromLocal8Bit(out.mid(at + 4, end - at - 4).trimmed());
  }
  return {};
}

TEST(HostSimPty, ModemAndHostAnswerOnThePseudoTerminal) {
  QTemporaryDir dir;
  const QString link = dir.filePath(QStringLiteral("ttyQRB"));
  QProcess sim;
  const QString path = StartPtySimulator(sim, link);
  ASSERT_FALSE(path.isEmpty());
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), path);
  {
    PtyLine line(link);
    ASSERT_TRUE(line.Open());
    line.Send("ATZ\r");
    EXPECT_TRUE(line.WaitFor("ATZ\r\r\nOK\r\n"));
    line.Send("ATE0V1L0Y1&D2&C1\r");
    EXPECT_TRUE(line.WaitFor("OK\r\n"));
    line.Send("ATDT 18005551212\r");
    EXPECT_TRUE(line.WaitFor("CONNECT 9600\r\n")); // the speed set on the device
    EXPECT_TRUE(line.WaitFor("-on: "));
    line.Send("ZORERI\r");
    EXPECT_TRUE(line.WaitFor("DOZ READY\r\n"));
  }
  sim.terminate();
  ASSERT_TRUE(sim.waitForFinished(5000));
  EXPECT_EQ(sim.exitCode(), 0);
  EXPECT_FALSE(QFileInfo::exists(link)); // the link goes with the simulator
}

// A client that is killed on line closes the device, as a modem sees DTR drop: the
// simulator hangs up, and the next client finds the modem in command mode.
TEST(HostSimPty, ClosingTheDeviceOnLineHangsUp) {
  QTemporaryDir dir;
  const QString link = dir.filePath(QStringLiteral("ttyQRB"));
  QProcess sim;
  ASSERT_FALSE(StartPtySimulator(sim, link).isEmpty());
  {
    PtyLine line(link);
    ASSERT_TRUE(line.Open());
    line.Send("ATZ\r");
    ASSERT_TRUE(line.WaitFor("OK\r\n"));
    line.Send("ATE0V1L0Y1&D2&C1\r"); // the client's own set-up: &D2 hangs up when DTR drops
    ASSERT_TRUE(line.WaitFor("OK\r\n"));
    line.Send("ATDT 18005551212\r");
    ASSERT_TRUE(line.WaitFor("CONNECT 9600\r\n"));
    ASSERT_TRUE(line.WaitFor("-on: "));
  } // the client goes without hanging up
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The next client comes a moment later, as a restarted program does.
    QThread::msleep(300);
    PtyLine line(link);
    ASSERT_TRUE(line.Open());
    // Off line, the modem answers; on line, the host would take the command as a log-on.
    line.Send("AT\r");
    EXPECT_TRUE(line.WaitFor("\r\nOK\r\n", 3000));
    line.Send("ATDT 18005551212\r");
    EXPECT_TRUE(line.WaitFor("CONNECT 9600\r\n"));
    EXPECT_TRUE(line.WaitFor("-on: "));
  }
  sim.terminate();
  ASSERT_TRUE(sim.waitForFinished(5000));
}

} // namespace
