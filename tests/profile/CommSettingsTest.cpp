/*
 * Checks how the communications settings are read from and written to log.fil, a text file with
 * one field per line in the order of CommField. The default constructor loads the current user's
 * file, while NoLoad starts without reading it. The tests cover the round trip, odd input, the
 * refusal to save an incomplete record, the defaults and the width of each field. They share the
 * fixture's tree and its current user id, which decides the directory used.
 */
#include "qrb/BuildSettings.h"
#include "tests/profile/ProfileFixture.h"
#include "tests/support/QtPrint.h"

namespace {

using profile::CommField;
using profile::CommSettings;

constexpr const char *kFile = "DAT/NTEST01/log.fil";

const QByteArray kWellFormed = "9,18005550001\r\n"
                               "9,18005550002\r\n"
                               "P\r\n"
                               "ZORERI\r\n"
                               "2\r\n"
                               "ATZ\r\n"
                               "9600\r\n"
                               "4\r\n";

using CommSettingsTest = ProfileFixture;

TEST_F(CommSettingsTest, LoadReadsTheEightLinesAndSaveWritesThemBack) {
  ASSERT_TRUE(tree.WriteFile(kFile, kWellFormed));
  CommSettings settings;
  EXPECT_EQ(settings.PrimaryPhone(), "9,18005550001");
  EXPECT_EQ(settings.SecondaryPhone(), "9,18005550002");
  EXPECT_EQ(settings.AccessMethod(), "P");
  EXPECT_EQ(settings.HostName(), "ZORERI");
  EXPECT_EQ(settings.PortIndex(), "2");
  EXPECT_EQ(settings.ModemInit(), "ATZ");
  EXPECT_EQ(settings.Speed(), "9600");
  EXPECT_EQ(settings.TransferMethod(), "4");
  // The file is overwritten first, so the comparison below can only succeed if Save really wrote
  // it.
  ASSERT_TRUE(tree.WriteFile(kFile, "old"));
  ASSERT_TRUE(settings.Save());
  EXPECT_EQ(tree.ReadFile(kFile), kWellFormed); // byte for byte, CR LF after every line
}

TEST_F(CommSettingsTest, LoadHandlesLineEndsShortLongAndExtraLines) {
  // Widths include a terminator, so a field holds one character less: with width 5, "123456"
  // becomes "1234". The cut-off rest is dropped and does not run into the next field.
  const struct {
    const char *name;
    QByteArray file;
    std::array<const char *, 8> fields;
  } cases[] = {
      {"LF only",
       "1\n2\nS\nHOST\n0\nAT\n2400\n1\n",
       {"1", "2", "S", "HOST", "0", "AT", "2400", "1"}},
      {"last line without CR LF keeps its text",
       "1\r\n2\r\nS\r\nHOST\r\n0\r\nAT\r\n2400\r\n3",
       {"1", "2", "S", "HOST", "0", "AT", "2400", "3"}},
      {"short file leaves the rest empty", "1\r\n2\r\n", {"1", "2", "", "", "", "", "", ""}},
      {"extra lines are ignored",
       kWellFormed + "EXTRA1\r\nEXTRA2\r\n",
       {"9,18005550001", "9,18005550002", "P", "ZORERI", "2", "ATZ", "9600", "4"}},
      {"long lines are cut to the field",
       "123456789012345678901234567890\r\n2\r\nSP\r\nHOSTNAMEHOSTNAMEHOSTNAME\r\n123456\r\nAT\r\n"
       "1234567890123\r\n12345678901\r\n",
       {"123456789012345678901234", "2", "S", "HOSTNAMEHOSTNAMEHOS", "1234", "AT", "123456789",
        "123456789"}},
      {"empty file", "", {"", "", "", "", "", "", "", ""}},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(tree.WriteFile(kFile, c.file));
    CommSettings settings;
    // The cast relies on CommField values running from 0 to 7 in the order of the lines in the
    // file.
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(settings.Field(static_cast<CommField>(i)), QByteArray(c.fields[i]))
          << c.name << ", line " << i + 1;
  }
}

TEST_F(CommSettingsTest, MissingFileLeavesEveryFieldEmpty) {
  CommSettings settings(CommSettings::NoLoad{});
  // A value is set beforehand to show that a failed Load clears the fields instead of leaving old
  // ones in place.
  settings.SetField(CommField::HostName, "X");
  EXPECT_FALSE(settings.Load());
  for (int i = 0; i < 8; ++i)
    EXPECT_TRUE(settings.Field(static_cast<CommField>(i)).isEmpty());
}

TEST_F(CommSettingsTest, OneEmptyFieldAndNothingIsWritten) {
  ASSERT_TRUE(tree.WriteFile(kFile, kWellFormed));
  // Each field in turn is emptied in an otherwise complete record, so every one of the eight is
  // shown to block the save by itself.
  for (int empty = 0; empty < 8; ++empty) {
    CommSettings settings;
    settings.SetField(static_cast<CommField>(empty), "");
    EXPECT_FALSE(settings.Save()) << "line " << empty + 1;
    EXPECT_EQ(tree.ReadFile(kFile), kWellFormed);
  }
  // The new user has a directory but no log.fil, so the constructor finds nothing to load and all
  // fields stay empty.
  profile::SetCurrentUserId("NNEWUSER");
  ASSERT_TRUE(tree.MakeDir("DAT/NNEWUSER"));
  CommSettings blank;
  EXPECT_FALSE(blank.Save());
  EXPECT_TRUE(tree.ReadFile("DAT/NNEWUSER/log.fil").isNull()); // not even created
}

TEST_F(CommSettingsTest, DefaultsFillEmptyFields) {
  CommSettings settings(CommSettings::NoLoad{});
  // Speed is set by hand and must survive; the other seven fields are empty and take their
  // defaults.
  settings.SetField(CommField::Speed, "9600");
  settings.FillEmptyWithDefaults();
  ASSERT_TRUE(settings.Save());
  EXPECT_EQ(tree.ReadFile(kFile),
            QByteArray(QRB_DEFAULT_PRIMARY_NUMBER "\r\n" QRB_DEFAULT_SECONDARY_NUMBER "\r\n"
                                                  "S\r\nZORERI\r\n0\r\nATE0V1L0Y1&D2&C1\r\n"
                                                  "9600\r\n1\r\n"));
  EXPECT_NE(profile::InstallerSecondaryNumber(),
            profile::CommFieldDefault(CommField::SecondaryPhone));
}

TEST_F(CommSettingsTest, FieldWidthsBoundWhatIsStored) {
  const int widths[] = {25, 25, 2, 20, 5, 25, 10, 10};
  CommSettings settings(CommSettings::NoLoad{});
  for (int i = 0; i < 8; ++i) {
    const auto field = static_cast<CommField>(i);
    EXPECT_EQ(profile::CommFieldWidth(field), widths[i]);
    // Forty characters exceed the largest width, 25, so each field is cut to its width minus one,
    // 24 at most.
    settings.SetField(field, QByteArray(40, 'x'));
    EXPECT_EQ(settings.Field(field).size(), widths[i] - 1);
  }
}

} // namespace
