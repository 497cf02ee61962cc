#include "app/PrivateLoop.h"
#include "AppFixture.h"
#include "app/CMainFrame.h"
#include "app/CQrbView.h"
#include "app/OpenService.h"

#include <QToolBar>

namespace {

class PrivateLoopTest : public AppFixture {
protected:
  // Runs the private loop for form, hiding the form after 5 s should the loop not end by
  // itself; true when it ended in time.
  static bool RunWithFailsafe(app::CMainFrame *frame, QDialog *form) {
    QPointer<QDialog> watch(form);
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, [&] {
      if (watch)
        watch->hide();
    });
    failsafe.start(5000);
    app::RunUnderPrivateLoop(frame, form);
    return failsafe.isActive();
  }
};

TEST_F(PrivateLoopTest, MainWindowInputIsDroppedWithABeepUntilTheFormHides) {
  app::CMainFrame frame;
  QList<int> commands;
  frame.SetCommandHandler([&](int id) { commands.append(id); });
  frame.show();
  auto *form = new QDialog(&frame);
  QPointer<QDialog> watch(form);
  form->show();
  int formKeys = 0;
  QTimer::singleShot(0, [&] {
    QTest::mouseClick(frame.ToolBar()->widgetForAction(frame.Action(2070)), Qt::LeftButton);
    QTest::keyClick(frame.View(), Qt::Key_A);
    auto *edit = new QLineEdit(form);
    QObject::connect(edit, &QLineEdit::textEdited, [&] { ++formKeys; });
    QTest::keyClicks(edit, "ab"); // the form itself still works
    frame.View()->repaint();      // and the rest of the program paints
    form->hide();
  });
  EXPECT_TRUE(RunWithFailsafe(&frame, form));
  EXPECT_TRUE(commands.isEmpty());
  EXPECT_EQ(beeps, 2); // the click and the key
  EXPECT_EQ(formKeys, 2);
  EXPECT_TRUE(watch.isNull()); // freed when it was hidden
  QTest::mouseClick(frame.ToolBar()->widgetForAction(frame.Action(2070)), Qt::LeftButton);
  EXPECT_EQ(commands, QList<int>{2070}); // the main window answers again
}

TEST_F(PrivateLoopTest, FailedAllocationsSayOutOfMemory) {
  app::RunUnderPrivateLoop(nullptr, nullptr);
  EXPECT_EQ(app::RunAllocatedModal<QDialog>(nullptr), QDialog::Rejected);
  ASSERT_EQ(boxes.Shown().size(), 2);
  for (const platform::MessageRequest &box : boxes.Shown()) {
    EXPECT_EQ(box.text, " System out of Memory ");
    EXPECT_EQ(box.caption, "Velantra");
  }
}

} // namespace

namespace {

TEST_F(PrivateLoopTest, AFormThatDeletesItselfOnCloseEndsTheLoop) {
  app::CMainFrame frame;
  frame.show();
  auto *form = new QDialog(&frame);
  form->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<QDialog> watch(form);
  form->show();
  QTimer::singleShot(0, form, &QWidget::close);
  EXPECT_TRUE(RunWithFailsafe(&frame, form));
  EXPECT_TRUE(watch.isNull());
}

} // namespace
