#include "platform/TextFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LinkedPath.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempTree.h"
#include "tests/support/UnreadableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(TextFile, SplitLinesStripsOnlyTheLineEndThatIsThere) {
  // A line end closes a line and does not open another, so "a\r\n\r\n" is two lines and not three,
  // and empty text has none. A CR that no LF follows is ordinary text.
  const struct {
    QByteArray text;
    QList<QByteArray> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},   {"a\nb\n", {"a", "b"}},
      {"a\r\nlast", {"a", "last"}}, // a last line without a line end keeps its text
      {"\r\n\r\nx", {"", "", "x"}}, {"", {}},
      {"only", {"only"}},           {"cr\rinside\r\n", {"cr\rinside"}},
      {"a\r\n\r\n", {"a", ""}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(platform::SplitLines(c.text), c.lines) << c.text.toStdString();
  // The second argument caps the number of lines; the rest of the text is dropped, not joined to
  // the last line.
  EXPECT_EQ(platform::SplitLines("1\n2\n3\n4\n", 2), QList<QByteArray>({"1", "2"}));
}

TEST(TextFile, StripLineEnd) {
  EXPECT_EQ(platform::StripLineEnd("x\r\n"), "x");
  EXPECT_EQ(platform::StripLineEnd("x\n"), "x");
  // A lone CR at the end is stripped here, although SplitLines does not break a line at one.
  EXPECT_EQ(platform::StripLineEnd("x\r"), "x");
  EXPECT_EQ(platform::StripLineEnd("x"), "x");
  EXPECT_EQ(platform::StripLineEnd(""), "");
}

TEST(TextFile, JoinCrLfAndReadBack) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.IsValid());
  const QList<QByteArray> lines{"one", "", "three"};
  ASSERT_TRUE(platform::WriteFileAtomically(tree.Path("f.txt"), platform::JoinCrLf(lines)));
  EXPECT_EQ(tree.ReadFile("f.txt"), "one\r\n\r\nthree\r\n");
  EXPECT_EQ(platform::ReadTextLines(tree.Path("f.txt")), lines);
  EXPECT_FALSE(platform::ReadTextLines(tree.Path("missing.txt")).has_value());
  EXPECT_FALSE(platform::ReadTextLines(tree.Path()).has_value()); // a directory
}

TEST(TextFile, AtomicWriteReplacesAndLeavesNoTemporaryFiles) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.WriteFile("d/f.bin", "old"));
  EXPECT_TRUE(platform::WriteFileAtomically(tree.Path("d/f.bin"), "new contents"));
  EXPECT_EQ(tree.ReadFile("d/f.bin"), "new contents");
  // Hidden is needed in the filter because the temporaries' names begin with a dot and would
  // otherwise go unnoticed.
  EXPECT_EQ(QDir(tree.Path("d")).entryList(QDir::Files | QDir::Hidden), QStringList({"f.bin"}));
  EXPECT_FALSE(platform::WriteFileAtomically(tree.Path("nodir/f.bin"), "x"));
  EXPECT_FALSE(platform::WriteFileAtomically(tree.Path("d"), "x")); // a directory
}

