/*
 * A repeating poll matches the front of a step queue to the active modal dialog, while a
 * single-shot deadline empties the queue and closes what is still open. Steps go strictly in queue
 * order, so a front step waiting for another name holds back those behind it. Both timers start in
 * the constructor, so the deadline counts from there.
 */
#include "ModalDriver.h"

#include <QApplication>

namespace testsupport {

ModalDriver::ModalDriver(int deadlineMs) {
  poll_.setInterval(2);
  connect(&poll_, &QTimer::timeout, this, &ModalDriver::Poll);
  deadline_.setSingleShot(true);
  deadline_.setInterval(deadlineMs);
  connect(&deadline_, &QTimer::timeout, this, [this] {
    timedOut_ = true;
    steps_.clear();
    while (QWidget *modal = QApplication::activeModalWidget()) {
      if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
      else
        modal->close();
      // A window that refuses to close stays the active modal, and the loop would spin on it for
      // ever.
      if (QApplication::activeModalWidget() == modal)
        break;
    }
  });
  poll_.start();
  deadline_.start();
}

ModalDriver::~ModalDriver() = default;

void ModalDriver::Then(const QString &dialogName, std::function<void(QDialog *)> step) {
  steps_.push_back({dialogName, std::move(step)});
}

void ModalDriver::Poll() {
  if (steps_.empty())
    return;
  auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
  if (dialog == nullptr || !dialog->isVisible())
    return;
  for (const QPointer<QWidget> &done : handled_)
    if (done == dialog)
      return;
  if (!steps_.front().dialogName.isEmpty() && steps_.front().dialogName != dialog->objectName())
    return;
  // Marked before its step runs: the dialog stays active over later polls and would otherwise use
  // up the next step too.
  handled_.append(dialog);
  seen_.append(dialog->objectName());
  auto step = std::move(steps_.front().action);
  steps_.pop_front();
  // Run outside the poll timer: a step that opens a nested dialog blocks in its modal loop,
  // and only a fresh timer can fire there.
  QPointer<QDialog> target(dialog);
  QTimer::singleShot(0, this, [step = std::move(step), target] {
    if (target)
      step(target);
  });
}

} // namespace testsupport
