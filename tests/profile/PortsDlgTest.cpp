/*
 * Drives the ports dialog with keys and clicks and checks what it writes to the system profile,
 * what it refuses and what its Test buttons report. Most tests write a profile into the temporary
 * tree first, then build the dialog, which takes its addresses from that profile, and show it
 * modeless. Box and ResultText reach its controls by number, and ProfileBytes reads the file back
 * for byte-exact comparison. The last test instead opens the dialog modally from Communications
 * Settings, with a ModalDriver answering it.
 */
#include "profile/ui/CPortsDlg.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/SystemProfile.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/PortAddress.h"
#include "profile/ui/CCommSettingsDlg.h"
#include "tests/profile/ProfileFixture.h"
#include "tests/support/HostSimChild.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempTree.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace profile::ui {
namespace {

// One device with USB numbers and one without, where -1 stands in their place. The first is listed
// with "(USB 0403:6001)", the numbers as four hex digits each.
const QList<platform::SerialDevice> kDevices{
    {QStringLiteral("/dev/ttyUSB7"), QStringLiteral("FT232R USB UART"), 0x0403, 0x6001},
    {QStringLiteral("/dev/ttyS0"), QStringLiteral("ttyS0"), -1, -1}};

// An unreadable file gives empty bytes, which cannot equal the non-empty profile text a test
// expects.
QByteArray ProfileBytes() {
  QFile file(platform::SystemProfilePath());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The index counts from 0, so index 1 is the box of COM2.
QComboBox *Box(const CPortsDlg &dialog, int index) {
  return platform::ui::ControlAs<QComboBox>(&dialog, kCtlPortBox + index);
}

// Shown modeless so the keys reach it as a user's would.
class PortsDlgTest : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps the test body from running, so no test works without its tree.
  void SetUp() override { ASSERT_TRUE(tree.IsValid()); }
  testsupport::TempTree tree;
  platform::ScriptedMessageBoxes boxes;
};

TEST_F(PortsDlgTest, ChosenAndTypedPortsAreWrittenKeepingTheRestOfTheProfile) {
  // COM2 and COM3 are left out so the dialog has to add them, while the comments and the [windows]
  // section are there to show that a save keeps them.
  ASSERT_TRUE(tree.WriteSystemProfile("; the office machine\n"
                                      "[windows]\n"
                                      "device=Office,PDF,/tmp/office.pdf\n"
                                      "[ports]\n"
                                      "; the desk modem\n"
                                      "COM1=/dev/ttyS0\n"
                                      "COM4=tcp://127.0.0.1:4001\n"));
  // The device list is passed in, so the entries do not depend on the hardware of the machine
  // running the test.
  CPortsDlg dialog(nullptr, 2400, kDevices);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.Address(0), QStringLiteral("/dev/ttyS0"));
  EXPECT_EQ(dialog.Address(3), QStringLiteral("tcp://127.0.0.1:4001"));
  ASSERT_EQ(Box(dialog, 1)->count(), 2);
  EXPECT_EQ(Box(dialog, 1)->itemText(0),
            QStringLiteral("/dev/ttyUSB7 - FT232R USB UART (USB 0403:6001)"));

  // COM2: the detected device, picked from the list by keys; COM3: a server typed by hand.
  QTest::keyClick(&dialog, Qt::Key_2, Qt::AltModifier);
  QComboBox *com2 = Box(dialog, 1);
  ASSERT_TRUE(com2->hasFocus());
  // Alt+Down opens the list, whose view then takes the Return key. The address that results is the
  // bare path, without the description shown in the entry.
  QTest::keyClick(com2, Qt::Key_Down, Qt::AltModifier);
  QTest::keyClick(com2->view(), Qt::Key_Return);
  EXPECT_EQ(dialog.Address(1), QStringLiteral("/dev/ttyUSB7"));
  QTest::keyClick(&dialog, Qt::Key_3, Qt::AltModifier);
  QTest::keyClicks(Box(dialog, 2)->lineEdit(), QStringLiteral("rfc2217://127.0.0.1:7000"));
  QTest::keyClick(Box(dialog, 2)->lineEdit(), Qt::Key_Return);

  // Return in the edit field was enough to accept the dialog; no button was clicked.
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();
  // Existing lines keep their place and the new ones follow at the end of the section, so COM2 and
  // COM3 come after COM4.
  EXPECT_EQ(ProfileBytes(), QByteArray("; the office machine\n"
                                       "[windows]\n"
                                       "device=Office,PDF,/tmp/office.pdf\n"
                                       "[ports]\n"
                                       "; the desk modem\n"
                                       "COM1=/dev/ttyS0\n"
                                       "COM4=tcp://127.0.0.1:4001\n"
                                       "COM2=/dev/ttyUSB7\n"
                                       "COM3=rfc2217://127.0.0.1:7000\n"));
  // This index also counts from 0: 2 means COM3.
  EXPECT_EQ(platform::SerialPortAddress(2), QStringLiteral("rfc2217://127.0.0.1:7000"));
}

