#include "profile/ProfileStore.h"
#include "profile/ui/CUserIdDlg.h"
#include "profile/ui/UserCreation.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Prepares the demo installation in dir as the demo script does; returns its exit code.
int PrepareDemo(const QString &dir) {
  QProcess script;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QRB_DEMO_DIR"), dir);
  script.setProcessEnvironment(environment);
  script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  script.start(QStringLiteral("bash"), {QStringLiteral(QRB_SOURCE_DIR "/scripts/run-demo.sh"),
                                        QStringLiteral("--prepare-only")});
  if (!script.waitForFinished(30000)) {
    script.kill();
    script.waitForFinished();
    return -1;
  }
  return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
}

// Every demo run starts from a fresh installation whose one user passes the program's own
// rules, so no sign-in is asked and nothing refuses it, even after an earlier run added a
// user. A directory the script did not make is never emptied.
TEST(DemoInstallation, EveryRunStartsWithItsOneValidUser) {
  testsupport::TempTree tree;
  const QString demo = tree.Path("demo");
  ASSERT_EQ(PrepareDemo(demo), 0);
  ASSERT_TRUE(tree.MakeDir("demo/DAT/NCLERK1/TMP")); // added in that run
  ASSERT_TRUE(tree.WriteFile("demo/DAT/NCLERK1/sys.dat", QByteArray(248, '\0')));
  ASSERT_EQ(PrepareDemo(demo), 0);

  ASSERT_TRUE(QDir::setCurrent(demo));
  const QStringList users = profile::UserDirectories();
  ASSERT_EQ(users.size(), 1);
  EXPECT_TRUE(profile::ui::IsAcceptableUserId(users.first())) << users.first().toStdString();
  {
    profile::ui::CUserIdDlg signIn; // start-up's count: no sign-in with one user
    EXPECT_EQ(signIn.UserDirectoryCount(), 1);
    EXPECT_EQ(profile::CurrentUserId(), users.first());
    EXPECT_EQ(profile::ui::ShipperLengthProblem(signIn.ShipperNumberText()), nullptr);
  }
  profile::UserProfile record;
  EXPECT_EQ(record.LoadResult(), profile::ProfileRead::Ok);
  EXPECT_EQ(record.UserId(), users.first());
  profile::CommSettings settings;
  EXPECT_FALSE(settings.TransferMethod().isEmpty());
  profile::SetCurrentUserId(QString());

  ASSERT_TRUE(tree.WriteFile("mine/notes.txt", "keep"));
  EXPECT_NE(PrepareDemo(tree.Path("mine")), 0);
  EXPECT_EQ(tree.ReadFile("mine/notes.txt"), "keep");
}

} // namespace
