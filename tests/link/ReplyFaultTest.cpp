// Replies the host gets wrong: cut short, sent twice. A reply is handed out only when all
// its announced bytes came and its check value matched, and only for the request it answers.
#include "tests/link/HostSimFixture.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

namespace {

int CountOf(const QByteArray &log, const QByteArray &text) {
  return static_cast<int>(log.count(text));
}

struct CutCase {
  const char *name;
  QStringList faults;
  int code; // what the reader is told once the request's attempts are used up
};

TEST_F(HostSimTest, ReplyCutShortIsAskedForAgainThenReportedAndNeverHandedOut) {
  const CutCase cases[] = {
      {"cut, line stays", {QStringLiteral("--truncate-reply"), QStringLiteral("50")}, 33},
      {"cut, then the call ends",
       {QStringLiteral("--truncate-reply"), QStringLiteral("100"),
        QStringLiteral("--truncate-close")},
       40},
      {"cut, the rest NULs without a check value",
       {QStringLiteral("--truncate-reply"), QStringLiteral("10"),
        QStringLiteral("--truncate-fill")},
       33},
  };
  for (const CutCase &c : cases) {
    SCOPED_TRACE(c.name);
    ResetLinkState();
    sim.Stop();
    const qsizetype logStart = sim.Log().size();
    Start(c.faults, Comm("S"));
    RecordingLink link;
    int status = -1;
    int length = 0;
    // The call that ends with the reply may already be gone when its header is read.
    int r = link.NSPsend("PT22", Pt22(kDelivered), &status, &length);
    QByteArray reply;
    if (r == 0) {
      ASSERT_GT(length, 100);
      r = ReadAll(link, length, &reply, 20);
    }
    EXPECT_EQ(r, c.code);
    EXPECT_TRUE(reply.isEmpty()) << reply.left(80).constData();
    // Asked for again within the request's four attempts, and no more.
    const QByteArray log = sim.Log().mid(logStart);
    EXPECT_EQ(CountOf(log, "body PT22"), 4) << log.right(3000).constData();
  }
}

TEST_F(HostSimTest, ReplySentTwiceNeverShiftsTheLaterReplies) {
  const char *numbers[] = {kDelivered, "1Z9X0R5V0318877662", "1Z2B6W1Y0344100917",
                           "1ZE18V3A0355501237"};
  // What each number answers on a clean line.
  QList<QByteArray> clean;
  {
    Start({}, Comm("S"));
    RecordingLink link;
    for (const char *number : numbers) {
      int status = -1;
      int length = 0;
      ASSERT_EQ(link.NSPsend("PT22", Pt22(number), &status, &length), 0);
      QByteArray reply;
      ASSERT_EQ(ReadAll(link, length, &reply, 20), 0);
      clean << reply;
    }
    ASSERT_NE(clean[0], clean[1]);
  }
  ResetLinkState();
  sim.Stop();
  Start({QStringLiteral("--duplicate-reply"), QStringLiteral("-1")}, Comm("S"));
  RecordingLink link;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(numbers[i]);
    int status = -1;
    int length = 0;
    ASSERT_EQ(link.NSPsend("PT22", Pt22(numbers[i]), &status, &length), 0) << sim.Log().constData();
    QByteArray reply;
    ASSERT_EQ(ReadAll(link, length, &reply, 20), 0);
    EXPECT_EQ(reply, clean[i]);
  }
  EXPECT_GE(CountOf(sim.Log(), "sending a copy of the last reply again"), 3);
}

// The batch asks again after an empty reply under the same number; the host answers that
// repeat under the number it used before, and that answer is the one taken.
TEST_F(HostSimTest, RepeatAskedForAfterAnEmptyReplyIsTaken) {
  Start({QStringLiteral("--empty-reply"), QStringLiteral("1")}, Comm("S"));
  RecordingLink link;
  int status = -1;
  int length = -1;
  ASSERT_EQ(link.NSPsend("PT22", Pt22(kDelivered), &status, &length), 0);
  EXPECT_EQ(length, 0);
  ASSERT_EQ(link.NSPsend("PT22", Pt22(kDelivered), &status, &length), 0) << sim.Log().constData();
  ASSERT_GT(length, 100);
  QByteArray reply;
  ASSERT_EQ(ReadAll(link, length, &reply, 20), 0);
  EXPECT_TRUE(reply.contains("DELIVERED"));
}

} // namespace

namespace {

// A long reply that cannot be stored is no line fault: asking again would fail the same way.
// The message names the reply file and the reason, once.
TEST_F(HostSimTest, ReplyFileThatCannotBeStoredNamesThePathAndTheReason) {
  const char *kLongReply = "1Z7F3E8A1290455125";
  for (const bool sizeLimit : {true, false}) {
    SCOPED_TRACE(sizeLimit ? "file-size limit" : "no folder for the file");
    ResetLinkState();
    sim.Stop();
    const qsizetype logStart = sim.Log().size();
    Start({}, Comm("S"));
    RecordingLink link;
    const QString folder = QFileInfo(link.ReplyFileNativePath()).absolutePath();
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    if (sizeLimit) {
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit small = before;
      small.rlim_cur = 1000;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    } else {
      ASSERT_TRUE(QDir(folder).removeRecursively());
      ASSERT_TRUE(tree.WriteFile(QDir(tree.Path(QString())).relativeFilePath(folder), "x"));
    }
    int status = -1;
    int length = 0;
    const int r = link.NSPsend("PT22", Pt22(kLongReply), &status, &length);
    ::setrlimit(RLIMIT_FSIZE, &before);
    QFile::remove(folder);
    QDir().mkpath(folder);
    EXPECT_EQ(r, LinkCode::HostError);
    EXPECT_EQ(link.Cause(), LinkCause::ReplyNotSaved);
    const QString text = link.ErrorText(LinkCode::HostError);
    EXPECT_TRUE(text.startsWith(QStringLiteral("The reply could not be saved in .\\DAT\\N1\\tmp\\"
                                               "nspmsg:\n")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(sizeLimit ? QStringLiteral("File too large")
                                        : QStringLiteral("Not a directory")))
        << qPrintable(text);
    EXPECT_EQ(sim.Log().mid(logStart).count("body PT22"), 1);
  }
}

} // namespace
