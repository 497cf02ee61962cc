/*
 * Checks that changing keys in an ini file leaves the rest of it alone. WithProfileStrings is
 * tested as a plain function from old bytes to new bytes, and WriteProfileStrings on the real file
 * that SystemProfilePath names inside a TempTree. The second test also makes a write fail and
 * compares the file with what it held before.
 */
#include "platform/SystemProfileWriter.h"

#include "platform/SystemProfile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempTree.h"

#include <QFile>
#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(SystemProfileWriterTest, ChangesOnlyTheKeysAsked) {
  const QByteArray before = "; written by hand\r\n"
                            "[windows]\r\n"
                            "device=Office,PDF,/tmp/out.pdf\r\n"
                            "\r\n"
                            "[Ports]\r\n"
                            "# the modem on the desk\r\n"
                            "com1 = /dev/ttyS0\r\n"
                            "COM2=/dev/ttyUSB0\r\n"
                            "\r\n"
                            "[drives]\r\n"
                            "C=/srv/velantra\r\n";
  // COM1 matches the existing com1, which keeps its spelling but loses the blanks around the
  // equals sign. COM3 is new and goes after the section's last key, before the blank line, with
  // the CR LF the file uses.
  const QByteArray after =
      WithProfileStrings(before, QStringLiteral("ports"),
                         {{"COM1", "rfc2217://127.0.0.1:7000"}, {"COM3", "/dev/ttyACM0"}});
  EXPECT_EQ(after, QByteArray("; written by hand\r\n"
                              "[windows]\r\n"
                              "device=Office,PDF,/tmp/out.pdf\r\n"
                              "\r\n"
                              "[Ports]\r\n"
                              "# the modem on the desk\r\n"
                              "com1=rfc2217://127.0.0.1:7000\r\n"
                              "COM2=/dev/ttyUSB0\r\n"
                              "COM3=/dev/ttyACM0\r\n"
                              "\r\n"
                              "[drives]\r\n"
                              "C=/srv/velantra\r\n"));
  // A missing section is appended after a separating blank line; with empty input, as in the next
  // check, there is nothing to separate and no blank line is written.
  EXPECT_EQ(WithProfileStrings("[windows]\nx=1\n", QStringLiteral("ports"), {{"COM1", "/dev/a"}}),
            QByteArray("[windows]\nx=1\n\n[ports]\nCOM1=/dev/a\n"));
  EXPECT_EQ(WithProfileStrings({}, QStringLiteral("ports"), {{"COM1", "/dev/a"}}),
            QByteArray("[ports]\nCOM1=/dev/a\n"));
}

TEST(SystemProfileWriterTest, WritesTheFileAndKeepsItWhenTheWriteFails) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.IsValid());
  const QByteArray old = "; keep me\n[ports]\nCOM1=/dev/ttyS0\n";
  ASSERT_TRUE(tree.WriteSystemProfile(old));
  ASSERT_TRUE(WriteProfileStrings(QStringLiteral("ports"), {{"COM2", "tcp://127.0.0.1:4001"}}));
  EXPECT_EQ(SerialPortAddress(1), QStringLiteral("tcp://127.0.0.1:4001"));
  QFile file(SystemProfilePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  file.close();
  EXPECT_TRUE(written.startsWith(old));

  {
    // Eight bytes is less than even the 10-byte first line of the old text, so no complete profile
    // can be written while the limit is in force.
    testsupport::FileSizeLimit limit(8);
    ASSERT_TRUE(limit.IsActive());
    EXPECT_FALSE(WriteProfileStrings(QStringLiteral("ports"), {{"COM3", "/dev/ttyACM0"}}));
  }
  // The file is opened again by its path, so this reads whatever now stands under that name.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), written);
}

} // namespace
} // namespace platform
