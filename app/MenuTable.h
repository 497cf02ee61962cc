#pragma once
// Menu 1920, its accelerators and the toolbar, as data: the main frame builds its bars
// from these tables, and the tests check them against the texts users see.
#include <QKeySequence>

#include <span>

namespace app {

struct MenuItemEntry {
  const char *menu;   // the top-level menu the item belongs to
  const char *text;   // item text with its mnemonic
  int id;             // command number
  const char *prompt; // status-bar prompt, exactly as shown
  bool separatorBefore;
  bool checkable; // bar toggles carry a check mark
};

struct AcceleratorEntry {
  QKeyCombination key;
  int id;
};

struct ToolbarButtonEntry {
  int id;
  const char *image; // 74 x 46 picture, resource path
  const char *label; // drawn under the picture in the dialog font
};

std::span<const MenuItemEntry> MainMenuItems();
std::span<const AcceleratorEntry> MainAccelerators();
std::span<const ToolbarButtonEntry> MainToolbarButtons();

// The idle text of the status bar's message pane.
inline constexpr const char *kIdleStatusText = "For Help, press F1";
inline constexpr const char *kMainTitle = "Velantra For Windows 1.0";

} // namespace app
