/*
 * Ties F1 in a window to a help topic; the window owns the shortcut, so both go together.
 */
#include "profile/ui/DialogHelp.h"

#include "platform/Desktop.h"

#include <QShortcut>
#include <QWidget>

namespace profile::ui {

void InstallDialogHelp(QWidget *window, int dialogId) {
  auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F1), window);
  shortcut->setContext(Qt::WindowShortcut);
  // Dialog 1810 (0x712) gives context 0x20712.
  const unsigned long context = kHelpDialogBase + static_cast<unsigned long>(dialogId);
  QObject::connect(shortcut, &QShortcut::activated, window,
                   [context] { platform::ShowHelpContext(context); });
}

} // namespace profile::ui
