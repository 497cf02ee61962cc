// The keyboard path of every dialog: Tab walks its controls in the order of its control
// table, and the controls added for daily use come after all of the original ones.
#include "AppFixture.h"
#include "inquiries/ui/CRefTrackDlg.h"
#include "inquiries/ui/CShipTrackDlg.h"
#include "inquiries/ui/CTimeInTransitDlg.h"
#include "inquiries/ui/CTrackNumbersDlg.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ui/CCommSettingsDlg.h"
#include "profile/ui/CNetworkLogonDlg.h"
#include "profile/ui/CPortsDlg.h"
#include "profile/ui/CSystemSettingsDlg.h"
#include "responses/ui/CResponseDlg.h"
#include "responses/ui/ResponsePrinting.h"
#include "tracer/ui/CTracerDlg.h"

#include <QComboBox>
#include <QSet>

#include <functional>
#include <memory>

namespace {

// The control id of a widget named "c<id>", or of the control it is part of.
int ControlIdOf(const QWidget *widget, const QWidget *dialog) {
  for (const QWidget *w = widget; w != nullptr && w != dialog; w = w->parentWidget())
    if (w->objectName().startsWith(QLatin1Char('c'))) {
      bool ok = false;
      const int id = w->objectName().mid(1).toInt(&ok);
      if (ok)
        return id;
    }
  return 0;
}

// The dialog's controls in the order its control table made them.
QList<int> TableOrder(const QWidget *dialog) {
  QList<int> ids;
  for (const QWidget *w : dialog->findChildren<QWidget *>())
    if (const int id = ControlIdOf(w, dialog); id != 0 && !ids.contains(id))
      ids << id;
  return ids;
}

// The controls Tab reaches, starting from the first one, once round.
QList<int> TabWalk(QDialog *dialog) {
  dialog->show();
  QApplication::setActiveWindow(dialog);
  QWidget *first = nullptr;
  for (int id : TableOrder(dialog)) {
    QWidget *control = platform::ui::Control(dialog, id);
    if (control != nullptr && control->isEnabled() && control->isVisible() &&
        (control->focusPolicy() & Qt::TabFocus)) {
      first = control;
      break;
    }
  }
  if (first == nullptr)
    return {};
  first->setFocus(Qt::TabFocusReason);
  QList<int> walk;
  for (int step = 0; step < 200; ++step) {
    const int id = ControlIdOf(QApplication::focusWidget(), dialog);
    if (!walk.isEmpty() && id == walk.front())
      break;
    walk << id;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  return walk;
}

struct DialogCase {
  const char *name;
  std::function<std::unique_ptr<QDialog>()> make;
  QSet<int> additions; // controls added for daily use
};

class TabOrderTest : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    MakeUser("NAAA111", "111111");
    profile::SetCurrentUserId("NAAA111");
  }
};

TEST_F(TabOrderTest, AdditionsComeAfterTheOriginalControlsInEveryDialog) {
  const DialogCase cases[] = {
      {"Communications Settings",
       [] { return std::make_unique<profile::ui::CCommSettingsDlg>(); },
       {profile::ui::kCtlPorts, profile::ui::kCtlNetworkLogon}},
      {"Network Log-on", [] { return std::make_unique<profile::ui::CNetworkLogonDlg>(); }, {}},
      {"Ports",
       [] {
         return std::make_unique<profile::ui::CPortsDlg>(nullptr, 2400,
                                                         QList<platform::SerialDevice>{});
       },
       {}},
      {"System Settings", [] { return std::make_unique<profile::ui::CSystemSettingsDlg>(); }, {}},
      {"Package Tracking",
       [] { return std::make_unique<CTrackNumbersDlg>(QStringLiteral("Package Tracking"), false); },
       {}},
      {"Reference Number Tracking", [] { return std::make_unique<CRefTrackDlg>(); }, {}},
      {"Shipment Tracking", [] { return std::make_unique<CShipTrackDlg>(); }, {}},
      {"Time In Transit", [] { return std::make_unique<CTimeInTransitDlg>(); }, {}},
      {"Request For Information", [] { return std::make_unique<CTracerDlg>(); }, {}},
      {"RESPONSE",
       [] {
         auto response = std::make_unique<CResponseDlg>(0, std::function<void()>{}, nullptr);
         // Every button as after a finished batch.
         for (int id : {int(CResponseDlg::kPrevious), int(CResponseDlg::kNext),
                        int(CResponseDlg::kPrint), int(CResponseDlg::kPrintLetter),
                        int(CResponseDlg::kCloseButton), responses::ui::kSaveAsPdfButton,
                        int(CResponseDlg::kSummaryButton), int(CResponseDlg::kSaveBatchButton),
                        int(CResponseDlg::kExportButton), responses::ui::kAllLettersButton})
           platform::ui::EnableControl(response.get(), id, true);
         return response;
       },
       {responses::ui::kSaveAsPdfButton, CResponseDlg::kSummaryButton,
        CResponseDlg::kSaveBatchButton, CResponseDlg::kExportButton,
        responses::ui::kAllLettersButton}},
  };
  for (const DialogCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QDialog> dialog = c.make();
    const QList<int> table = TableOrder(dialog.get());
    const QList<int> walk = TabWalk(dialog.get());
    ASSERT_FALSE(walk.isEmpty());
    // What the walk should be: the original controls in table order, then the additions.
    QList<int> expected;
    for (bool added : {false, true})
      for (int id : table)
        if (walk.contains(id) && c.additions.contains(id) == added)
          expected << id;
    EXPECT_EQ(walk, expected);
    dialog->hide();
  }
}

// The keyboard path the original dialog had: Tab from the port reaches the speed, and Down
// there changes it.
TEST_F(TabOrderTest, TabFromTheComPortReachesTheBaudRate) {
  profile::ui::CCommSettingsDlg dialog;
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  platform::ui::FocusControl(&dialog, profile::ui::kCtlComPort);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  auto *speed = platform::ui::ControlAs<QComboBox>(&dialog, profile::ui::kCtlBaudRate);
  ASSERT_NE(speed, nullptr);
  const int before = speed->currentIndex();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(speed->currentIndex(), before + 1);
}

} // namespace
