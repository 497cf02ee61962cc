#pragma once
// The start-up panel (dialog 1790): no caption, no buttons; centred over the main window.
#include "platform/ui/DialogTemplate.h"

#include <QDialog>

namespace app {

inline constexpr int kSplashDialogId = 1790;
inline constexpr int kSplashMs = 4000;

class CSplashDlg : public QDialog {
  Q_OBJECT
public:
  explicit CSplashDlg(QWidget *parent = nullptr);

  // Shows the panel centred over its parent and paints it at once.
  void ShowNow();
};

// Makes control 1920 of the start-up panel and the About box: the enlarged icon.
QWidget *MakeEnlargedIcon(const platform::ui::ControlSpec &spec, QWidget *parent);

// Puts the notice of the start-up panel and the About box into the label controlId.
void ShowNotice(QWidget *dialog, int controlId);

} // namespace app
