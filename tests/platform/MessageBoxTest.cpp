/*
 * Checks what callers of ShowMessage and ShowMessageWithAction get back, first from a scripted
 * responder and then from real Qt boxes. A ScriptedMessageBoxes object takes over the answering
 * while it lives: it records the requests and answers through a hook, a queue or the default OK.
 * The widget tests install the real responder instead, and set a zero-delay timer before showing
 * the box, because the call blocks until the box is answered. The responder is shared by the whole
 * process, so those tests clear it at their end.
 */
#include "platform/MessageBox.h"
#include "platform/ui/WidgetServices.h"
#include "tests/support/QtPrint.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

// Safety net: never leave a modal box open.
class ModalGuard {
public:
  // The timer repeats every two seconds, so a box that opens late is closed too. It fires inside
  // the modal box's own event loop, and destroying the guard stops it.
  ModalGuard() {
    timer_.setInterval(2000);
    QObject::connect(&timer_, &QTimer::timeout, [] {
      if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
    });
    timer_.start();
  }

private:
  QTimer timer_;
};

TEST(ScriptedMessageBoxes, RecordsEveryBoxWithItsDefaultCaption) {
  platform::ScriptedMessageBoxes boxes;
  platform::ShowMessage("first");
  platform::ShowMessage("second", "ERROR", Buttons::OkCancel, Icon::Warning);
  ASSERT_EQ(boxes.Shown().size(), 2);
  EXPECT_EQ(boxes.Shown()[0].caption, "Velantra");
  EXPECT_EQ(boxes.Shown()[0].buttons, Buttons::Ok);
  EXPECT_EQ(boxes.Shown()[0].icon, Icon::None);
  EXPECT_EQ(boxes.Shown()[1].caption, "ERROR");
  EXPECT_EQ(boxes.Shown()[1].buttons, Buttons::OkCancel);
  EXPECT_EQ(boxes.Shown()[1].icon, Icon::Warning);
  EXPECT_EQ(boxes.Texts(), QStringList({"first", "second"}));
}

TEST(ScriptedMessageBoxes, AnswersFromTheQueueThenOk) {
  platform::ScriptedMessageBoxes boxes;
  boxes.Queue(Answer::Cancel);
  boxes.Queue(Answer::Cancel);
  // A box with OK only can only be answered OK, whatever the script says; it still uses
  // up the queued answer, so the script follows the boxes in order.
  EXPECT_EQ(platform::ShowMessage("ok only"), Answer::Ok);
  // The OK-only box used up the first Cancel, so this box gets the second. The queue is then
  // empty, and the next box gets OK.
  EXPECT_EQ(platform::ShowMessage("q", "Message", Buttons::OkCancel), Answer::Cancel);
  EXPECT_EQ(platform::ShowMessage("q", "Message", Buttons::OkCancel), Answer::Ok);
}

TEST(ScriptedMessageBoxes, HookSeesTheBoxAndMayAnswer) {
  platform::ScriptedMessageBoxes boxes;
  boxes.SetHook([](const platform::MessageRequest &request, Answer *answer) {
    // Returning false declines the box: "other" then gets OK, since nothing is queued.
    if (request.text != "cancel me")
      return false;
    *answer = Answer::Cancel;
    return true;
  });
  EXPECT_EQ(platform::ShowMessage("cancel me", "X", Buttons::OkCancel), Answer::Cancel);
  EXPECT_EQ(platform::ShowMessage("other", "X", Buttons::OkCancel), Answer::Ok);
}

TEST(ScriptedMessageBoxes, NestedRespondersRestoreTheOuterOne) {
  platform::ScriptedMessageBoxes outer;
  {
    // The inner object answers until the block ends; after that outer answers again, and it must
    // not have recorded "inner".
    platform::ScriptedMessageBoxes inner;
    platform::ShowMessage("inner");
    EXPECT_EQ(inner.Shown().size(), 1);
  }
  platform::ShowMessage("outer");
  EXPECT_EQ(outer.Texts(), QStringList({"outer"}));
}

// The real responder shows a modal QMessageBox; a timer answers it through its buttons.
TEST(WidgetMessageBoxes, ShowRealBoxAndReturnTheButtonPressed) {
  platform::ui::InstallWidgetServices();
  struct Case {
    QAbstractButton *(*pick)(QMessageBox *);
    Answer expected;
  };
  const Case cases[] = {
      {[](QMessageBox *box) { return box->button(QMessageBox::Cancel); }, Answer::Cancel},
      {[](QMessageBox *box) { return box->button(QMessageBox::Ok); }, Answer::Ok},
  };
  for (const Case &c : cases) {
    QString seenCaption, seenText;
    int buttonCount = 0;
    // This fires only once an event loop runs, which is the box's own, so the box is already the
    // active modal widget. The captured locals are still alive then, since ShowMessage returns
    // only after the box closes.
    QTimer::singleShot(0, [&] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (!box)
        return;
      seenCaption = box->windowTitle();
      seenText = box->text();
      buttonCount = static_cast<int>(box->buttons().size());
      if (QAbstractButton *button = c.pick(box))
        button->click();
      else
        box->reject();
    });
    const ModalGuard guard;
    const Answer answer =
        platform::ShowMessage("Delete it?", "WARNING", Buttons::OkCancel, Icon::Warning);
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(seenCaption, "WARNING");
    EXPECT_EQ(seenText, "Delete it?");
    EXPECT_EQ(buttonCount, 2);
  }
  platform::SetMessageBoxResponder(nullptr);
}

// A box is wide enough for its whole caption, and an action button answers Action.
TEST(WidgetMessageBoxes, CaptionFitsAndTheActionButtonAnswers) {
  platform::ui::InstallWidgetServices();
  const QString caption = QStringLiteral("TRACER ERROR MESSAGE(S)");
  int width = 0, needed = 0;
  QString actionText;
  QTimer::singleShot(0, [&] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box)
      return;
    width = box->width();
    // The caption is measured in the title bar's font, not the box's, as the two can differ in
    // width.
    needed = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(caption);
    for (QAbstractButton *button : box->buttons())
      if (box->buttonRole(button) == QMessageBox::ActionRole) {
        actionText = button->text();
        button->click();
        return;
      }
    // Without an action button the box is still closed, so the test fails on the answer rather
    // than hanging.
    box->reject();
  });
  const ModalGuard guard;
  const Answer answer = platform::ShowMessageWithAction("X", caption, Icon::None, nullptr,
                                                        QStringLiteral("&Network Log-on..."));
  EXPECT_EQ(answer, Answer::Action);
  EXPECT_EQ(actionText, "&Network Log-on...");
  // Room for the caption and the title bar's buttons.
  EXPECT_GE(width, needed + 96) << needed;
  platform::SetMessageBoxResponder(nullptr);
}

} // namespace
