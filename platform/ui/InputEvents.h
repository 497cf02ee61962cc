#pragma once
// The events by which a user acts on a window (clicks, keys, wheel, context menu): what a
// wait holds back from the windows that must not start anything meanwhile.
#include <QEvent>

namespace platform::ui {

inline bool IsUserInput(QEvent::Type type) {
  switch (type) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::Shortcut:
  case QEvent::ShortcutOverride:
  case QEvent::Wheel:
  case QEvent::ContextMenu:
  case QEvent::TouchBegin:
  case QEvent::NonClientAreaMouseButtonPress:
  case QEvent::NonClientAreaMouseButtonDblClick:
    return true;
  default:
    return false;
  }
}

} // namespace platform::ui
