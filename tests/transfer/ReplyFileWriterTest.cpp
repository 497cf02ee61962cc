/*
 * Drives ReplyFileWriter through open, write and then commit, discard or plain destruction, and
 * looks at what the directory holds afterwards. For an ordinary path, the target appears only
 * after a commit, and nothing else stays beside it. For a FIFO, the bytes must reach a reader that
 * is already open, and the FIFO itself must outlive both endings.
 */
#include "link/transfer/ReplyFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using hostlink::transfer::ReplyFileWriter;

namespace {
const std::uint8_t kData[] = {'R', 'E', 'P', 'L', 'Y'};

bool IsFifo(const std::string &path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}
} // namespace

TEST(ReplyFileWriter, OnlyACommittedTransferLeavesAFileAndNoTemporaryRemains) {
  QTemporaryDir dir;
  const std::string target = (dir.path() + "/nspmsg").toStdString();
  {
    ReplyFileWriter writer(target);
    ASSERT_TRUE(writer.Open());
    ASSERT_TRUE(writer.Write(kData, sizeof kData));
  } // not committed
  EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));

  ReplyFileWriter writer(target);
  ASSERT_TRUE(writer.Open());
  ASSERT_TRUE(writer.Write(kData, sizeof kData));
  ASSERT_TRUE(writer.Commit());
  QFile file(QString::fromStdString(target));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("REPLY"));
  // Hidden files are listed as well, so a leftover temporary would raise the count above the one
  // target.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A device or pipe named as the target (a user's /dev/null) must survive both a
// successful and a failed transfer: it is written in place, never replaced or removed.
TEST(ReplyFileWriter, ADeviceOrPipeTargetIsWrittenInPlaceAndNeverReplaced) {
  QTemporaryDir dir;
  const std::string fifo = (dir.path() + "/pipe").toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A reader must exist before the writer opens the pipe, since opening a FIFO for writing alone
  // blocks or fails without one. O_NONBLOCK lets this open return at once although no writer is
  // there yet.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  {
    ReplyFileWriter writer(fifo);
    ASSERT_TRUE(writer.Open());
    ASSERT_TRUE(writer.Write(kData, sizeof kData));
    ASSERT_TRUE(writer.Commit());
  }
  char got[8] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), static_cast<ssize_t>(sizeof kData));
  EXPECT_TRUE(IsFifo(fifo));

  {
    ReplyFileWriter writer(fifo);
    ASSERT_TRUE(writer.Open());
    writer.Discard();
  }
  EXPECT_TRUE(IsFifo(fifo));
  // QDir lists a FIFO only with the System filter; without it the pipe would not be counted.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::System | QDir::Files | QDir::Hidden).size(), 1);
  ::close(reader);
}
