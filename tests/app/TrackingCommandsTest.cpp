// The Services menu's tracking commands, chosen in the main window, go through the command
// table and open their dialogs modally over the window; closing a dialog frees it.
#include "AppFixture.h"
#include "app/CMainFrame.h"
#include "app/CQrbApp.h"
#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "inquiries/ui/CTrackNumbersDlg.h"
#include "platform/ui/DialogTemplate.h"

#include <QAction>
#include <QPointer>

namespace {

class TrackingCommandsTest : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    frame = std::make_unique<app::CMainFrame>();
    // As the program wires its window: every command goes to the command table.
    frame->SetCommandHandler([this](int id) {
      app::CommandContext context{program, frame.get()};
      routed.append(id);
      app::RouteCommand(id, context);
    });
    frame->resize(640, 480);
    frame->show();
  }
  void TearDown() override {
    frame->SetExitHangUp({});
    frame.reset();
    AppFixture::TearDown();
  }
  app::CQrbApp program;
  std::unique_ptr<app::CMainFrame> frame;
  QList<int> routed;
};

TEST_F(TrackingCommandsTest, MenuCommandsOpenTheTrackingDialogs) {
  const struct {
    int command;
    const char *dialogName;
    const char *title;
    const char *label;
    bool controlNumbers;
    unsigned long helpContext;
  } cases[] = {
      {app::kCmdPackageTracking, "d1670", "Package Tracking",
       "Enter Up To 20 Tracking Numbers:", false, 0x20000 + 1670},
      {app::kCmdDeliveryConfirmation, "d1851", "Delivery Confirmation",
       "Enter Up To 20 Control Numbers:", true, 0x20000 + 1851},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(c.command, c.controlNumbers ? 2040 : 2070);
    QAction *item = frame->Action(c.command);
    ASSERT_NE(item, nullptr);

    testsupport::ModalDriver driver;
    QPointer<QDialog> opened;
    driver.Then(QString::fromLatin1(c.dialogName), [&](QDialog *shown) {
      opened = shown;
      EXPECT_TRUE(shown->isModal());
      EXPECT_EQ(shown->parentWidget(), frame.get());
      EXPECT_EQ(shown->windowTitle(), c.title);
      EXPECT_EQ(platform::ui::ControlText(shown, CTrackNumbersDlg::kLabel), c.label);
      auto *dialog = qobject_cast<CTrackNumbersDlg *>(shown);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->ControlNumbers(), c.controlNumbers);
      EXPECT_EQ(dialog->NumberKind(), c.controlNumbers ? "Control Number" : "Tracking Number");
      // F1 from the number box, where the focus is, opens this window's own topic.
      QTest::keyClick(platform::ui::Control(shown, CTrackNumbersDlg::kNumberBox), Qt::Key_F1);
      EXPECT_EQ(helpRequests, QList<unsigned long>{c.helpContext});
      Click(shown, CTrackNumbersDlg::kCancelButton);
      EXPECT_FALSE(shown->isVisible());
    });
    routed.clear();
    helpRequests.clear();
    item->trigger(); // returns once the modal dialog has closed
    EXPECT_EQ(routed, QList<int>{c.command});
    EXPECT_EQ(driver.Seen(), QStringList{QString::fromLatin1(c.dialogName)});
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_TRUE(opened.isNull()); // the closed dialog was freed
  }
  EXPECT_TRUE(boxes.Shown().isEmpty());
  EXPECT_EQ(beeps, 0); // neither command is a placeholder
}

} // namespace
