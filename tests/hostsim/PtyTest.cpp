// The pseudo-terminal transport: the same modem and host on a device path.

#include "tests/hostsim/SimClient.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTemporaryDir>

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

TEST(HostSimPty, ModemAndHostAnswerOnThePseudoTerminal) {
  QTemporaryDir dir;
  const QString link = dir.filePath(QStringLiteral("ttyQRB"));
  QProcess sim;
  const QString scale = qEnvironmentVariable("QRB_TIME_SCALE", QStringLiteral("0.01"));
  sim.start(SimulatorPath(), {"--pty", "--pty-link", link, "--time-scale", scale});
  ASSERT_TRUE(sim.waitForStarted(5000));
  QString path;
  QDeadlineTimer deadline(10000);
  QByteArray out;
  // Output can come in pieces, so the path is taken only once its line is complete. From "PTY
  // /dev/pts/5\n" the start is 0 and the end 14, which leaves the 10 characters after "PTY ".
  while (path.isEmpty() && !deadline.hasExpired()) {
    sim.waitForReadyRead(100);
    out += sim.readAllStandardOutput();
    const qsizetype at = out.indexOf("PTY ");
    const qsizetype end = out.indexOf('\n', at);
    if (at >= 0 && end > at)
      path = QString::fromLocal8Bit(out.mid(at + 4, end - at - 4).trimmed());
  }
  ASSERT_FALSE(path.isEmpty());
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), path);
  {
    // Opened by the link, not the real path, to show that the link works. The block closes the
    // device before the simulator is told to stop.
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
  // A normal exit with code 0 shows that the simulator handles the terminate request and is not
  // killed by it.
  EXPECT_EQ(sim.exitCode(), 0);
  EXPECT_FALSE(QFileInfo::exists(link)); // the link goes with the simulator
}

} // namespace
