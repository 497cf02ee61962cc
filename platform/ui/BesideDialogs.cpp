#include "platform/ui/BesideDialogs.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace platform::ui {

namespace {
constexpr const char *kKeptProperty = "qrbUsableBesideDialogs";
} // namespace

BesideDialogs::BesideDialogs(QWidget *window) : QObject(window), window_(window) {
  window_->setProperty(kKeptProperty, true);
  window_->installEventFilter(this);
}

bool BesideDialogs::Keeps(const QWidget *window) {
  return window != nullptr && window->property(kKeptProperty).toBool();
}

void BesideDialogs::Follow() {
  QWindow *own = window_->windowHandle();
  if (own == nullptr)
    return;
  QWidget *modal = QApplication::activeModalWidget();
  // The window's own box or file dialog blocks it, as it should; following it would put
  // the window on top of its own dialog.
  for (const QWidget *w = modal; w != nullptr; w = w->parentWidget())
    if (w == window_)
      return;
  QWindow *dialog =
      modal != nullptr && modal != window_ ? modal->window()->windowHandle() : nullptr;
  if (dialog != nullptr && modal != dialog_.data()) {
    if (dialog_)
      dialog_->removeEventFilter(this);
    dialog_ = modal;
    modal->installEventFilter(this);
  }
  if (own->transientParent() != dialog)
    own->setTransientParent(dialog);
}

bool BesideDialogs::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (watched == window_) {
    // A dialog opened while the window is up (a message box) would block it.
    if (type == QEvent::WindowBlocked || type == QEvent::Show)
      Follow();
  } else if (watched == dialog_.data() && (type == QEvent::Hide || type == QEvent::Destroy)) {
    watched->removeEventFilter(this);
    dialog_ = nullptr;
    // The dialog has left the modal list already; take the next one, or none.
    QTimer::singleShot(0, this, [this] { Follow(); });
  }
  return false;
}

} // namespace platform::ui
