/*
 * Filters events application-wide for the lifetime of the object, swallowing user input and close
 * events unless BesideDialogs keeps the window or Holds lets them through.
 */
#include "platform/ui/InputHold.h"

#include "platform/ui/BesideDialogs.h"
#include "platform/ui/InputEvents.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace platform::ui {

InputHold::InputHold() {
  qApp->installEventFilter(this);
}

InputHold::~InputHold() {
  qApp->removeEventFilter(this);
}

bool InputHold::Holds(QWidget *, QEvent *) {
  return true;
}

bool InputHold::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  const bool closing = type == QEvent::Close;
  if ((!closing && !IsUserInput(type)) || !watched->isWidgetType())
    return false;
  // An event for a child widget is judged by its top-level window, which is what Holds receives.
  QWidget *window = static_cast<QWidget *>(watched)->window();
  if (BesideDialogs::Keeps(window) || !Holds(window, event))
    return false;
  // A close event left accepted closes the window even when it is not delivered.
  if (closing)
    event->ignore();
  return true;
}

} // namespace platform::ui
