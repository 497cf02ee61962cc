#include "platform/Desktop.h"

#include <atomic>

namespace platform {

namespace {
DesktopServices services;
std::atomic<int> waitCursorDepth{0}; // link waits in other threads count too
} // namespace

void BeginWaitCursor() {
  if (waitCursorDepth++ == 0 && services.setWaitCursor)
    services.setWaitCursor(true);
}

void EndWaitCursor() {
  // An unmatched end is ignored, so the depth cannot go below zero.
  if (waitCursorDepth == 0)
    return;
  if (--waitCursorDepth == 0 && services.setWaitCursor)
    services.setWaitCursor(false);
}

bool WaitCursorShown() {
  return waitCursorDepth > 0;
}

void Beep() {
  if (services.beep)
    services.beep();
}

bool ShowHelpContents() {
  return services.showHelp && services.showHelp(HelpRequest{true, 0});
}

bool ShowHelpContext(unsigned long context) {
  return services.showHelp && services.showHelp(HelpRequest{false, context});
}

DesktopServices SetDesktopServices(DesktopServices replacement) {
  DesktopServices previous = std::move(services);
  services = std::move(replacement);
  return previous;
}

} // namespace platform
