#include "link/ui/LineHangUp.h"

#include "link/HostLink.h"
#include "platform/ui/InputHold.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace hostlink::ui {

namespace {

class HangUpLink : public CHostLink {
public:
  explicit HangUpLink(const std::function<void(const QString &)> &report) : report_(report) {}
  void ReportStatus(int, const QString &text) override {
    if (!text.isEmpty() && report_)
      report_(text);
  }

private:
  const std::function<void(const QString &)> &report_;
};

} // namespace

bool CanHangUpLine() {
  return ApplicationLinkState().state >= LinkStates::Online && !CHostLink::Busy();
}

bool HangUpLine(const std::function<void(const QString &text)> &report) {
  if (!CanHangUpLine())
    return false;
  platform::ui::InputHold hold;
  HangUpLink link(report);
  return link.HangUpIfOnline();
}

} // namespace hostlink::ui
