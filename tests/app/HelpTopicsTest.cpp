#include "AppFixture.h"
#include "app/CommandIds.h"
#include "app/MenuTable.h"
#include "platform/ui/HelpWindow.h"

namespace {

// Every context the program can ask for has a topic in the help that ships with it.
TEST(HelpTopicsTest, EveryWindowAndCommandHasATopic) {
  platform::ui::HelpWindow help;
  QList<unsigned long> contexts = {app::kHelpMainFrame, app::kHelpCommandBase + app::kCmdHelpUsing};
  for (int dialog : {1800, 1810, 1620, 1660, 1665, 1570, 1670, 1851, 1750})
    contexts.append(app::kHelpResourceBase + static_cast<unsigned long>(dialog));
  for (const app::MenuItemEntry &item : app::MainMenuItems())
    contexts.append(app::kHelpCommandBase + static_cast<unsigned long>(item.id));
  for (int id : {app::kCmdFileNew, app::kCmdFileOpen, app::kCmdFileSave, app::kCmdFilePrint})
    contexts.append(app::kHelpCommandBase + static_cast<unsigned long>(id));
  for (unsigned long context : contexts)
    EXPECT_FALSE(help.UrlOfContext(context).isEmpty()) << context;
  EXPECT_TRUE(help.ShowContents());
}

} // namespace