// A write that fails part-way (here: the file-size limit, as a full disk would) leaves the
// previous file exactly as it was and no temporary file behind.
TEST(TextFile, InterruptedWriteLeavesThePreviousFileIntact) {
  testsupport::TempTree tree;
  const QByteArray previous(100, 'p');
  ASSERT_TRUE(tree.WriteFile("d/f.bin", previous));
  bool written = true;
  {
    // The limit lies between the two sizes: the old 100 bytes would fit, but the 4096 new ones
    // cannot, so the write must fail after it has begun.
    testsupport::FileSizeLimit limit(150);
    ASSERT_TRUE(limit.IsActive());
    written = platform::WriteFileAtomically(tree.Path("d/f.bin"), QByteArray(4096, 'n'));
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(tree.ReadFile("d/f.bin"), previous);
  EXPECT_EQ(QDir(tree.Path("d")).entryList(QDir::Files | QDir::Hidden), QStringList({"f.bin"}));
}

mode_t ModeOf(const QString &path) {
  // lstat looks at the link itself and not at its target. A failure gives 0, which matches none of
  // the modes expected in these tests, so a missing file fails the comparison.
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

QStringList FilesIn(const QString &dir) {
  // System makes QDir list dangling links and special files as well. QDir sorts by name, ignoring
  // case, by default, so the result can be compared with a fixed list.
  return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// A save through a symbolic link replaces the link with the new file; the file the link
// named, wherever it is, keeps its contents and its mode.
TEST(TextFile, ASaveReplacesALinkAndNeverWritesItsTarget) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.WriteFile("elsewhere/target", "theirs"));
  ASSERT_EQ(::chmod(QFile::encodeName(tree.Path("elsewhere/target")).constData(), 0644), 0);
  ASSERT_TRUE(tree.MakeDir("d"));
  ASSERT_TRUE(QFile::link(tree.Path("elsewhere/target"), tree.Path("d/linked")));
  ASSERT_TRUE(QFile::link(tree.Path("elsewhere/missing"), tree.Path("d/dangling")));
  for (const platform::FileAccess access :
       {platform::FileAccess::Shared, platform::FileAccess::Private}) {
    EXPECT_TRUE(platform::WriteFileAtomically(tree.Path("d/linked"), "ours", access));
    EXPECT_TRUE(platform::WriteFileAtomically(tree.Path("d/dangling"), "ours", access));
    EXPECT_FALSE(QFileInfo(tree.Path("d/linked")).isSymLink());
    EXPECT_FALSE(QFileInfo(tree.Path("d/dangling")).isSymLink());
    EXPECT_EQ(tree.ReadFile("d/linked"), "ours");
    EXPECT_EQ(tree.ReadFile("elsewhere/target"), "theirs");
    EXPECT_EQ(ModeOf(tree.Path("elsewhere/target")), 0644u);
    EXPECT_FALSE(QFileInfo::exists(tree.Path("elsewhere/missing")));
    // The save has turned the link into a plain file, and QFile::link does not overwrite an
    // existing name, so the file is removed and the link made anew for the next access mode.
    ASSERT_TRUE(QFile::remove(tree.Path("d/linked")));
    ASSERT_TRUE(QFile::link(tree.Path("elsewhere/target"), tree.Path("d/linked")));
  }
}

TEST(TextFile, APrivateFileIs0600AndASharedOneKeepsItsMode) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.WriteFile("d/shared", "old"));
  ASSERT_TRUE(tree.WriteFile("d/secret", "old"));
  ASSERT_EQ(::chmod(QFile::encodeName(tree.Path("d/shared")).constData(), 0640), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(tree.Path("d/secret")).constData(), 0644), 0);
  // With the mask cleared, no permission bits are taken away behind the code's back. Under a mask
  // of 077, for example, d/fresh would come out as 0600 even if the save asked for 0666.
  const mode_t previousMask = ::umask(0);
  EXPECT_TRUE(platform::WriteFileAtomically(tree.Path("d/shared"), "new"));
  EXPECT_TRUE(
      platform::WriteFileAtomically(tree.Path("d/secret"), "new", platform::FileAccess::Private));
  EXPECT_TRUE(
      platform::WriteFileAtomically(tree.Path("d/fresh"), "new", platform::FileAccess::Private));
  ::umask(previousMask);
  EXPECT_EQ(ModeOf(tree.Path("d/shared")), 0640u);
  EXPECT_EQ(ModeOf(tree.Path("d/secret")), 0600u);
  EXPECT_EQ(ModeOf(tree.Path("d/fresh")), 0600u);
}

