/*
 * Exercises the file functions that accept DOS-style paths on a case-sensitive file system.
 * ResolvePath turns backslashes into separators, maps drive letters and looks up existing names
 * without regard to case; the tests for making, renaming, copying and finding files expect the
 * same lookup. The fixture builds a small mixed-case tree for each test, and relative paths
 * resolve inside it. Exclusive locks and the lookup of installed data files are tested on the same
 * tree, wildcard matching on plain strings alone.
 */
#include "platform/Paths.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::TempTree;

// Dat, NAbc123 and Sys.Dat match no all-upper or all-lower spelling, so a lookup that merely
// changed the case of the whole path would fail these tests.
class PathsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tree.IsValid());
    ASSERT_TRUE(tree.WriteFile("Dat/NAbc123/Sys.Dat", "x"));
    ASSERT_TRUE(tree.MakeDir("Dat/NAbc123/TMP"));
    ASSERT_TRUE(tree.WriteFile("Dat/SERVCODE.TBL", "t"));
  }
  TempTree tree;
};

// Each existing part takes the case found on disk, and parts that don't exist stay as written. For
// .\DAT\nAbC123\tmp\PTSRESP.TXT the dot is dropped, the directories become Dat/NAbc123/TMP, and
// the file name is kept because no such file is there.
TEST_F(PathsTest, ResolvesAgainstAMixedCaseTree) {
  const struct {
    const char *written;
    const char *expected; // relative to the tree
  } cases[] = {
      {"dat\\nabc123\\sys.dat", "Dat/NAbc123/Sys.Dat"},
      {"DAT\\NABC123\\SYS.DAT", "Dat/NAbc123/Sys.Dat"},
      {".\\DAT\\nAbC123\\tmp\\PTSRESP.TXT", "Dat/NAbc123/TMP/PTSRESP.TXT"},
      {"DAT/NABC123/TMP/nspmsg", "Dat/NAbc123/TMP/nspmsg"},
      {"DAT\\NEWUSER\\New.Fil", "Dat/NEWUSER/New.Fil"},         // missing parts keep their case
      {"DAT\\\\NABC123\\..\\servcode.tbl", "Dat/SERVCODE.TBL"}, // doubled separator, ".."
  };
  for (const auto &c : cases)
    EXPECT_EQ(platform::ResolvePath(c.written), tree.Path(c.expected)) << c.written;
  EXPECT_EQ(platform::ResolvePath(""), QString());
}

// The extra file makes Dat and dat exist side by side. The written case picks between them when it
// matches one exactly; DAT matches neither, and the answer is the one that holds servcode.tbl.
TEST_F(PathsTest, AnExactMatchWinsOverAnotherCase) {
  ASSERT_TRUE(tree.WriteFile("dat/other.txt", "o"));
  EXPECT_EQ(platform::ResolvePath("dat\\OTHER.TXT"), tree.Path("dat/other.txt"));
  EXPECT_EQ(platform::ResolvePath("Dat\\servcode.tbl"), tree.Path("Dat/SERVCODE.TBL"));
  EXPECT_EQ(platform::ResolvePath("DAT\\servcode.tbl"), tree.Path("Dat/SERVCODE.TBL"));
}

TEST_F(PathsTest, DriveLettersFollowTheDrivesSection) {
  ASSERT_TRUE(tree.MakeDir("drive-d/Qrb"));
  ASSERT_TRUE(tree.WriteSystemProfile("[drives]\nD=" + tree.Path("drive-d").toUtf8() + "\n"));
  EXPECT_EQ(platform::ResolvePath("d:\\QRB\\dat"), tree.Path("drive-d/Qrb/dat"));
  // No backslash follows the colon, yet the path is still taken from the drive's root, not from a
  // current directory on that drive.
  EXPECT_EQ(platform::ResolvePath("D:qrb"), tree.Path("drive-d/Qrb"));
  EXPECT_EQ(platform::ResolvePath("C:\\"), QDir::homePath());
  EXPECT_EQ(platform::ResolvePath("Q:\\anything"), QString()); // unknown drive
}

