/*
 * Runs the host simulator as a child process and reads its standard output until a line names the
 * endpoint to connect to, which becomes the target. Stop kills the child if it is still running.
 */
#include "tests/support/HostSimChild.h"

#include <QElapsedTimer>

namespace testsupport {

bool HostSimChild::Start(const QStringList &arguments, int timeoutMs) {
  process_.setProgram(QStringLiteral(QRB_HOSTSIM_PATH));
  process_.setArguments(arguments);
  process_.start();
  if (!process_.waitForStarted(10000))
    return false;
  QElapsedTimer timer;
  timer.start();
  QByteArray out;
  while (timer.elapsed() < timeoutMs) {
    const bool more = process_.waitForReadyRead(100);
    out += process_.readAllStandardOutput();
    // Output can arrive in pieces: only whole lines are taken, and an unfinished one waits in out
    // for the next read.
    for (qsizetype nl = out.indexOf('\n'); nl >= 0; nl = out.indexOf('\n')) {
      const QByteArray line = out.left(nl).trimmed();
      out.remove(0, nl + 1);
      if (line.startsWith("RFC2217 ")) {
        target_ = QStringLiteral("rfc2217://") + QString::fromLatin1(line.mid(8));
        // The port is what follows the last colon, so earlier colons do no harm.
        port_ = static_cast<quint16>(line.mid(line.lastIndexOf(':') + 1).toUInt());
        return true;
      }
      if (line.startsWith("PTY ")) {
        target_ = QString::fromLatin1(line.mid(4));
        return true;
      }
    }
    // A simulator that has ended names nothing more.
    if (!more && process_.state() != QProcess::Running)
      return false;
  }
  return false;
}

void HostSimChild::Stop() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

} // namespace testsupport
