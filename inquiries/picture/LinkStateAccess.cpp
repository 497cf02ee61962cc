/*
 * Passes on as plain integers the application's link state and its line's modem state.
 */
#include "inquiries/picture/LinkStateAccess.h"

#include "link/HostLink.h"
#include "link/Line.h"

namespace linkpicture {

int LinkStateValue() {
  return ApplicationLinkState().state;
}

int ModemStateForStatus() {
  return hostlink::ApplicationLine().ModemState();
}

} // namespace linkpicture
