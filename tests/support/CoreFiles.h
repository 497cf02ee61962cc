#pragma once
// Core files in the tests of programs that must not leave one: the child may write cores of
// any size, and is aborted the way a crash ends it.
#include <QDir>
#include <QProcess>
#include <QString>

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

// The child that process starts next may write core files of any size.
inline void AllowCoreFiles(QProcess &process) {
  process.setChildProcessModifier([] {
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_CORE, &unlimited);
  });
}

// Aborts the running child with SIGABRT and waits for it; true when it ended by the signal.
inline bool AbortChild(QProcess &process) {
  ::kill(static_cast<pid_t>(process.processId()), SIGABRT);
  return process.waitForFinished(10000) && process.exitStatus() == QProcess::CrashExit;
}

// The core files in directory (this system writes them to the current directory).
inline QStringList CoreFilesIn(const QString &directory) {
  return QDir(directory).entryList({QStringLiteral("core*")}, QDir::Files);
}

} // namespace testsupport
