#pragma once
// The link object that every window talking to the host owns: the front of the link's
// layers (character channel, frame channel, log-on, request exchange), under the names
// the windows use. It tells each step to the status report its owner installs, returns a
// LinkCode for every operation, and keeps its own buffers, reply counters, trace file and
// copy of the message table. It talks over a line (port, modem, sequence numbers), by
// default the application's, which outlives the window that made the link.

#include "link/CommKit.h"
#include "link/Line.h"
#include "link/RequestExchange.h"

class CHostLink : public hostlink::RequestExchange {
public:
  explicit CHostLink(QObject *owner = nullptr, hostlink::Line &line = hostlink::ApplicationLine())
      : RequestExchange(owner, line) {}
};