TEST_F(PortsDlgTest, AnAddressThatIsNeitherPathNorServerIsRefused) {
  ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=/dev/ttyS0\n"));
  // Kept to prove that a refused entry leaves the file untouched, byte for byte.
  const QByteArray before = ProfileBytes();
  CPortsDlg dialog(nullptr, 2400, {});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::keyClick(&dialog, Qt::Key_4, Qt::AltModifier);
  // The server form needs a port after the host, and this address has none.
  QTest::keyClicks(Box(dialog, 3)->lineEdit(), QStringLiteral("rfc2217://modem"));
  QTest::keyClick(Box(dialog, 3)->lineEdit(), Qt::Key_Return);
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(boxes.Shown().size(), 1);
  EXPECT_TRUE(boxes.Shown()[0].text.startsWith(QStringLiteral("COM4: \"rfc2217://modem\"")));
  // The focus is on the box at fault again, so the user can correct the address straight away.
  EXPECT_TRUE(Box(dialog, 3)->hasFocus());
  EXPECT_EQ(ProfileBytes(), before);

  // The scheme may be in capitals, and an IPv6 host stands in brackets so that its colons are not
  // taken for the one before the port.
  for (const char *good : {"", "/dev/ttyACM0", "tcp://host.example:23", "RFC2217://[::1]:7000"})
    EXPECT_TRUE(IsValidPortAddress(QLatin1String(good))) << good;
  // Ports 0 and 65536 lie just outside the range 1 to 65535. The others lack a leading slash, a
  // port or a host, contain a space, or use an unsupported scheme.
  for (const char *bad : {"ttyS0", "/dev/tty S0", "tcp://host", "tcp://host:0", "tcp://h:65536",
                          "ftp://host:21", "rfc2217://:7000"})
    EXPECT_FALSE(IsValidPortAddress(QLatin1String(bad))) << bad;
}

QString ResultText(const CPortsDlg &dialog) {
  return platform::ui::ControlText(&dialog, kCtlPortResult);
}

TEST_F(PortsDlgTest, TestShowsTheModemsAnswerOrTheError) {
  testsupport::HostSimChild sim;
  // The simulator gets this process's time scale so both run at the same pace. Its address is read
  // back from Target() afterwards instead of being fixed here.
  ASSERT_TRUE(sim.Start({QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--time-scale"), QString::number(platform::TimeScale())}))
      << "qrb-hostsim did not start";
  ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=" + sim.Target().toUtf8() +
                                      "\nCOM2=/dev/velantra-no-such-device\n"));
  CPortsDlg dialog(nullptr, 2400, {});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto *test1 = platform::ui::ControlAs<QPushButton>(&dialog, kCtlPortTest);
  ASSERT_NE(test1, nullptr);
  test1->setFocus();
  QTest::keyClick(test1, Qt::Key_Space);
  // Read straight after the key press with no waiting, so the port test has to finish within the
  // button's click handler.
  EXPECT_EQ(ResultText(dialog), QStringLiteral("COM1: The modem answered: OK"));

  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(&dialog, kCtlPortTest + 1),
                    Qt::LeftButton);
  EXPECT_TRUE(ResultText(dialog).startsWith(
      QStringLiteral("COM2: /dev/velantra-no-such-device could not be opened")))
      << ResultText(dialog).toStdString();

  // COM1's box still holds the simulator's address, so the same button now has to report a failed
  // open.
  sim.Stop();
  QTest::mouseClick(test1, Qt::LeftButton);
  EXPECT_TRUE(ResultText(dialog).contains(QStringLiteral("could not be opened")))
      << ResultText(dialog).toStdString();
  // Failed port tests are told in the result text alone, without a message box.
  EXPECT_TRUE(boxes.Texts().isEmpty());
}

// What a screen reader hears: each box and Test button named after its port whatever the
// box holds, and the test result read out with its text.
TEST_F(PortsDlgTest, BoxesButtonsAndTheResultAreNamedForScreenReaders) {
  ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM2=/dev/velantra-no-such-device\n"));
  CPortsDlg dialog(nullptr, 2400, kDevices);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const auto name = [](QObject *object) {
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
    return face != nullptr ? face->text(QAccessible::Name) : QStringLiteral("<none>");
  };
  // Only COM2 has an address in the profile, so the loop covers boxes with and without one; the
  // name must be the port in both cases.
  for (int i = 0; i < kPortCount; ++i) {
    SCOPED_TRACE(i);
    const QString port = QStringLiteral("COM%1").arg(i + 1);
    // The box's edit field is what takes the focus and is read out.
    EXPECT_EQ(name(Box(dialog, i)->lineEdit()), port);
    EXPECT_EQ(name(platform::ui::Control(&dialog, kCtlPortTest + i)), "Test " + port);
  }
  QPushButton *test2 = platform::ui::ControlAs<QPushButton>(&dialog, kCtlPortTest + 1);
  test2->setFocus();
  QTest::keyClick(test2, Qt::Key_Space);
  const QString result = name(platform::ui::Control(&dialog, kCtlPortResult));
  EXPECT_TRUE(result.contains("COM2: /dev/velantra-no-such-device could not be opened"))
      << result.toStdString();
}

// Communications Settings opens the dialog from its Ports button.
using PortsFromCommSettingsTest = ProfileFixture;

TEST_F(PortsFromCommSettingsTest, PortsButtonOpensTheDialog) {
  platform::ScriptedMessageBoxes boxes;
  CCommSettingsDlg settings;
  settings.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
  // The click below returns only once the modal dialog has closed, so the step that reads and
  // rejects it must be registered beforehand.
  testsupport::ModalDriver driver;
  QString seenCom1;
  driver.Then(QStringLiteral("d%1").arg(kPortsDialogId), [&](QDialog *dialog) {
    seenCom1 = static_cast<CPortsDlg *>(dialog)->Address(0);
    dialog->reject();
  });
  // Written after the settings dialog was built and shown, so seeing this address proves that the
  // profile is read when the ports dialog opens.
  ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=/dev/ttyUSB3\n"));
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(&settings, kCtlPorts), Qt::LeftButton);
  EXPECT_EQ(driver.Seen(), QStringList{QStringLiteral("d%1").arg(kPortsDialogId)});
  EXPECT_EQ(seenCom1, QStringLiteral("/dev/ttyUSB3"));
  EXPECT_FALSE(driver.TimedOut());
}

} // namespace
} // namespace profile::ui
