/*
 * Reads the shared link state, directly for pictures and through CHostLink for status texts.
 */
#include "inquiries/picture/LinkStateAccess.h"

#include "link/HostLink.h"
#include "link/LinkState.h"

namespace linkpicture {

int LinkStateValue() {
  return LinkState.state;
}

int ModemStateForStatus() {
  return CHostLink::GetModemState();
}

} // namespace linkpicture