TEST_F(PathsTest, NewDirectoriesKeepTheCaseWritten) {
  EXPECT_TRUE(platform::MakeDirectory("DAT\\NNewOne"));
  EXPECT_TRUE(QFileInfo(tree.Path("Dat/NNewOne")).isDir());
  EXPECT_TRUE(platform::MakeDirectory("dat\\nnewone")); // already there, any case
  EXPECT_TRUE(platform::MakeDirectory("DAT\\NNEWONE\\Tmp"));
  EXPECT_TRUE(QFileInfo(tree.Path("Dat/NNewOne/Tmp")).isDir());
  EXPECT_FALSE(platform::MakeDirectory("DAT\\missing\\child")); // parent missing
  EXPECT_FALSE(platform::MakeDirectory("DAT\\SERVCODE.TBL"));   // a file is in the way
}

TEST_F(PathsTest, DeleteRenameAndExistence) {
  EXPECT_TRUE(platform::PathExists("dat\\servcode.tbl"));
  EXPECT_FALSE(platform::DirectoryExists("dat\\servcode.tbl"));
  EXPECT_TRUE(platform::DirectoryExists("DAT\\nabc123"));
  EXPECT_FALSE(platform::DeleteFile("DAT\\NABC123\\TMP")); // never a directory
  EXPECT_TRUE(platform::RenameFile("DAT\\SERVCODE.TBL", "DAT\\SERV.BIN"));
  EXPECT_TRUE(QFileInfo::exists(tree.Path("Dat/SERV.BIN")));
  // A refused rename leaves the source in place, which is why the next step can still delete
  // SERV.BIN.
  EXPECT_FALSE(platform::RenameFile("DAT\\SERV.BIN", "DAT\\NABC123\\SYS.DAT")); // target exists
  EXPECT_TRUE(platform::DeleteFile("dat\\serv.bin"));
  EXPECT_FALSE(platform::PathExists("DAT\\SERV.BIN"));
  EXPECT_FALSE(platform::DeleteFile("DAT\\SERV.BIN"));
  EXPECT_TRUE(platform::RemoveDirectory("DAT\\NABC123\\TMP"));
  EXPECT_TRUE(platform::CopyFile("dat\\nabc123\\sys.dat", "DAT\\COPY.BIN"));
  EXPECT_EQ(tree.ReadFile("Dat/COPY.BIN"), "x");
  // Opening the target for writing first would empty the source here, so the contents are read
  // back.
  EXPECT_TRUE(platform::CopyFile("DAT\\COPY.BIN", "DAT\\COPY.BIN")); // onto itself: unchanged
  EXPECT_EQ(tree.ReadFile("Dat/COPY.BIN"), "x");
  EXPECT_FALSE(platform::CopyFile("DAT\\MISSING", "DAT\\OTHER.BIN"));
  EXPECT_FALSE(platform::CopyFile("DAT\\COPY.BIN", "NOWHERE\\X"));
}

