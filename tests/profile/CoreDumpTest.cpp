// A crash after the log-on has been loaded leaves no core with the password in it.
#include "platform/CoreDumps.h"
#include "profile/NetworkCredentials.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char kPassword[] = "S3CR3T";

struct Crash {
  bool cored = false;         // the system says it wrote a core
  bool passwordFound = false; // a file in the crash's directory holds the password
  bool dumpable = true;       // as the child saw itself just before the crash
};

// A child loads the log-on, with or without the guard, and aborts with core files allowed,
// in a directory of its own (core files land in the current directory here).
Crash CrashAfterLogOn(bool guarded) {
  Crash crash;
  QTemporaryDir crashDir;
  int pipeFds[2];
  if (!crashDir.isValid() || ::pipe(pipeFds) != 0)
    return crash;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_CORE, &unlimited);
    if (::chdir(QFile::encodeName(crashDir.path()).constData()) != 0)
      ::_exit(2);
    if (guarded)
      platform::KeepMemoryOutOfCoreDumps();
    const profile::CredentialsResult logOn = profile::LoadNetworkCredentials();
    const char dumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 1 ? '1' : '0';
    if (logOn.credentials.password != QLatin1String(kPassword) ||
        ::write(pipeFds[1], &dumpable, 1) != 1)
      ::_exit(3);
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
  }
  ::close(pipeFds[1]);
  char dumpable = '1';
  const bool told = ::read(pipeFds[0], &dumpable, 1) == 1;
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(told && WIFSIGNALED(status)) << "the child did not get to its crash";
  crash.cored = WIFSIGNALED(status) && WCOREDUMP(status);
  crash.dumpable = dumpable == '1';
  const QByteArray utf16(reinterpret_cast<const char *>(QString::fromLatin1(kPassword).utf16()),
                         2 * qsizetype(sizeof kPassword - 1));
  for (const QString &name : QDir(crashDir.path()).entryList(QDir::Files | QDir::Hidden)) {
    QFile file(crashDir.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
      continue;
    const QByteArray bytes = file.readAll();
    crash.passwordFound |= bytes.contains(kPassword) || bytes.contains(utf16);
  }
  return crash;
}

TEST(CoreDump, NoCoreHoldsThePasswordAfterACrash) {
  testsupport::TempTree tree;
  ASSERT_TRUE(profile::SaveNetworkCredentials({"QRB12345", kPassword}));

  const Crash guarded = CrashAfterLogOn(true);
  EXPECT_FALSE(guarded.dumpable);
  EXPECT_FALSE(guarded.cored);
  EXPECT_FALSE(guarded.passwordFound);

  // Without the guard the same crash leaves the password in a core, where this system
  // writes cores to the current directory; elsewhere (a crash handler) the check above
  // of the guard's mechanism is what stands.
  QFile pattern(QStringLiteral("/proc/sys/kernel/core_pattern"));
  if (pattern.open(QIODevice::ReadOnly) && !pattern.readAll().startsWith('|')) {
    const Crash unguarded = CrashAfterLogOn(false);
    EXPECT_TRUE(unguarded.dumpable);
    if (unguarded.cored) {
      EXPECT_TRUE(unguarded.passwordFound) << "the test would not see a password in a core";
    }
  }
}

} // namespace
