#include "qrb/BuildSettings.h"
#include "tests/profile/ProfileFixture.h"
#include "tests/support/QtPrint.h"

#include <QFile>

namespace {

const QByteArray kDefaults =
    QRB_DEFAULT_PRIMARY_NUMBER "\r\n" QRB_DEFAULT_SECONDARY_NUMBER "\r\nS\r\nZORERI\r\n0\r\n"
                               "ATE0V1L0Y1&D2&C1\r\n2400\r\n1\r\n";

// Both ends are included: Lines(1, 12) gives LINE1 to LINE12.
QByteArray Lines(int from, int to) {
  QByteArray text;
  for (int i = from; i <= to; ++i)
    text += "LINE" + QByteArray::number(i) + "\r\n";
  return text;
}

using MergeCommSettingsTest = ProfileFixture;

TEST_F(MergeCommSettingsTest, Cases) {
  const struct {
    const char *name;
    QByteArray before; // null: no file
    const char *method;
    QByteArray after;
  } cases[] = {
      {"missing file, no method: all defaults", QByteArray(), "", kDefaults},
      {"missing file with P: defaults and P in line 3", QByteArray(), "P",
       QByteArray(kDefaults).replace("\r\nS\r\n", "\r\nP\r\n")},
      {"existing file keeps its values", "1\r\n2\r\nP\r\nHOST\r\n3\r\nATZ\r\n9600\r\n4\r\n", "",
       "1\r\n2\r\nP\r\nHOST\r\n3\r\nATZ\r\n9600\r\n4\r\n"},
      {"method S replaces line 3", "1\r\n2\r\nP\r\nHOST\r\n3\r\nATZ\r\n9600\r\n4\r\n", "S",
       "1\r\n2\r\nS\r\nHOST\r\n3\r\nATZ\r\n9600\r\n4\r\n"},
      {"another method leaves line 3", "1\r\n2\r\nP\r\nHOST\r\n3\r\nATZ\r\n9600\r\n4\r\n", "L",
       "1\r\n2\r\nP\r\nHOST\r\n3\r\nATZ\r\n9600\r\n4\r\n"},
      {"lower-case method leaves line 3", "1\r\n2\r\nP\r\nH\r\n3\r\nA\r\n9600\r\n4\r\n", "s",
       "1\r\n2\r\nP\r\nH\r\n3\r\nA\r\n9600\r\n4\r\n"},
      {"empty third line stops the rewrite", "1\r\n2\r\n\r\nHOST\r\n0\r\nAT\r\n2400\r\n1\r\n", "",
       "1\r\n2\r\n"},
      {"empty third line with P is filled", "1\r\n2\r\n\r\nHOST\r\n0\r\nAT\r\n2400\r\n1\r\n", "P",
       "1\r\n2\r\nP\r\nHOST\r\n0\r\nAT\r\n2400\r\n1\r\n"},
      {"short file is completed with defaults", "1\r\n2\r\nP\r\n", "",
       "1\r\n2\r\nP\r\nZORERI\r\n0\r\nATE0V1L0Y1&D2&C1\r\n2400\r\n1\r\n"},
      {"extra lines are kept", Lines(1, 12), "", Lines(1, 12)},
      {"more than 20 lines keep the first 20", Lines(1, 25), "", Lines(1, 20)},
      {"last line without CR LF keeps its text", "1\r\n2\r\nS\r\nH\r\n0\r\nAT\r\n2400\r\n3", "",
       "1\r\n2\r\nS\r\nH\r\n0\r\nAT\r\n2400\r\n3\r\n"},
      {"LF-only file is written with CR LF", "1\n2\nS\nH\n0\nAT\n2400\n3\n", "",
       "1\r\n2\r\nS\r\nH\r\n0\r\nAT\r\n2400\r\n3\r\n"},
      {"long lines are cut to 39 characters", QByteArray(50, 'x') + "\r\n", "",
       QByteArray(39, 'x') + "\r\n" + kDefaults.mid(kDefaults.indexOf("\r\n") + 2)},
  };
  for (const auto &c : cases) {
    // A null before skips the write, so the merge has to create the file itself.
    if (!c.before.isNull()) {
      ASSERT_TRUE(tree.WriteFile("DAT/NTEST01/LOG.FIL", c.before));
    }
    EXPECT_TRUE(profile::MergeCommSettingsFile(c.method)) << c.name;
    EXPECT_EQ(tree.ReadFile("DAT/NTEST01/LOG.FIL"), c.after) << c.name;
    // The cases share one tree. Without this the second missing-file case would find the file that
    // the first one made.
    QFile::remove(tree.Path("DAT/NTEST01/LOG.FIL"));
  }
}

TEST_F(MergeCommSettingsTest, ExistingFileOfAnyCaseIsTheOneRewritten) {
  ASSERT_TRUE(tree.WriteFile("DAT/NTEST01/log.fil", "1\r\n2\r\nS\r\n"));
  EXPECT_TRUE(profile::MergeCommSettingsFile("P"));
  // Shows that no second file was made under the upper-case name, which needs a file system that
  // tells case apart.
  EXPECT_TRUE(tree.ReadFile("DAT/NTEST01/LOG.FIL").isNull());
  EXPECT_TRUE(tree.ReadFile("DAT/NTEST01/log.fil").startsWith("1\r\n2\r\nP\r\nZORERI\r\n"));
  // and CommSettings reads the merged file
  profile::CommSettings settings;
  EXPECT_EQ(settings.AccessMethod(), "P");
  EXPECT_EQ(settings.TransferMethod(), "1");
}

TEST_F(MergeCommSettingsTest, FailsWithoutTheUserDirectory) {
  // The fixture makes a directory for NTEST01 only, so this user has no place for a LOG.FIL.
  profile::SetCurrentUserId("NNOBODY");
  EXPECT_FALSE(profile::MergeCommSettingsFile("P"));
}

} // namespace