// Runs a save in a child process that the file-size limit kills part-way, as a crash or a
// kill would stop it; returns true when the child died that way.
bool SaveKilledPartWay(const QString &path, const QByteArray &data, platform::FileAccess access) {
  const pid_t child = ::fork();
  if (child == 0) {
    // The default action of this signal ends the process. If the parent ignored it, the child
    // would inherit that, and the write would merely return an error.
    std::signal(SIGXFSZ, SIG_DFL);
    // Soft and hard limit are both 16 bytes, so the data passed in must be longer than that for
    // the child to die. A child that survives leaves through _exit, which skips the exit handlers
    // and buffered output copied from the parent.
    const rlimit limit{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    platform::WriteFileAtomically(path, data, access);
    ::_exit(0);
  }
  int status = 0;
  // The test for a positive pid comes first because waitpid(-1) after a failed fork would wait for
  // some other child.
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
         WTERMSIG(status) == SIGXFSZ;
}

// A save killed part-way leaves its temporary: a private one never readable by others,
// and, like any other left by a save that has gone, removed by the next start's clean-up.
// A temporary whose save is still running stays, and so does everything else.
TEST(TextFile, TemporariesOfInterruptedSavesArePrivateAndRemovedLater) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.WriteFile("d/secret", "password=OLD\n"));
  ASSERT_EQ(::chmod(QFile::encodeName(tree.Path("d/secret")).constData(), 0644), 0);
  ASSERT_TRUE(tree.WriteFile("d/sys.dat", "old"));
  // The data is 13 + 64 = 77 bytes, well beyond the 16 at which the child is killed.
  ASSERT_TRUE(SaveKilledPartWay(tree.Path("d/secret"), "password=NEW\n" + QByteArray(64, 'x'),
                                platform::FileAccess::Private));
  ASSERT_TRUE(SaveKilledPartWay(tree.Path("d/sys.dat"), QByteArray(248, 'n'),
                                platform::FileAccess::Shared));
  EXPECT_EQ(tree.ReadFile("d/secret"), "password=OLD\n");
  EXPECT_EQ(tree.ReadFile("d/sys.dat"), "old");
  QStringList left;
  for (const QString &name : FilesIn(tree.Path("d")))
    if (platform::IsSaveTemporary(name))
      left.append(name);
  ASSERT_EQ(left.size(), 2);
  // d/secret itself was set to 0644, so 0600 on its temporary shows that a private save does not
  // copy the old mode. The shared temporary does have the mode of the file it was to replace.
  for (const QString &name : left)
    EXPECT_EQ(ModeOf(tree.Path("d/" + name)),
              name.startsWith(".secret") ? 0600u : ModeOf(tree.Path("d/sys.dat")));

  // A save in progress elsewhere holds a lock on its temporary.
  ASSERT_TRUE(tree.WriteFile("d/.log.fil.save-inflight", "partial"));
  const int running =
      ::open(QFile::encodeName(tree.Path("d/.log.fil.save-inflight")).constData(), O_WRONLY);
  ASSERT_GE(running, 0);
  // Zero initialisation matters: start and length 0 cover the whole file, and an OFD lock requires
  // l_pid to be 0.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // An OFD lock belongs to the open file description and not to the process. An ordinary fcntl
  // lock would not conflict with a check made by this same process, so the clean-up would not
  // notice it.
  ASSERT_EQ(::fcntl(running, F_OFD_SETLK, &lock), 0);
  // Names that only look similar are not ours.
  for (const char *other : {"d/.log.fil.save-short", "d/log.fil.save-abcdefgh",
                            "d/.log.fil.save-ABCDEFGH", "d/.save-abcdefgh"})
    ASSERT_TRUE(tree.WriteFile(other, "x"));

  // The two removed are those of the killed saves. The in-flight one has a matching name too and
  // is spared only by its lock, which the close below releases. The others differ in the name:
  // five letters after the dash, no leading dot, capitals, or nothing before ".save-".
  EXPECT_EQ(platform::RemoveStaleSaveTemporaries(tree.Path("d")), 2);
  ::close(running);
  EXPECT_EQ(FilesIn(tree.Path("d")),
            (QStringList{".log.fil.save-ABCDEFGH", ".log.fil.save-inflight", ".log.fil.save-short",
                         ".save-abcdefgh", "log.fil.save-abcdefgh", "secret", "sys.dat"}));
  EXPECT_EQ(platform::RemoveStaleSaveTemporaries(tree.Path("d")), 1); // its save has ended
}

