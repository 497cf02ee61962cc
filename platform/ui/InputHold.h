#pragma once
// While it lives, the user's input (clicks, keys, wheel, context menu) and close requests
// are held back from the application's windows, except those beside the dialogs (help,
// the line monitor) and those a subclass lets through. A close box must not take a
// window from under a wait.
#include <QObject>

class QEvent;
class QWidget;

namespace platform::ui {

class InputHold : public QObject {
public:
  InputHold();
  ~InputHold() override;
  InputHold(const InputHold &) = delete;
  InputHold &operator=(const InputHold &) = delete;

protected:
  // True to hold event back from window; the default holds everything.
  virtual bool Holds(QWidget *window, QEvent *event);
  bool eventFilter(QObject *watched, QEvent *event) final;
};

} // namespace platform::ui
