#include "link/ui/StatusLine.h"

#include "link/ui/CLinkStateButton.h"
#include "link/ui/LinkStateAccess.h"
#include "platform/ui/DialogTemplate.h"

namespace hostlink::ui {

void SetStatusLine(QWidget *window, int statusControl, const QString &text) {
  if (!window || text.isEmpty())
    return;
  platform::ui::SetControlText(window, statusControl, text);
}

void ShowLinkOnline(QWidget *window, int statusControl, CLinkStateButton *picture) {
  const bool online = ModemStateForStatus() == 4;
  SetStatusLine(window, statusControl, QString::fromLatin1(online ? kModemOnLine : kModemOffLine));
  if (picture)
    picture->Invalidate();
}

void ReportStatusTo(QWidget *window, int statusControl, CLinkStateButton *picture,
                    const QString &text, bool markPicture) {
  if (text.isEmpty())
    return;
  SetStatusLine(window, statusControl, text);
  if (markPicture && picture)
    picture->Invalidate();
}

} // namespace hostlink::ui
