// Request For Information, chosen in the main window, opens the tracer form under the private
// loop; every tracer window's F1 topic ships with the help.
#include "app/CMainFrame.h"
#include "app/CQrbApp.h"
#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/ui/HelpWindow.h"
#include "tests/tracer/TracerFixture.h"
#include "tracer/ui/CTracerDlg.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// trigger() returns only when the form has gone, so whatever has to look at the form is queued on
// timers beforehand.
TEST(TracerCommandTest, RequestForInformationRunsTheFormUntilItCloses) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tracertest::InstallUser(tree));
  platform::ScriptedMessageBoxes boxes;
  int beeps = 0;
  // The beep lambda refers to a local counter, so the earlier services are put back before the
  // test ends.
  const platform::DesktopServices previous =
      platform::SetDesktopServices({{}, [&] { ++beeps; }, {}});
  app::CQrbApp program;
  app::CMainFrame frame;
  frame.SetCommandHandler([&](int id) {
    app::CommandContext context{program, &frame};
    app::RouteCommand(id, context);
  });
  frame.show();

  QPointer<CTracerDlg> form;
  bool sawContact = false;
  // A zero timer fires once an event loop runs, here the one inside trigger(), when the form is on
  // screen.
  QTimer::singleShot(0, [&] {
    for (QWidget *window : QApplication::topLevelWidgets())
      if (auto *tracer = qobject_cast<CTracerDlg *>(window); tracer && tracer->isVisible())
        form = tracer;
    if (form.isNull())
      return;
    // Read before Escape is sent, because the form is freed on closing and the QPointer then turns
    // null.
    sawContact = form->Request().Field(tracer::kShipperNumber) == tracertest::kShipperOnFile;
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.data(),
                    Qt::Key_Escape);
  });
  // Hides a form still open after five seconds so that trigger() can return; a timer still active
  // afterwards shows that Escape closed the form in time.
  QTimer failsafe;
  failsafe.setSingleShot(true);
  QObject::connect(&failsafe, &QTimer::timeout, [&] {
    if (form)
      form->hide();
  });
  failsafe.start(5000);
  frame.Action(app::kCmdRequestForInformation)->trigger(); // returns when the form is gone
  EXPECT_TRUE(failsafe.isActive());
  EXPECT_TRUE(sawContact);
  EXPECT_TRUE(form.isNull()); // freed once closed
  EXPECT_EQ(beeps, 0);        // no longer a placeholder
  EXPECT_TRUE(boxes.Shown().isEmpty());
  frame.SetExitHangUp({});
  platform::SetDesktopServices(previous);
  profile::SetCurrentUserId(QString());
}

// Dialog numbers become help contexts by adding the resource base: 1850 is looked up as
// kHelpResourceBase + 1850.
TEST(TracerCommandTest, EveryTracerWindowHasAHelpTopic) {
  platform::ui::HelpWindow help;
  for (int dialog : {1850, 1780, 1650, 1630, 1640, 1730, 1610})
    EXPECT_FALSE(
        help.UrlOfContext(app::kHelpResourceBase + static_cast<unsigned long>(dialog)).isEmpty())
        << dialog;
}

} // namespace
