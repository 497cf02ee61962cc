#include "link/ui/LinkStateAccess.h"

#include "link/CHostLink.h"
#include "link/Line.h"

namespace hostlink::ui {

int LinkStateValue() {
  return ApplicationLinkState().state;
}

int ModemStateForStatus() {
  return hostlink::ApplicationLine().ModemState();
}

} // namespace hostlink::ui
