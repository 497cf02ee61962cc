/*
 * Checks how replies are stored in the current user's scratch file and found again. The
 * ResponseFileTest cases use a real file: SetUp makes the directory and sets the user ID, then the
 * tests append records and open them by zero-based index. The other tests pass byte strings
 * straight to ReplyEntry and FindRecord. A record is a number line, a body and a closing bar.
 */
#include "responses/ResponseFile.h"

#include "platform/Paths.h"
#include "profile/ProfileStore.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace responses {
namespace {

// A user's tree in a private directory, made the current one.
class ResponseFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tree_.IsValid());
    ASSERT_TRUE(tree_.MakeDir(QStringLiteral("DAT/TESTER/TMP")));
    // The ID is in lower case but the directory is DAT/TESTER, so the path test also shows that
    // the path takes the ID in upper case.
    profile::SetCurrentUserId(QStringLiteral("tester"));
  }

  testsupport::TempTree tree_;
};

TEST_F(ResponseFileTest, PathNamesTheUsersScratchFile) {
  EXPECT_EQ(ResponseFilePath(), QStringLiteral(".\\DAT\\TESTER\\TMP\\PTSRESP.TXT"));
  EXPECT_EQ(QFileInfo(ResponseFileNativePath()).absoluteFilePath(),
            QDir(tree_.Path()).absoluteFilePath(QStringLiteral("DAT/TESTER/TMP/PTSRESP.TXT")));
}

TEST_F(ResponseFileTest, RecordsReadBackInOrder) {
  ASSERT_TRUE(AppendReply("1Z999", "first reply"));
  ASSERT_TRUE(AppendReply("1Z888", QByteArray("short\0\0\0", 8)));
  ASSERT_TRUE(AppendReply("3SREF", "third"));

  QFile file(ResponseFileNativePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The length is given because the second body holds NUL bytes, where a plain literal would end:
  // 19 + 16 + 13 = 48.
  EXPECT_EQ(file.readAll(),
            QByteArray("1Z999\r\nfirst reply|1Z888\r\nshort\0\0\0|3SREF\r\nthird|", 48));

  const auto second = OpenRecord(1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->number, "1Z888");
  EXPECT_EQ(second->body, QByteArray("short\0\0\0", 8));
  EXPECT_EQ(OpenRecord(2)->body, "third");
  EXPECT_FALSE(OpenRecord(3));
  EXPECT_FALSE(OpenRecord(-1));
}

TEST_F(ResponseFileTest, MissingFileHasNoRecords) {
  EXPECT_FALSE(OpenRecord(0));
  EXPECT_TRUE(DeleteResponseFile());
  ASSERT_TRUE(AppendReply("N", "B"));
  EXPECT_TRUE(DeleteResponseFile());
  EXPECT_FALSE(QFile::exists(ResponseFileNativePath()));
}

TEST_F(ResponseFileTest, NoPathWithoutValidUser) {
  // This ID would step out of the user's directory. It yields an empty path, and then appending
  // and reading both fail.
  profile::SetCurrentUserId(QStringLiteral("../x"));
  EXPECT_TRUE(ResponseFileNativePath().isEmpty());
  EXPECT_FALSE(AppendReply("N", "B"));
  EXPECT_FALSE(OpenRecord(0));
}

TEST(ReplyEntry, BarInBodyBecomesBlankSoLaterRecordsStayInPlace) {
  EXPECT_EQ(ReplyEntry("N1", "A|B"), "N1\r\nA B|");
  // Only the closing bar is left in the first entry, so N2 is found at index 1.
  const QByteArray file = ReplyEntry("N1", "A|B") + ReplyEntry("N2", "C");
  EXPECT_EQ(FindRecord(file, 1)->number, "N2");
}

struct FindCase {
  const char *name;
  QByteArray file;
  int k;
  std::optional<ResponseRecord> expected;
};

class FindRecordCases : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindRecordCases, SplitsAtBars) {
  const FindCase &c = GetParam();
  const auto found = FindRecord(c.file, c.k);
  // A mismatch ends the test here, before an empty expected value could be dereferenced.
  ASSERT_EQ(found.has_value(), c.expected.has_value());
  if (found) {
    EXPECT_EQ(found->number, c.expected->number);
    EXPECT_EQ(found->body, c.expected->body);
  }
}

// In the 74-character case 80 nines come without a line end: 74 become the number and the
// remaining 6 the body.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindRecordCases,
    ::testing::Values(
        // A bar written into a body by another program splits it for the reader.
        FindCase{"BarInsideBodySplits", "N1\r\nA|B|N2\r\nC|", 1, ResponseRecord{"B|N2", "C"}},
        FindCase{"RecordAfterSplitIsOneTooFar", "N1\r\nA|B|N2\r\nC|", 2, ResponseRecord{"N2", "C"}},
        FindCase{"MissingTerminatorRunsToEnd", "N1\r\nABC", 0, ResponseRecord{"N1", "ABC"}},
        FindCase{"LineFeedOnly", "N1\nABC|", 0, ResponseRecord{"N1", "ABC"}},
        FindCase{"NumberLineIsCutAt74", QByteArray(80, '9') + "|", 0,
                 ResponseRecord{QByteArray(74, '9'), "999999"}},
        FindCase{"PastTheEnd", "N1\r\nA|", 1, std::nullopt},
        FindCase{"EmptyFile", "", 0, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace responses
