/*
 * Feeds random bytes to the readers of log.fil and sys.dat and checks the bounds of whatever comes
 * out. Each round writes the same bytes to both files, loads them through CommSettings and
 * UserProfile, then has MergeCommSettingsFile rewrite log.fil and inspects the result line by
 * line.
 */
#include "tests/profile/ProfileFixture.h"
#include "tests/support/QtPrint.h"

#include <QRandomGenerator>

namespace {

using MalformedFilesTest = ProfileFixture;

// Random bytes (with plenty of line ends and NULs) never break the readers: every field
// stays within its width and a merged file is always well-formed.
TEST_F(MalformedFilesTest, RandomContentKeepsEveryBound) {
  // The fixed seed makes every run produce the same 300 inputs, so a failure can be repeated.
  QRandomGenerator random(20261222);
  const char alphabet[] = "\r\n\r\n\0AZaz09 ,&\xff";
  for (int round = 0; round < 300; ++round) {
    QByteArray bytes;
    const int size = static_cast<int>(random.bounded(1200));
    // One byte in four is drawn from all 256 values, the rest from the alphabet. Its size is taken
    // with sizeof because strlen would stop at the embedded NUL; the 1 subtracted is the literal's
    // own terminator.
    for (int i = 0; i < size; ++i)
      bytes += random.bounded(4) == 0 ? static_cast<char>(random.bounded(256))
                                      : alphabet[random.bounded(int(sizeof alphabet - 1))];
    ASSERT_TRUE(tree.WriteFile("DAT/NTEST01/log.fil", bytes));
    ASSERT_TRUE(tree.WriteFile("DAT/NTEST01/sys.dat", bytes));

    profile::CommSettings settings;
    for (int f = 0; f < profile::kCommFieldCount; ++f) {
      const auto field = static_cast<profile::CommField>(f);
      EXPECT_LT(settings.Field(field).size(), profile::CommFieldWidth(field));
      EXPECT_FALSE(settings.Field(field).contains('\0'));
      EXPECT_FALSE(settings.Field(field).contains('\n'));
    }
    profile::UserProfile record;
    for (const auto &layout : profile::ProfileLayout())
      EXPECT_LT(record.Text(layout.field).size(), layout.width + 1);

    ASSERT_TRUE(profile::MergeCommSettingsFile(round % 2 ? "P" : ""));
    const QByteArray merged = tree.ReadFile("DAT/NTEST01/log.fil");
    EXPECT_TRUE(merged.isEmpty() || merged.endsWith("\r\n"));
    const QList<QByteArray> lines = merged.split('\n');
    // Splitting leaves an empty piece after the last LF, so the number of lines is one less than
    // the number of pieces: 20 lines give 21 pieces, and an empty file gives one piece and no
    // lines.
    EXPECT_LE(lines.size() - 1, 20);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
      EXPECT_TRUE(lines[i].endsWith('\r'));
      EXPECT_FALSE(lines[i].chopped(1).isEmpty()); // the rewrite stops at the first empty line
      EXPECT_LE(lines[i].size() - 1, 39);
      EXPECT_FALSE(lines[i].contains('\0'));
    }
  }
}

} // namespace
