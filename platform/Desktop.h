#pragma once
// Wait cursor, beep and help. The widget library installs the real services at start-up;
// until then (and in tests that install their own) these calls are harmless no-ops.
#include <QString>

#include <functional>

namespace platform {

// Shows the wait cursor (nested calls count) until the matching EndWaitCursor.
void BeginWaitCursor();
// Restores the cursor shown before the matching BeginWaitCursor.
void EndWaitCursor();
// True while at least one BeginWaitCursor is outstanding.
bool WaitCursorShown();

// Shows the wait cursor for the lifetime of the object.
class WaitCursor {
public:
  WaitCursor() { BeginWaitCursor(); }
  ~WaitCursor() { EndWaitCursor(); }
  WaitCursor(const WaitCursor &) = delete;
  WaitCursor &operator=(const WaitCursor &) = delete;
};

// Sounds the system beep.
void Beep();

// What a help request asks for: the contents, or the topic of a context number.
struct HelpRequest {
  bool contents = true;
  unsigned long context = 0;
};

// Opens the program's help at its contents; false when there is no help to show.
bool ShowHelpContents();
// Opens the program's help at the topic of a context number; false when none is found.
bool ShowHelpContext(unsigned long context);

// Services behind the calls above; each may be empty.
struct DesktopServices {
  std::function<void(bool on)> setWaitCursor;
  std::function<void()> beep;
  std::function<bool(const HelpRequest &)> showHelp;
};

// Installs the services used from now on; returns the previous ones.
DesktopServices SetDesktopServices(DesktopServices services);

} // namespace platform
