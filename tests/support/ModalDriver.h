#pragma once
// Drives modal dialogs from a test: each queued step runs on the next modal dialog that
// opens (found by polling, so it works under exec()). Whatever happens, a dialog left open
// past the deadline is rejected, so no test hangs on a modal loop.
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

namespace testsupport {

class ModalDriver : public QObject {
public:
  explicit ModalDriver(int deadlineMs = 10000);
  ~ModalDriver() override;

  // Queues a step for the next new modal dialog named dialogName ("d1800"); an empty name
  // takes any dialog. Dialogs of other names are left to other drivers.
  void Then(const QString &dialogName, std::function<void(QDialog *dialog)> step);
  // Steps still waiting for a dialog.
  int Pending() const { return static_cast<int>(steps_.size()); }
  // objectNames of the dialogs that steps ran on, in order.
  const QStringList &Seen() const { return seen_; }
  // True when the deadline rejected a dialog.
  bool TimedOut() const { return timedOut_; }

private:
  void Poll();
  struct Step {
    QString dialogName;
    std::function<void(QDialog *)> action;
  };
  std::deque<Step> steps_;
  QList<QPointer<QWidget>> handled_;
  QStringList seen_;
  QTimer poll_;
  QTimer deadline_;
  bool timedOut_ = false;
};

} // namespace testsupport
