#include "link/ui/LineHangUp.h"

#include "link/CHostLink.h"
#include "platform/ui/InputHold.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace hostlink::ui {

namespace {

struct HangUpListener {
  QPointer<QObject> context;
  std::function<void()> listener;
};

std::vector<HangUpListener> &Listeners() {
  static std::vector<HangUpListener> listeners;
  return listeners;
}

void TellListeners() {
  std::vector<HangUpListener> &listeners = Listeners();
  std::erase_if(listeners, [](const HangUpListener &l) { return l.context.isNull(); });
  // A listener may add another; go through a copy.
  const std::vector<HangUpListener> now = listeners;
  for (const HangUpListener &l : now)
    if (!l.context.isNull())
      l.listener();
}

} // namespace

void OnLineHungUp(QObject *context, std::function<void()> listener) {
  Listeners().push_back({context, std::move(listener)});
}

bool CanHangUpLine() {
  return ApplicationLinkState().state >= LinkStates::Online && !CHostLink::Busy();
}

bool HangUpLine(const std::function<void(const QString &text)> &report) {
  if (!CanHangUpLine())
    return false;
  platform::ui::InputHold hold;
  bool hungUp = false;
  {
    CHostLink link;
    link.SetStatusReport([&report](int, const QString &text) {
      if (!text.isEmpty() && report)
        report(text);
    });
    hungUp = link.HangUpIfOnline();
  }
  TellListeners();
  return hungUp;
}

} // namespace hostlink::ui
