/*
 * Checks the rules for user IDs and how the store turns the current ID into paths under DAT. One
 * set of tests looks at which directories count as users, another feeds in IDs that must be
 * refused and then searches the tree for stray files. The fixture makes NTEST01 and its TMP
 * directory and sets it as current; tests that call SetCurrentUserId change state shared by the
 * whole process, which the fixture clears afterwards. Two small tests at the end cover the process
 * flags and the KeepAlnum filter.
 */
#include "tests/profile/ProfileFixture.h"
#include "tests/support/QtPrint.h"

#include <QDir>
#include <QDirIterator>

namespace {

using UserDirectoryTest = ProfileFixture;

TEST_F(UserDirectoryTest, ListsDirectoriesBeginningWithNWithoutExtension) {
  ASSERT_TRUE(tree.MakeDir("DAT/nlower1")); // mixed case on disk: listed upper case
  ASSERT_TRUE(tree.MakeDir("DAT/NMixEd2"));
  ASSERT_TRUE(tree.MakeDir("DAT/NWITH.EXT"));        // has an extension
  ASSERT_TRUE(tree.MakeDir("DAT/XOTHER"));           // does not begin with N
  ASSERT_TRUE(tree.MakeDir("DAT/N-BAD"));            // not a valid ID: no store path reaches it
  ASSERT_TRUE(tree.MakeDir("DAT/N123456789012345")); // 16 characters: too long
  ASSERT_TRUE(tree.WriteFile("DAT/NFILEONLY", "a file, not a user"));
  ASSERT_TRUE(tree.WriteFile("DAT/SERVCODE.TBL", "t"));
  // The list is compared in order, so it has to come back sorted as well as in upper case. NTEST01
  // is the directory the fixture made.
  EXPECT_EQ(profile::UserDirectories(), QStringList({"NLOWER1", "NMIXED2", "NTEST01"}));
  EXPECT_TRUE(profile::UserDirectoryExists("NLOWER1"));
  EXPECT_TRUE(profile::UserDirectoryExists("nmixed2"));
  EXPECT_FALSE(profile::UserDirectoryExists("NFILEONLY")); // a file
  EXPECT_FALSE(profile::UserDirectoryExists("N-BAD"));     // exists, but not a valid ID
  EXPECT_FALSE(profile::UserDirectoryExists("NNOBODY"));
}

TEST_F(UserDirectoryTest, TwoSpellingsOfOneIdCountOnce) {
  // On a file system that tells case apart this is a second directory beside NTEST01. Both become
  // NTEST01 in upper case, and the list must hold that once.
  ASSERT_TRUE(tree.MakeDir("DAT/ntest01"));
  EXPECT_EQ(profile::UserDirectories(), QStringList({"NTEST01"}));
}

TEST_F(UserDirectoryTest, NoDatDirectoryMeansNoUsers) {
  ASSERT_TRUE(QDir(tree.Path("DAT")).removeRecursively());
  EXPECT_TRUE(profile::UserDirectories().isEmpty());
}

TEST_F(UserDirectoryTest, DatOfAnyCaseIsFound) {
  // The paths in the store say DAT, so listing and saving both have to find the directory by
  // comparing names without case.
  ASSERT_TRUE(QDir(tree.Path()).rename("DAT", "dat"));
  EXPECT_EQ(profile::UserDirectories(), QStringList({"NTEST01"}));
  profile::UserProfile record;
  record.SetShipperNumber("123456");
  EXPECT_TRUE(record.Save());
  EXPECT_FALSE(tree.ReadFile("dat/NTEST01/sys.dat").isNull());
}

// An ID is an N in either case followed by ASCII letters and digits, 14 characters at most with
// the N. That fits the 15-byte user ID field of the record with its NUL.
TEST(UserIds, ValidationTable) {
  const struct {
    const char *id;
    bool valid;
  } cases[] = {
      {"NABC123", true},
      {"nabc123", true},
      {"N", true},
      {"N1234567890123", true},   // 14
      {"N12345678901234", false}, // 15
      {"", false},
      {"..", false},
      {"N..\\..\\etc", false},
      {"N/../../x", false},
      {"NAB C12", false},
      {"NABC-12", false},
      {"NABC\t12", false},
      {"N\xc3\x84"
       "BC",
       false}, // a non-ASCII letter
      {"C:NABC", false},
  };
  // Decoding from UTF-8 makes the two bytes C3 84 one letter, so that row tests a real non-ASCII
  // letter and not two odd characters.
  for (const auto &c : cases)
    EXPECT_EQ(profile::IsValidUserId(QString::fromUtf8(c.id)), c.valid) << c.id;
}

// No typed ID reaches outside DAT: the store builds no path and touches nothing.
TEST_F(UserDirectoryTest, UnsafeIdsAreRefusedByEveryOperation) {
  const char *unsafe[] = {"..",           "..\\..",          "N..\\NTEST01", "N/../NTEST01",
                          "NTEST01\\TMP", "N12345678901234", "NAB C",        "",
                          "C:\\TEMP"};
  // A decoy of full record size directly in DAT. If an ID such as the empty one were joined into a
  // path, Load could find this file and succeed, and Save could change the tree.
  ASSERT_TRUE(tree.WriteFile("DAT/sys.dat", QByteArray(248, 'x')));
  for (const char *id : unsafe) {
    profile::SetCurrentUserId(id);
    EXPECT_EQ(profile::UserSystemPath("sys.dat"), "") << id;
    EXPECT_EQ(profile::UserNativePath(), "") << id;
    EXPECT_EQ(profile::UserScratchPath("PTSRESP.TXT"), "") << id;
    profile::UserProfile record;
    EXPECT_FALSE(record.Load()) << id;
    record.SetShipperNumber("999999");
    EXPECT_FALSE(record.Save()) << id;
    // NoLoad skips the read on construction. Filling in the defaults gives Save complete settings,
    // so empty values are not what makes it fail.
    profile::CommSettings settings(profile::CommSettings::NoLoad{});
    settings.FillEmptyWithDefaults();
    EXPECT_FALSE(settings.Save()) << id;
    EXPECT_FALSE(settings.Load()) << id;
    EXPECT_FALSE(profile::MergeCommSettingsFile("P")) << id;
  }
  // Nothing was written anywhere in the tree.
  QStringList files;
  // Hidden files are included so that a leftover temporary file would show up too.
  for (QDirIterator it(tree.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
       it.hasNext();)
    files << QDir(tree.Path()).relativeFilePath(it.next());
  EXPECT_EQ(files, QStringList({"DAT/sys.dat"}));
}

// The system form is relative with backslashes, the native form is a full path in the tree.
// Without a file name the scratch call gives the directory itself.
TEST_F(UserDirectoryTest, PerUserPathsFollowTheCurrentId) {
  profile::SetCurrentUserId("ntest01");
  EXPECT_EQ(profile::CurrentUserId(), "NTEST01"); // stored upper case
  EXPECT_EQ(profile::UserSystemPath("sys.dat"), "DAT\\NTEST01\\sys.dat");
  EXPECT_EQ(profile::UserNativePath("sys.dat"), tree.Path("DAT/NTEST01/sys.dat"));
  EXPECT_EQ(profile::UserScratchPath("PTSRESP.TXT"), tree.Path("DAT/NTEST01/TMP/PTSRESP.TXT"));
  EXPECT_EQ(profile::UserScratchPath(), tree.Path("DAT/NTEST01/TMP"));
  EXPECT_TRUE(profile::SameUserId("nTest01", "NTEST01"));
  EXPECT_FALSE(profile::SameUserId("NTEST01", "NTEST02"));
}

// The flags belong to the process, so the first two checks hold only if no earlier test left one
// set. They are cleared at the end for the same reason.
TEST(ProcessState, StartsClearAndChanges) {
  EXPECT_FALSE(profile::DebugMode());
  EXPECT_FALSE(profile::SignInCancelled());
  profile::SetDebugMode(true);
  profile::SetSignInCancelled(true);
  EXPECT_TRUE(profile::DebugMode());
  EXPECT_TRUE(profile::SignInCancelled());
  profile::SetDebugMode(false);
  profile::SetSignInCancelled(false);
}

TEST(KeepAlnum, RemovesEverythingButLettersAndDigits) {
  const struct {
    const char *in;
    const char *out;
  } cases[] = {
      {"1Z 999-AA1.01/2345 6784", "1Z999AA10123456784"},
      {"  abc  ", "abc"},
      {"", ""},
      {"-- //", ""},
      {"A\tB\r\nC", "ABC"},
      {"\xc3\xa9t\xc3\xa9", "t"}, // non-ASCII letters go too: numbers are ASCII
  };
  // Each row goes through both overloads, which edit their argument in place. An accented letter
  // is one character in the QString but two bytes in the QByteArray, and both forms must vanish
  // completely.
  for (const auto &c : cases) {
    QString text = QString::fromUtf8(c.in);
    profile::KeepAlnum(text);
    EXPECT_EQ(text, c.out) << c.in;
    QByteArray bytes(c.in);
    profile::KeepAlnum(bytes);
    EXPECT_EQ(bytes, c.out) << c.in;
  }
}

} // namespace
