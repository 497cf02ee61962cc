/*
 * Checks how settings are looked up in an ini file: where the file lies, how sections and keys
 * match, and which printer, serial ports and drive roots follow from it. Each SystemProfile test
 * first builds a TempTree, which points the profile path at a system.ini in a temporary directory,
 * and then queries the platform functions, in most cases after writing that file. Those functions
 * take no path, so the process environment is the state they share with the tests. The last test
 * asks for memory, coprocessor and disk space and needs no profile.
 */
#include "platform/SystemProfile.h"
#include "platform/SystemInfo.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using testsupport::TempTree;

TEST(SystemProfile, PathComesFromTheEnvironmentThenXdg) {
  TempTree tree;
  EXPECT_EQ(platform::SystemProfilePath(), tree.Path("system.ini"));
  // The environment belongs to the whole process, so both values are kept for the tests that
  // follow. The checks up to the restore are EXPECT, not ASSERT, because an early return would
  // skip it.
  const QByteArray ini = qgetenv("QRB_SYSTEM_INI");
  const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
  qunsetenv("QRB_SYSTEM_INI");
  qputenv("XDG_CONFIG_HOME", "/some/config");
  EXPECT_EQ(platform::SystemProfilePath(), "/some/config/velantra/system.ini");
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(platform::SystemProfilePath(), QDir::homePath() + "/.config/velantra/system.ini");
  qputenv("QRB_SYSTEM_INI", ini);
  // qgetenv gives a null array for an unset variable. Putting that back would define the variable
  // as empty, which is a different state from unset.
  if (!xdg.isNull())
    qputenv("XDG_CONFIG_HOME", xdg);
}

TEST(SystemProfile, ReadsSectionsAndKeysIgnoringCase) {
  TempTree tree;
  // [windows] occurs twice in different case, and the entry of the first one wins. The device key
  // under [other] must not leak into the lookup either.
  ASSERT_TRUE(tree.WriteSystemProfile("; comment\r\n"
                                      "[Windows]\r\n"
                                      "Device = Office Laser , PDF , out/print.pdf\r\n"
                                      "[other]\n"
                                      "device=not this one\n"
                                      "[windows]\n"
                                      "device=later duplicate\n"));
  EXPECT_EQ(platform::ProfileString("windows", "DEVICE"), "Office Laser , PDF , out/print.pdf");
  EXPECT_EQ(platform::ProfileString("windows", "missing", "fallback"), "fallback");
  EXPECT_EQ(platform::ProfileString("nosection", "device"), "");
  EXPECT_TRUE(platform::ProfileHasSection("OTHER"));
  EXPECT_FALSE(platform::ProfileHasSection("ports"));
  const platform::PrinterSetting printer = platform::DefaultPrinter();
  EXPECT_EQ(printer.name, "Office Laser");
  EXPECT_EQ(printer.driver, "PDF");
  EXPECT_EQ(printer.port, "out/print.pdf");
  EXPECT_TRUE(printer.IsPdf());
  EXPECT_TRUE(printer.IsComplete());
}

TEST(SystemProfile, DeviceEntryIsSplitAtCommasAndBlanks) {
  TempTree tree;
  // The name runs up to the first comma and may hold blanks, while driver and port end at a comma
  // or a blank. So "PDF out.pdf" gives driver PDF and port out.pdf, and "/tmp/my file.pdf" gives
  // port /tmp/my.
  const struct {
    const char *entry;
    const char *name, *driver, *port;
    bool complete;
  } cases[] = {
      {"HP LaserJet III,HPPCL,LPT1:", "HP LaserJet III", "HPPCL", "LPT1:", true},
      {"Office,PDF out.pdf", "Office", "PDF", "out.pdf", true},
      {"Office, PDF ,  /tmp/x.pdf  ,extra", "Office", "PDF", "/tmp/x.pdf", true},
      {"Office,PDF,/tmp/my file.pdf", "Office", "PDF", "/tmp/my", true},
      {"Office,PDF", "Office", "PDF", "", false}, // device and driver but no port
      {"Office", "Office", "", "", false},
      {"", "", "", "", false},
  };
  for (const auto &c : cases) {
    // The profile is rewritten for each case, so DefaultPrinter must see the new contents and not
    // an earlier result.
    ASSERT_TRUE(tree.WriteSystemProfile(QByteArray("[windows]\ndevice=") + c.entry + "\n"));
    const platform::PrinterSetting printer = platform::DefaultPrinter();
    EXPECT_EQ(printer.name, c.name) << c.entry;
    EXPECT_EQ(printer.driver, c.driver) << c.entry;
    EXPECT_EQ(printer.port, c.port) << c.entry;
    EXPECT_EQ(printer.IsComplete(), c.complete) << c.entry;
  }
}

