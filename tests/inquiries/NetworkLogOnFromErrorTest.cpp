// A user added without the packet network's log-on: the error box of the first Track opens
// Network Log-on, and what was typed survives closing the window after the error.
#include "inquiries/ui/CTrackNumbersDlg.h"
#include "link/CHostLink.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/NetworkCredentials.h"
#include "profile/ui/CNetworkLogonDlg.h"
#include "tests/inquiries/EntryDialogDriving.h"
#include "tests/inquiries/HostSimInstallation.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScopedEnv.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using inquirytest::HostSimInstallation;
using inquirytest::Poller;
using inquirytest::TypeHere;
using platform::ui::ControlAs;
using platform::ui::ControlText;

// An 18-character number that the tracking check accepts. It is typed in lower case further down
// and looked for in upper case at the start of the response file.
constexpr char kNumber[] = "1Z4A7E2W0312345677";
constexpr char kMissingLogOn[] =
    "Packet network log-on not set up: see Communications Settings, Network Log-on";

class NetworkLogOnFromErrorTest : public inquirytest::EntryDialogTest {
protected:
  // The base fixture goes first. Setting an empty opener hands back the one in force, which is
  // kept for TearDown before the real Network Log-on opener is installed.
  void SetUp() override {
    EntryDialogTest::SetUp();
    previousOpener_ = CHostLink::SetNetworkLogOnOpener({});
    profile::ui::InstallNetworkLogOnOpener();
  }
  // The opener is static state of CHostLink and would leak into later tests, so it is put back
  // before the base fixture is torn down.
  void TearDown() override {
    CHostLink::SetNetworkLogOnOpener(previousOpener_);
    EntryDialogTest::TearDown();
  }
  // Waits for activation because the typing helpers send keys to whatever has the focus. A window
  // that never becomes active is reported here and not as lost keystrokes later.
  static std::unique_ptr<CTrackNumbersDlg> OpenTracking() {
    auto dlg = std::make_unique<CTrackNumbersDlg>("Package Tracking", false);
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    return dlg;
  }
  static QString BoxText(CTrackNumbersDlg *dlg) {
    return ControlAs<QPlainTextEdit>(dlg, CTrackNumbersDlg::kNumberBox)->toPlainText();
  }
  static void PressTrack(CTrackNumbersDlg *dlg) {
    QTest::mouseClick(ControlAs<QPushButton>(dlg, CTrackNumbersDlg::kTrackButton), Qt::LeftButton);
  }

  CHostLink::NetworkLogOnOpener previousOpener_;
};

TEST_F(NetworkLogOnFromErrorTest, TheErrorOpensNetworkLogOnAndTheTypedNumbersStay) {
  HostSimInstallation install;
  install.SetAccessMethod("S");
  ASSERT_TRUE(install.Start()) << qPrintable(install.Error());
  // Points the log-on file into this installation's own directory, so that the test starts without
  // a stored log-on and the one it saves goes there.
  testsupport::ScopedEnv logOnFile("QRB_NETWORK_LOGON",
                                   QFile::encodeName(install.Directory() + "/network-logon"));
  const QString password = qEnvironmentVariable("QRB_HOSTSIM_NETWORK_PASSWORD", "VL2026");

  // The first Track fails; the clerk answers OK and closes the window.
  auto first = OpenTracking();
  TypeHere(QString::fromLatin1(kNumber).toLower() + "\n");
  PressTrack(first.get());
  ASSERT_EQ(boxes_.Shown().size(), 1);
  EXPECT_TRUE(boxes_.Shown()[0].text.startsWith(kMissingLogOn));
  EXPECT_EQ(boxes_.Shown()[0].action, "&Network Log-on...");
  // Taken after the failed Track, so it is the text as the error left it. The second window must
  // show exactly this.
  const QString typed = BoxText(first.get());
  QTest::keyClick(first->focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(first->isVisible());
  // The dialog is destroyed and not just hidden, so the text in the second window can only come
  // from something that outlives the dialog.
  first.reset();

  // A new window holds the numbers; the error box now leads to Network Log-on.
  auto second = OpenTracking();
  EXPECT_EQ(BoxText(second.get()), typed);
  boxes_.Clear();
  // Picks the action button only in boxes that offer one. For other boxes it returns false and
  // leaves the answer alone.
  boxes_.SetHook([](const platform::MessageRequest &request, platform::Answer *answer) {
    if (!request.action.isEmpty())
      *answer = platform::Answer::Action;
    return !request.action.isEmpty();
  });
  testsupport::ModalDriver driver;
  // Registered before Track is pressed, because the click does not return while the modal log-on
  // window is open.
  driver.Then("d1665", [&](QDialog *logOn) {
    QApplication::setActiveWindow(logOn);
    platform::ui::FocusControl(logOn, profile::ui::kCtlNetworkUser);
    TypeHere("QRBDEMO1");
    QTest::keyClick(logOn->focusWidget(), Qt::Key_Tab);
    TypeHere(password);
    QTest::keyClick(logOn->focusWidget(), Qt::Key_Return);
  });
  PressTrack(second.get());
  EXPECT_EQ(driver.Seen(), QStringList{"d1665"});
  EXPECT_FALSE(driver.TimedOut());
  // Reads the credentials back through the profile code, which shows that they were stored and not
  // merely accepted by the window.
  const profile::CredentialsResult saved = profile::LoadNetworkCredentials();
  ASSERT_EQ(saved.status, profile::CredentialsStatus::Ok);
  EXPECT_EQ(saved.credentials.user, "QRBDEMO1");

  // Tracking again goes through; the tracked numbers are no longer kept.
  boxes_.SetHook({});
  boxes_.Clear();
  // Has to exist before the click: it runs while Track is still working, ends the response window
  // once the batch is complete, and returns true to stop polling.
  Poller closer([&] {
    CResponseDlg *response = second->Batch().ResponseWindow();
    if (response == nullptr || ControlText(response, 950) != "Inquiries Completed")
      return false;
    QTest::keyClick(response, Qt::Key_Escape);
    return true;
  });
  QApplication::setActiveWindow(second.get());
  PressTrack(second.get());
  EXPECT_EQ(boxes_.Texts(), QStringList{}) << qPrintable(install.SimulatorLog().right(2000));
  EXPECT_TRUE(install.ResponseFile().startsWith(kNumber));
  EXPECT_EQ(BoxText(second.get()), "");
  QTest::keyClick(second.get(), Qt::Key_Escape);
  second.reset();
  // A third window starts empty, the counterpart of the failed Track, after which the text was
  // kept.
  EXPECT_EQ(BoxText(OpenTracking().get()), "");
}

} // namespace
