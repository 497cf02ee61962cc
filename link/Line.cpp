/*
 * Keeps track of which line the application uses and implements Line itself. The free functions
 * reach the line through ApplicationLine at every call, so a line installed by SetApplicationLine
 * takes effect from the next call on. Ports come from the installed opener or, when that is empty,
 * from the kit.
 */
#include "link/Line.h"

#include "link/KitPorts.h"

#include <QCoreApplication>

namespace hostlink {

namespace {

Line *installedLine = nullptr;

Line &ProgramLine() {
  static Line line;
  return line;
}

void CloseProgramLinePort() {
  ProgramLine().ClosePort();
}

PortOpener &Opener() {
  static PortOpener opener;
  return opener;
}

} // namespace

Line::~Line() {
  ClosePort();
}

void Line::SetPort(std::unique_ptr<CommPort> port) {
  ClosePort();
  port_ = std::move(port);
  // The program's own line outlives the application object, but its port's socket or
  // device must go while that object still exists.
  if (this == &ProgramLine()) {
    // A static initialiser runs once, so setting many ports registers the closing routine no more
    // than once.
    static const bool closesAtExit = [] {
      if (QCoreApplication::instance())
        qAddPostRoutine(CloseProgramLinePort);
      return true;
    }();
    (void)closesAtExit;
  }
}

void Line::ClosePort() {
  if (port_) {
    port_->Close();
    port_.reset();
  }
}

void Line::Reset() {
  ClosePort();
  // Only the record and the port go; a profile given to SetProfile stays.
  record = LinkStateRecord();
}

int Line::ModemState() {
  // Asking changes the record: a stored 7 becomes 4.
  if (record.state >= LinkStates::Online)
    record.state = LinkStates::Online;
  return record.state;
}

bool Line::Lost() const {
  if (record.state < LinkStates::Online)
    return true;
  return !port_ || port_->Status() < 0 || !port_->Carrier();
}

// Having no port does not count as gone here, though Lost reports true for it.
bool Line::PortGone() const {
  return port_ && port_->Status() < 0;
}

Line &ApplicationLine() {
  return installedLine ? *installedLine : ProgramLine();
}

void SetApplicationLine(Line *line) {
  installedLine = line;
}

} // namespace hostlink

hostlink::CommPort *LinkPort() {
  return hostlink::ApplicationLine().Port();
}

void SetLinkPort(std::unique_ptr<hostlink::CommPort> port) {
  hostlink::ApplicationLine().SetPort(std::move(port));
}

void CloseLinkPort() {
  hostlink::ApplicationLine().ClosePort();
}

PortOpener SetPortOpener(PortOpener opener) {
  PortOpener previous = std::move(hostlink::Opener());
  hostlink::Opener() = std::move(opener);
  return previous;
}

std::unique_ptr<hostlink::CommPort> OpenLinkPort(const QString &target, long speed) {
  if (hostlink::Opener())
    return hostlink::Opener()(target, speed);
  return hostlink::OpenPortTarget(target, speed);
}

void ResetLinkState() {
  hostlink::ApplicationLine().Reset();
}
