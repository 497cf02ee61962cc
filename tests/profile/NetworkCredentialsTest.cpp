/*
 * Saves and loads the network log-on with real files in a temporary tree, checking the status a
 * load reports and the permission bits a save leaves behind. Each file test creates its TempTree
 * first, because the log-on path then lies inside that tree. The tests set up a file, link, pipe
 * or mode at that path, call the load or save, and look at the outcome through ModeOf and the
 * tree.
 */
#include "profile/NetworkCredentials.h"
#include "tests/support/PipeWatchdog.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempTree.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using profile::CredentialsStatus;

// Returns the permission bits alone, or 0 when stat fails, so a missing file cannot match 0600 or
// 0700. stat follows links, so for a link this is the target's mode.
mode_t ModeOf(const QString &path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

TEST(NetworkCredentials, SavedPrivatelyAndReadBack) {
  testsupport::TempTree tree;
  EXPECT_EQ(profile::NetworkCredentialsPath(), tree.Path("private/network-logon"));
  EXPECT_EQ(profile::LoadNetworkCredentials().status, CredentialsStatus::Missing);
  QString error;
  ASSERT_TRUE(profile::SaveNetworkCredentials({"QRB12345", "SECR3T"}, &error))
      << error.toStdString();
  // The save made both the file and its directory here, so both modes are its own choice.
  EXPECT_EQ(ModeOf(tree.Path("private/network-logon")), 0600u);
  EXPECT_EQ(ModeOf(tree.Path("private")), 0700u);
  const profile::CredentialsResult result = profile::LoadNetworkCredentials();
  ASSERT_EQ(result.status, CredentialsStatus::Ok);
  EXPECT_EQ(result.credentials.user, "QRB12345");
  EXPECT_EQ(result.credentials.password, "SECR3T");
  EXPECT_TRUE(result.message.isEmpty());
}

TEST(NetworkCredentials, AFileOthersCanReadIsRefused) {
  testsupport::TempTree tree;
  ASSERT_TRUE(profile::SaveNetworkCredentials({"USER1", "PASS1"}));
  const QString path = tree.Path("private/network-logon");
  // Every mode here gives group or others at least one bit. 0602 grants others writing without
  // reading and is refused as well.
  for (mode_t mode : {0644u, 0640u, 0604u, 0660u, 0602u}) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    const profile::CredentialsResult result = profile::LoadNetworkCredentials();
    EXPECT_EQ(result.status, CredentialsStatus::TooOpen) << std::oct << mode;
    // A refused load must hand back no password, and its message must not quote it either.
    EXPECT_TRUE(result.credentials.password.isEmpty());
    EXPECT_TRUE(result.message.contains("chmod 600")) << result.message.toStdString();
    EXPECT_FALSE(result.message.contains("PASS1"));
  }
  // Saving again makes it private.
  ASSERT_TRUE(profile::SaveNetworkCredentials({"USER1", "PASS2"}));
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(profile::LoadNetworkCredentials().credentials.password, "PASS2");
}

TEST(NetworkCredentials, BadContentAndBadValues) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.WriteFile("private/network-logon", "user=ONLYUSER\n"));
  // With the mode at 0600 the permissions give no cause for TooOpen, so the lack of a password
  // line has to be what is reported.
  ASSERT_EQ(::chmod(QFile::encodeName(tree.Path("private/network-logon")).constData(), 0600), 0);
  EXPECT_EQ(profile::LoadNetworkCredentials().status, CredentialsStatus::Malformed);

  // Length and characters are both checked: the six characters of SECR3T are accepted above while
  // the seven of TOOLONG are not. "US,ER" and "PA\rSS" are short enough, so it is the comma and
  // the carriage return that get them refused.
  const struct {
    const char *user;
    const char *password;
  } refused[] = {{"", "PASS"},        {"USER", ""},      {"TOOLONGUSER", "PASS"},
                 {"USER", "TOOLONG"}, {"US,ER", "PASS"}, {"USER", "PA\rSS"}};
  for (const auto &c : refused) {
    QString error;
    EXPECT_FALSE(profile::SaveNetworkCredentials({c.user, c.password}, &error)) << c.user;
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(NetworkCredentials, ALinkIsJudgedByTheFileItNames) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.WriteFile("elsewhere", "user=A\npassword=B\n"));
  ASSERT_TRUE(tree.MakeDir("private"));
  ASSERT_TRUE(QFile::link(tree.Path("elsewhere"), tree.Path("private/network-logon")));
  // chmod follows the link, so this changes the mode of the target.
  ASSERT_EQ(::chmod(QFile::encodeName(tree.Path("elsewhere")).constData(), 0644), 0);
  EXPECT_EQ(profile::LoadNetworkCredentials().status, CredentialsStatus::TooOpen);
  ASSERT_EQ(::chmod(QFile::encodeName(tree.Path("elsewhere")).constData(), 0600), 0);
  EXPECT_EQ(profile::LoadNetworkCredentials().status, CredentialsStatus::Ok);
  // The link itself stays in place; with its target gone, the load reports the same status as for
  // no file at all.
  ASSERT_TRUE(QFile::remove(tree.Path("elsewhere")));
  EXPECT_EQ(profile::LoadNetworkCredentials().status, CredentialsStatus::Missing); // dangling
}

