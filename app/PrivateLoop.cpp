/*
 * Blocks the caller in a nested event loop while a form is visible, and filters the application's
 * events meanwhile. The guard sits on the application object, so it sees events before their
 * receivers do. It swallows user input for the main window and lets painting and timers through.
 * The loop ends when the form hides or is destroyed.
 */
#include "app/PrivateLoop.h"

#include "app/OpenService.h"
#include "platform/Desktop.h"
#include "platform/ui/InputEvents.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWindow>

namespace app {

namespace {

// Presses only: moves, releases and wheel turns over the main window are dropped without raising
// the form or beeping.
bool IsActivation(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
         type == QEvent::KeyPress || type == QEvent::NonClientAreaMouseButtonPress;
}

class PrivateLoopGuard : public QObject {
public:
  PrivateLoopGuard(QWidget *mainWindow, QWidget *form, QEventLoop *loop)
      : mainWindow_(mainWindow), form_(form), loop_(loop) {}

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == form_ && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
      // Close may still be refused by the form; only a hidden form ends the loop.
      if (event->type() == QEvent::Hide)
        loop_->quit();
      return false;
    }
    if (!platform::ui::IsUserInput(event->type()) || mainWindow_.isNull() ||
        !BelongsToMainWindow(watched))
      return false;
    if (IsActivation(event->type()) && !form_.isNull()) {
      form_->raise();
      form_->activateWindow();
      platform::Beep();
    }
    return true; // the main window waits for the form
  }

private:
  // Compares top-level windows, so a form with a window of its own keeps its input even if the
  // main window is its parent. Input reaches the QWindow before any widget, hence the second test.
  bool BelongsToMainWindow(QObject *watched) const {
    if (auto *widget = qobject_cast<QWidget *>(watched))
      return widget->window() == mainWindow_.data();
    if (auto *window = qobject_cast<QWindow *>(watched))
      return window == mainWindow_->windowHandle();
    return false;
  }

  QPointer<QWidget> mainWindow_;
  QPointer<QWidget> form_;
  QEventLoop *loop_;
};

} // namespace

void RunUnderPrivateLoop(QWidget *mainWindow, QWidget *form) {
  if (form == nullptr) {
    ShowOutOfMemory();
    return;
  }
  QPointer<QWidget> guardForm(form);
  // A form already hidden would send no Hide event, and the loop would wait for ever.
  if (form->isVisible()) {
    QEventLoop loop;
    PrivateLoopGuard guard(mainWindow, form, &loop);
    // Covers a form deleted while the loop runs; guardForm is then null and the delete below does
    // nothing.
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    qApp->installEventFilter(&guard); // sees the form's events too
    loop.exec();
    qApp->removeEventFilter(&guard);
  }
  delete guardForm.data();
}

} // namespace app
