// The program itself, killed by SIGABRT while it runs with core files allowed, leaves no
// core file behind (its memory may hold the log-on password).
#include "tests/support/TempTree.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

TEST(Crash, TheRunningProgramLeavesNoCore) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.MakeDir("DAT"));
  const QString program = QStringLiteral(QRB_BINARY_DIR "/app/qrb");
  ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
  QProcess qrb;
  qrb.setWorkingDirectory(tree.Path());
  qrb.setProcessChannelMode(QProcess::MergedChannels);
  qrb.setChildProcessModifier([] {
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_CORE, &unlimited);
  });
  qrb.start(program, {});
  ASSERT_TRUE(qrb.waitForStarted(10000));
  // Up and running: its window exists once it has read the profile.
  QThread::msleep(1500);
  ASSERT_EQ(qrb.state(), QProcess::Running) << qrb.readAll().toStdString();
  ::kill(static_cast<pid_t>(qrb.processId()), SIGABRT);
  ASSERT_TRUE(qrb.waitForFinished(10000));
  EXPECT_EQ(qrb.exitStatus(), QProcess::CrashExit);
  EXPECT_TRUE(QDir(tree.Path()).entryList({QStringLiteral("core*")}, QDir::Files).isEmpty());
}

} // namespace
