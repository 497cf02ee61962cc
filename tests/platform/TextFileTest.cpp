#include "platform/TextFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(TextFile, SplitLinesStripsOnlyTheLineEndThatIsThere) {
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
  EXPECT_EQ(platform::SplitLines("1\n2\n3\n4\n", 2), QList<QByteArray>({"1", "2"}));
}

TEST(TextFile, StripLineEnd) {
  EXPECT_EQ(platform::StripLineEnd("x\r\n"), "x");
  EXPECT_EQ(platform::StripLineEnd("x\n"), "x");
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
    testsupport::FileSizeLimit limit(150);
    ASSERT_TRUE(limit.IsActive());
    written = platform::WriteFileAtomically(tree.Path("d/f.bin"), QByteArray(4096, 'n'));
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(tree.ReadFile("d/f.bin"), previous);
  EXPECT_EQ(QDir(tree.Path("d")).entryList(QDir::Files | QDir::Hidden), QStringList({"f.bin"}));
}

TEST(TextFile, AppendCreatesAndExtends) {
  testsupport::TempTree tree;
  EXPECT_TRUE(platform::AppendToFile(tree.Path("log.txt"), "a\r\n"));
  EXPECT_TRUE(platform::AppendToFile(tree.Path("log.txt"), "b\r\n"));
  EXPECT_EQ(tree.ReadFile("log.txt"), "a\r\nb\r\n");
  EXPECT_FALSE(platform::AppendToFile(tree.Path("no/log.txt"), "x"));
}

} // namespace
