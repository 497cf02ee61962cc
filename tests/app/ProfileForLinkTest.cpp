// The link's view of the signed-in user: where its files are, the packet network's
// log-on as the link sees it, and the host's access method merged into LOG.FIL.
#include "app/linkprofile/ProfileForLink.h"
#include "tests/support/TempTree.h"
#include "tests/support/TestUser.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

// Asks one profile object for its answers while the state around it changes. The object is built
// with the fixture, before SetUp signs N1 in, so what it reports has to come from the user, the
// debug flag and the files as they are at the time of each call. The temporary tree holds N1's DAT
// directory, and the helpers in testsupport switch the user, the debug mode and the stored log-on
// between calls.
class ProfileForLinkTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tree_.IsValid());
    ASSERT_TRUE(tree_.MakeDir(QStringLiteral("DAT/N1/TMP")));
    testsupport::SignInTestUser(QStringLiteral("N1"));
    testsupport::SetTestDebugMode(false);
  }
  void TearDown() override { testsupport::SetTestDebugMode(false); }

  testsupport::TempTree tree_;
  app::ProfileForLink profile_;
};

TEST_F(ProfileForLinkTest, FilesOfTheUserAndTheTraceOnlyInDiagnosticMode) {
  EXPECT_EQ(profile_.UserId(), QStringLiteral("N1"));
  EXPECT_EQ(profile_.ReplyFilePath(), QStringLiteral("DAT\\N1\\tmp\\nspmsg"));
  EXPECT_EQ(QFileInfo(profile_.CommSettingsPath()).fileName(), QStringLiteral("LOG.FIL"));
  EXPECT_EQ(QFileInfo(profile_.CommSettingsPath()).absolutePath(),
            QFileInfo(tree_.Path(QStringLiteral("DAT/N1"))).absoluteFilePath());
  EXPECT_TRUE(profile_.TracePath().isEmpty());
  testsupport::SetTestDebugMode(true);
  EXPECT_EQ(QFileInfo(profile_.TracePath()).fileName(), QStringLiteral("TRACE.TXT"));

  // An ID that could leave the DAT tree names no file at all.
  testsupport::SignInTestUser(QStringLiteral("../N1"));
  EXPECT_TRUE(profile_.ReplyFilePath().isEmpty());
  EXPECT_TRUE(profile_.CommSettingsPath().isEmpty());
  // Debug mode is still on here, so the empty trace path comes from the refused ID and not from
  // the mode.
  EXPECT_TRUE(profile_.TracePath().isEmpty());
}

TEST_F(ProfileForLinkTest, NetworkLogOnAsTheLinkSeesIt) {
  using Status = hostlink::NetworkLogOn::Status;
  testsupport::RemoveNetworkLogOn();
  EXPECT_EQ(profile_.LoadNetworkLogOn().status, Status::Missing);

  ASSERT_TRUE(testsupport::SetUpNetworkLogOn(QStringLiteral("U1"), QStringLiteral("P1")));
  const hostlink::NetworkLogOn logOn = profile_.LoadNetworkLogOn();
  EXPECT_EQ(logOn.status, Status::Ok);
  EXPECT_EQ(logOn.user, QStringLiteral("U1"));
  EXPECT_EQ(logOn.password, QStringLiteral("P1"));

  // The same log-on that was just read as Ok stays stored; opening it to others is enough to
  // change the status.
  testsupport::OpenNetworkLogOnToOthers();
  EXPECT_EQ(profile_.LoadNetworkLogOn().status, Status::TooOpen);
}

TEST_F(ProfileForLinkTest, TheHostsAccessMethodBecomesTheFilesFirstChoice) {
  const QByteArray before = "5551212\r\n5553434\r\nS\r\nZORERI\r\n0\r\nATE0V1\r\n2400\r\n1\r\n";
  ASSERT_TRUE(tree_.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"), before));
  profile_.MergeAccessMethod('P');
  QByteArray after = before;
  // The line ends on both sides make the pattern match a whole line that is just S, the third one.
  // Comparing the complete file then shows that the other seven lines kept their bytes.
  after.replace("\r\nS\r\n", "\r\nP\r\n");
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("DAT/N1/LOG.FIL")), after);
}

} // namespace
