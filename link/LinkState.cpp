/*
 * Keeps the link's one record, its one port and a replaceable opener, and closes the old port
 * before another takes its place or the record is reset.
 */
#include "link/LinkState.h"

#include "link/KitPorts.h"

#include <QCoreApplication>

LinkStateRecord LinkState;

namespace {
std::unique_ptr<kit::CommPort> &Port() {
  static std::unique_ptr<kit::CommPort> port;
  return port;
}

PortOpener &Opener() {
  static PortOpener opener;
  return opener;
}
} // namespace

// The pointer is borrowed: SetLinkPort, CloseLinkPort and ResetLinkState destroy the port behind
// it.
kit::CommPort *LinkPort() {
  return Port().get();
}

void SetLinkPort(std::unique_ptr<kit::CommPort> port) {
  CloseLinkPort();
  Port() = std::move(port);
  // The port's socket or device must go while the application object still exists.
  static const bool closesAtExit = [] {
    if (QCoreApplication::instance())
      qAddPostRoutine(CloseLinkPort);
    return true;
  }();
  (void)closesAtExit;
}

void CloseLinkPort() {
  if (Port()) {
    Port()->Close();
    Port().reset();
  }
}

PortOpener SetPortOpener(PortOpener opener) {
  PortOpener previous = std::move(Opener());
  Opener() = std::move(opener);
  return previous;
}

std::unique_ptr<kit::CommPort> OpenLinkPort(const QString &target, long speed) {
  // An empty std::function tests false, and calling it would throw, so the kit's opener takes
  // over.
  if (Opener())
    return Opener()(target, speed);
  return kit::OpenPortTarget(target, speed);
}

void ResetLinkState() {
  CloseLinkPort();
  LinkState = LinkStateRecord();
}