TEST(SystemProfile, MissingFileGivesFallbacksAndNoPrinter) {
  TempTree tree;
  EXPECT_EQ(platform::ProfileString("ports", "COM1", "none"), "none");
  EXPECT_FALSE(platform::DefaultPrinter().IsValid());
}

TEST(SystemProfile, PortsSectionNamesTheInstalledPorts) {
  TempTree tree;
  // The colon in "COM3:" is dropped from the name, and COM5 is not reported, which leaves two
  // ports.
  ASSERT_TRUE(tree.WriteSystemProfile("[ports]\n"
                                      "COM1=/dev/ttyUSB0\n"
                                      "COM3:=rfc2217://127.0.0.1:7000\n"
                                      "COM5=/dev/ignored\n"));
  const auto ports = platform::InstalledSerialPorts();
  ASSERT_EQ(ports.size(), 2);
  EXPECT_EQ(ports[0].name, "COM1");
  EXPECT_EQ(ports[0].address, "/dev/ttyUSB0");
  EXPECT_EQ(ports[1].name, "COM3");
  EXPECT_EQ(ports[1].address, "rfc2217://127.0.0.1:7000");
  // The argument counts from zero: 2 means COM3, although COM3 is only the second entry listed.
  // Index 1 is COM2, which the section does not name, so its address is empty.
  EXPECT_EQ(platform::SerialPortAddress(2), "rfc2217://127.0.0.1:7000");
  EXPECT_EQ(platform::SerialPortAddress(1), "");
  EXPECT_EQ(platform::SerialPortAddress(-1), "");
}

// A [ports] section that is present but empty means no ports at all; the system's own ports are
// used only when the section is absent, as in the next test.
TEST(SystemProfile, EmptyPortsSectionMeansNoPorts) {
  TempTree tree;
  ASSERT_TRUE(tree.WriteSystemProfile("[ports]\n"));
  EXPECT_TRUE(platform::InstalledSerialPorts().isEmpty());
}

TEST(SystemProfile, WithoutPortsSectionTheSystemPortsAreNumbered) {
  TempTree tree;
  const auto ports = platform::InstalledSerialPorts();
  // The count depends on the machine and may be zero, in which case the loop checks nothing; four
  // is the upper bound.
  ASSERT_LE(ports.size(), 4);
  for (int i = 0; i < ports.size(); ++i) {
    EXPECT_EQ(ports[i].name, QString("COM%1").arg(i + 1));
    EXPECT_FALSE(ports[i].address.isEmpty());
  }
}

TEST(SystemProfile, DriveLetters) {
  TempTree tree;
  EXPECT_EQ(platform::DriveRoot('C'), QDir::homePath());
  EXPECT_EQ(platform::DriveRoot('d'), "");
  // Drive letters match in either case, the trailing slash of /opt/qrb/ is removed, and a leading
  // ~ becomes the home directory. With no profile, C is the home directory and D has no root.
  ASSERT_TRUE(tree.WriteSystemProfile("[drives]\nc=/opt/qrb/\nD=~/disk-d\n"));
  EXPECT_EQ(platform::DriveRoot('c'), "/opt/qrb");
  EXPECT_EQ(platform::DriveRoot('D'), QDir::homePath() + "/disk-d");
}

TEST(SystemInfo, ReportsMemoryCoprocessorAndDiskSpace) {
  const auto memory = platform::FreeMemoryBytes();
  ASSERT_TRUE(memory.has_value());
  EXPECT_GT(*memory, 1024u * 1024u);
  EXPECT_TRUE(platform::CoprocessorPresent());
  const auto disk = platform::FreeDiskBytes(QDir::tempPath());
  ASSERT_TRUE(disk.has_value());
  // A path that cannot be measured gives no value rather than zero, so callers can tell it from a
  // full disk.
  EXPECT_FALSE(platform::FreeDiskBytes("/no/such/directory/anywhere").has_value());
  EXPECT_FALSE(platform::FreeDiskBytes("").has_value());
}

} // namespace