TEST(TextFile, CheckedReadTellsAMissingFileFromAnUnreadableOne) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.WriteFile("d/f", "data"));
  EXPECT_EQ(platform::ReadFileChecked(tree.Path("d/f")).status, platform::FileRead::Status::Ok);
  EXPECT_EQ(platform::ReadFileChecked(tree.Path("d/f")).data, "data");
  EXPECT_EQ(platform::ReadFileChecked(tree.Path("d/none")).status,
            platform::FileRead::Status::Missing);
  // A missing parent directory counts as a missing file too, whereas a directory in the file's
  // place is a failure.
  EXPECT_EQ(platform::ReadFileChecked(tree.Path("none/f")).status,
            platform::FileRead::Status::Missing);
  EXPECT_EQ(platform::ReadFileChecked(tree.Path("d")).status, platform::FileRead::Status::Failed);
  EXPECT_EQ(platform::ReadFileChecked(":/no/such/resource").status,
            platform::FileRead::Status::Missing);
  testsupport::UnreadableFile unreadable(tree.Path("d/f"));
  // If the file could still be read, the checks below would say nothing about failed reads, so the
  // test stops here.
  ASSERT_TRUE(unreadable.IsActive());
  const platform::FileRead read = platform::ReadFileChecked(tree.Path("d/f"));
  EXPECT_EQ(read.status, platform::FileRead::Status::Failed);
  EXPECT_FALSE(read.error.isEmpty());
}

TEST(TextFile, AppendCreatesAndExtends) {
  testsupport::TempTree tree;
  EXPECT_TRUE(platform::AppendToFile(tree.Path("log.txt"), "a\r\n"));
  EXPECT_TRUE(platform::AppendToFile(tree.Path("log.txt"), "b\r\n"));
  EXPECT_EQ(tree.ReadFile("log.txt"), "a\r\nb\r\n");
  // Appending creates the file but not the directory it belongs in.
  EXPECT_FALSE(platform::AppendToFile(tree.Path("no/log.txt"), "x"));
}

// Runs a read in a child process; true when it ended within ten seconds with the read
// failed (a read that waits for a writer, or never finds the end, is killed).
bool ReadFailsPromptly(const QString &path) {
  const pid_t child = ::fork();
  if (child == 0) {
    const platform::FileRead read = platform::ReadFileChecked(path, qint64(1) << 30);
    ::_exit(read.status == platform::FileRead::Status::Failed && !read.error.isEmpty() ? 0 : 1);
  }
  int status = 0;
  for (int waited = 0; waited < 100; ++waited) {
    if (::waitpid(child, &status, WNOHANG) == child)
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ::usleep(100 * 1000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return false;
}

// Only regular files are read: a pipe nobody writes to, an endless device or a directory
// fail at once, and a link to a regular file is read like the file.
TEST(TextFile, ReadsOnlyRegularFilesAndNeverWaits) {
  testsupport::TempTree tree;
  ASSERT_EQ(::mkfifo(QFile::encodeName(tree.Path("fifo")).constData(), 0600), 0);
  ASSERT_TRUE(tree.WriteFile("d/f", "data"));
  ASSERT_TRUE(QFile::link(tree.Path("d/f"), tree.Path("linked")));
  for (const QString &path : {tree.Path("fifo"), QStringLiteral("/dev/zero"),
                              QStringLiteral("/dev/urandom"), tree.Path("d")})
    EXPECT_TRUE(ReadFailsPromptly(path)) << path.toStdString();
  EXPECT_EQ(platform::ReadFileChecked(tree.Path("linked")).data, "data");
}

// An append never writes through a link nor into a pipe or device; a regular file grows.
TEST(TextFile, AppendNeverWritesThroughALinkOrIntoAPipe) {
  testsupport::TempTree tree;
  const testsupport::LinkedPath linked(tree, QStringLiteral("d/PTSRESP.TXT"));
  ASSERT_TRUE(linked.IsPlaced());
  QString reason;
  EXPECT_FALSE(platform::AppendToFile(linked.Path(), "reply", &reason));
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_TRUE(linked.TargetUntouched());
  ASSERT_EQ(::mkfifo(QFile::encodeName(tree.Path("fifo")).constData(), 0600), 0);
  EXPECT_FALSE(platform::AppendToFile(tree.Path("fifo"), "reply")); // and does not wait
}

} // namespace
