// The program itself, killed by SIGABRT while it runs with core files allowed, leaves no
// core file behind (its memory may hold the log-on password).
#include "tests/support/CoreFiles.h"
#include "tests/support/TempTree.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(Crash, TheRunningProgramLeavesNoCore) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.MakeDir("DAT"));
  const QString program = QStringLiteral(QRB_BINARY_DIR "/app/qrb");
  ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
  QProcess qrb;
  qrb.setWorkingDirectory(tree.Path());
  qrb.setProcessChannelMode(QProcess::MergedChannels);
  testsupport::AllowCoreFiles(qrb);
  qrb.start(program, {});
  ASSERT_TRUE(qrb.waitForStarted(10000));
  // Up and running: its window exists once it has read the profile.
  QThread::msleep(1500);
  ASSERT_EQ(qrb.state(), QProcess::Running) << qrb.readAll().toStdString();
  EXPECT_TRUE(testsupport::AbortChild(qrb));
  EXPECT_TRUE(testsupport::CoreFilesIn(tree.Path()).isEmpty());
}

} // namespace
