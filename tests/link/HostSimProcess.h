#pragma once
// qrb-hostsim as a child process for one test: started on a free RFC 2217 port or a
// pseudo-terminal, with its own log, at the tests' time scale; killed when the object goes.
#include "platform/Clock.h"
#include "tests/support/HostSimChild.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

class HostSimProcess {
public:
  // Starts the simulator; true once it names its address ("RFC2217 a:p" or "PTY path").
  bool Start(const QStringList &arguments, bool pty = false) {
    QStringList args = arguments;
    args << QStringLiteral("--time-scale") << QString::number(platform::TimeScale())
         << QStringLiteral("--log") << LogPath();
    if (pty)
      args << QStringLiteral("--pty");
    return child_.Start(args);
  }
  void Stop() { child_.Stop(); }
  // The system-profile address of the simulator's port.
  QString Target() const { return child_.Target(); }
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
  QByteArray Stderr() { return child_.Process().readAllStandardError(); }

private:
  QTemporaryDir dir_;
  testsupport::HostSimChild child_;
};
