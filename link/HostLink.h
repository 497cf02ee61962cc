#pragma once
// The link object that every window talking to the host owns: the front of the link's
// layers (character channel, frame channel, log-on, request exchange), under the names
// the windows use. It reports each step through ReportStatus, returns a LinkCode for
// every operation, and keeps its own buffers, reply counters, trace file and copy of the
// message table. The connection (port, modem, LinkState) outlives the window that made it.

#include "link/CommKit.h"
#include "link/LinkState.h"
#include "link/RequestExchange.h"

class CHostLink : public hostlink::RequestExchange {
public:
  explicit CHostLink(QObject *owner = nullptr) : RequestExchange(owner) {}
};