// Saving through a link puts the secret into a new private file at the path; the link's
// target keeps its contents and mode, and a directory that was there keeps its mode.
TEST(NetworkCredentials, ASaveNeverWritesThroughALinkNorChangesAnExistingDirectory) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.WriteFile("shared/notes.txt", "public notes"));
  ASSERT_EQ(::chmod(QFile::encodeName(tree.Path("shared/notes.txt")).constData(), 0644), 0);
  ASSERT_TRUE(tree.MakeDir("private"));
  ASSERT_EQ(::chmod(QFile::encodeName(tree.Path("private")).constData(), 0755), 0);
  ASSERT_TRUE(QFile::link(tree.Path("shared/notes.txt"), tree.Path("private/network-logon")));
  ASSERT_TRUE(profile::SaveNetworkCredentials({"USER1", "PASS1"}));
  EXPECT_EQ(tree.ReadFile("shared/notes.txt"), "public notes");
  EXPECT_EQ(ModeOf(tree.Path("shared/notes.txt")), 0644u);
  // Needed beside the mode check below, since ModeOf would follow a link and could not tell it
  // from a real file.
  EXPECT_FALSE(QFileInfo(tree.Path("private/network-logon")).isSymLink());
  EXPECT_EQ(ModeOf(tree.Path("private/network-logon")), 0600u);
  EXPECT_EQ(ModeOf(tree.Path("private")), 0755u);
  EXPECT_EQ(profile::LoadNetworkCredentials().credentials.password, "PASS1");

  // Directories the save makes are private.
  qputenv("QRB_NETWORK_LOGON", QFile::encodeName(tree.Path("new/deeper/network-logon")));
  // Neither level of new/deeper exists yet, so the save has to create both, and each must come out
  // as 0700.
  ASSERT_TRUE(profile::SaveNetworkCredentials({"USER1", "PASS1"}));
  EXPECT_EQ(ModeOf(tree.Path("new")), 0700u);
  EXPECT_EQ(ModeOf(tree.Path("new/deeper")), 0700u);
}

TEST(NetworkCredentials, MaskSecret) {
  EXPECT_EQ(profile::MaskSecret("SECR3T"), "******");
  EXPECT_EQ(profile::MaskSecret(""), "");
}

// A pipe in the file's place is refused at once: the start never waits for a writer.
TEST(NetworkCredentials, APipeInItsPlaceIsRefusedWithoutWaiting) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.MakeDir("private"));
  const QByteArray fifo = QFile::encodeName(tree.Path("private/network-logon"));
  // The mode is 0600, so the refusal must come from the kind of file and not from its permissions.
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  // A blocking open of a pipe for reading waits until someone opens it for writing, so the
  // watchdog has to be in place before the load.
  testsupport::PipeWatchdog watchdog(tree.Path("private/network-logon"), 5);
  EXPECT_EQ(profile::LoadNetworkCredentials().status, CredentialsStatus::Unreadable);
  EXPECT_FALSE(watchdog.Stop());
}

} // namespace