TEST(Wildcards, MatchLikeDos) {
  const struct {
    const char *pattern;
    const char *name;
    bool matches;
  } cases[] = {
      {"n*.", "NABC123", true},
      {"n*.", "nabc", true},
      {"n*.", "NABC.TXT", false},
      {"n*.", "XABC", false},
      {"n*.", "N", true},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*.TXT", "ptsresp.txt", true},
      {"*.TXT", "ptsresp.txt.bak", false},
      {"*.TXT", "TXT", false},
      {"PTS????.TXT", "PTSRESP.TXT", true},
      {"PTS????.TXT", "PTSRES.TXT", false},
      {"*", "anything.at.all", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"*.", "noext", true},
      {"*.", "has.ext", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(platform::MatchesWildcard(c.pattern, c.name), c.matches)
        << c.pattern << " vs " << c.name;
}

TEST_F(PathsTest, FindFilesAppliesPatternAndAttributes) {
  ASSERT_TRUE(tree.WriteFile("Dat/NFILE", "f"));
  ASSERT_TRUE(tree.WriteFile("Dat/.nhidden", "h"));
  ASSERT_TRUE(tree.MakeDir("Dat/nsecond"));
  auto names = [](const QList<platform::DirEntry> &entries) {
    QStringList list;
    for (const auto &e : entries)
      list << e.name + (e.IsDirectory() ? "/" : "");
    return list;
  };
  EXPECT_EQ(names(platform::FindFiles("DAT\\n*.")), QStringList({"NFILE"}));
  // The directory flag adds directories to the plain files rather than selecting only them. In the
  // same way, a name starting with a dot is listed only when the hidden flag is given.
  EXPECT_EQ(names(platform::FindFiles("DAT\\n*.", platform::kDirectory)),
            QStringList({"NAbc123/", "NFILE", "nsecond/"}));
  EXPECT_EQ(names(platform::FindFiles("DAT\\*.TBL")), QStringList({"SERVCODE.TBL"}));
  EXPECT_EQ(names(platform::FindFiles("dat\\.n*", platform::kHidden)), QStringList({".nhidden"}));
  EXPECT_TRUE(platform::FindFiles("dat\\.n*").isEmpty());
  EXPECT_TRUE(platform::FindFiles("NOWHERE\\*.*").isEmpty());
  const auto sizes = platform::FindFiles("dat\\nabc123\\sys.dat");
  ASSERT_EQ(sizes.size(), 1);
  EXPECT_EQ(sizes[0].size, 1);
}

TEST_F(PathsTest, CurrentDirectoryChanges) {
  EXPECT_TRUE(platform::SetCurrentDirectory("dat\\NABC123"));
  EXPECT_EQ(platform::CurrentDirectory(), tree.Path("Dat/NAbc123"));
  EXPECT_EQ(platform::ResolvePath("sys.dat"), tree.Path("Dat/NAbc123/Sys.Dat"));
  EXPECT_FALSE(platform::SetCurrentDirectory("nowhere"));
  EXPECT_EQ(platform::CurrentDirectory(), tree.Path("Dat/NAbc123"));
}

// A lock held by another process is refused, and is free again the moment that process
// dies, without anyone removing a file. Within one process two holders exclude each other.
TEST_F(PathsTest, AnExclusiveLockEndsWithItsProcess) {
  const QString path = tree.Path("Dat/NAbc123/session.lck");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The child holds the lock for as long as it lives. Its one byte is sent only after Acquire has
  // returned, so once the parent's blocking read gets a 'y', the parent's own attempt meets a lock
  // already taken.
  const pid_t child = ::fork();
  if (child == 0) {
    platform::ExclusiveFileLock held;
    const char answer = held.Acquire(path) == platform::ExclusiveFileLock::Result::Held ? 'y' : 'n';
    (void)!::write(ready[1], &answer, 1);
    ::pause(); // until killed
    ::_exit(0);
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  platform::ExclusiveFileLock mine;
  EXPECT_EQ(mine.Acquire(path), platform::ExclusiveFileLock::Result::Busy);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // waitpid has confirmed the child's end, so its lock is gone by now. The same object that was
  // refused can simply try again.
  EXPECT_EQ(mine.Acquire(path), platform::ExclusiveFileLock::Result::Held);
  platform::ExclusiveFileLock second;
  EXPECT_EQ(second.Acquire(path), platform::ExclusiveFileLock::Result::Busy);
  // Moving hands the lock over without freeing it; second succeeds only after moved.Release().
  platform::ExclusiveFileLock moved = std::move(mine);
  EXPECT_TRUE(moved.IsHeld());
  moved.Release();
  EXPECT_EQ(second.Acquire(path), platform::ExclusiveFileLock::Result::Held);

  // A link is never followed, and a missing directory is no lock at all.
  ASSERT_TRUE(QFile::link(tree.Path("elsewhere"), tree.Path("Dat/link.lck")));
  EXPECT_EQ(mine.Acquire(tree.Path("Dat/link.lck")), platform::ExclusiveFileLock::Result::Failed);
  EXPECT_FALSE(QFileInfo::exists(tree.Path("elsewhere")));
  EXPECT_EQ(mine.Acquire(tree.Path("none/x.lck")), platform::ExclusiveFileLock::Result::Failed);
  ::close(ready[0]);
  ::close(ready[1]);
}

} // namespace

namespace {

// The path comes back as written when the system directory has the file, and also when neither
// place has it. Only a file found solely beside the program turns into that file's full path.
TEST_F(PathsTest, DataFilesComeFromTheInstallationElseFromBesideTheProgram) {
  // The test program itself stands for a file installed beside the program.
  const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  const struct {
    QString systemPath;
    QString read;
  } cases[] = {
      {"dat\\servcode.tbl", "dat\\servcode.tbl"},
      {"DAT\\" + program, QCoreApplication::applicationFilePath()},
      {"DAT\\NOWHERE.TBL", "DAT\\NOWHERE.TBL"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(platform::InstalledDataFile(c.systemPath), c.read) << c.systemPath.toStdString();
}

} // namespace
