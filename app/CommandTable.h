#pragma once
// The command table of the application: every menu item, accelerator and toolbar button
// number routes to the service it opens.
#include <span>

class QWidget;

namespace app {

class CQrbApp;
class CMainFrame;

struct CommandContext {
  CQrbApp &app;
  CMainFrame *frame;
};

struct CommandEntry {
  int id;
  void (*handler)(CommandContext &context);
};

std::span<const CommandEntry> CommandTable();

// Looks id up and runs its handler; false when the table has no entry for it.
bool RouteCommand(int id, CommandContext &context);

// Stands in for a service whose window is not built yet.
void PlaceholderService(CommandContext &context);

} // namespace app
