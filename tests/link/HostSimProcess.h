#pragma once
// qrb-hostsim as a child process for one test: started on a free RFC 2217 port or a
// pseudo-terminal, with its own log, at the tests' time scale; killed when the object goes.
#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

class HostSimProcess {
public:
  ~HostSimProcess() { Stop(); }

  // Starts the simulator; true once it names its address ("RFC2217 a:p" or "PTY path").
  bool Start(const QStringList &arguments, bool pty = false) {
    QStringList args = arguments;
    args << QStringLiteral("--time-scale") << QString::number(platform::TimeScale())
         << QStringLiteral("--log") << LogPath();
    if (pty)
      args << QStringLiteral("--pty");
    process_.setProgram(QStringLiteral(QRB_HOSTSIM_PATH));
    process_.setArguments(args);
    process_.start();
    if (!process_.waitForStarted(5000))
      return false;
    QElapsedTimer timer;
    timer.start();
    QByteArray out;
    while (timer.elapsed() < 10000) {
      process_.waitForReadyRead(100);
      out += process_.readAllStandardOutput();
      const qsizetype nl = out.indexOf('\n');
      if (nl < 0)
        continue;
      const QByteArray line = out.left(nl).trimmed();
      if (line.startsWith("RFC2217 ")) {
        target_ = QStringLiteral("rfc2217://") + QString::fromLatin1(line.mid(8));
        return true;
      }
      if (line.startsWith("PTY ")) {
        target_ = QString::fromLatin1(line.mid(4));
        return true;
      }
      out.remove(0, nl + 1);
    }
    return false;
  }
  void Stop() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  // The system-profile address of the simulator's port.
  QString Target() const { return target_; }
  QString LogPath() const { return dir_.filePath(QStringLiteral("hostsim.log")); }
  QByteArray Log() const {
    QFile file(LogPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Waits (real time) until the log holds text; true when it does.
  bool WaitForLog(const QByteArray &text, int timeoutMs = 5000) const {
    QElapsedTimer timer;
    timer.start();
    while (!Log().contains(text)) {
      if (timer.elapsed() > timeoutMs)
        return false;
      QThread::msleep(20);
    }
    return true;
  }
  QByteArray Stderr() { return process_.readAllStandardError(); }

private:
  QTemporaryDir dir_;
  QProcess process_;
  QString target_;
};
