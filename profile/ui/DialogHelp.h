#pragma once
// F1 in a dialog opens the help topic of the dialog: context 0x20000 plus its number.
class QWidget;

namespace profile::ui {

inline constexpr unsigned long kHelpDialogBase = 0x20000;

// Makes F1 inside window open the topic of dialog number dialogId.
void InstallDialogHelp(QWidget *window, int dialogId);

} // namespace profile::ui
