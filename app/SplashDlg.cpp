/*
 * Builds a frameless window from a table of controls, fills in the notice text and puts a box
 * around the whole. ShowNow then centres it on its parent and has it painted before it returns.
 */
#include "app/SplashDlg.h"

#include "platform/ui/DialogTemplate.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>

namespace app {

const char *const kNoticeText =
    "This program is the property of its maker and is licensed to the carrier's shipping "
    "customers for their own inquiries. Copying it for other uses is not permitted.";

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;

constexpr int kCtlNotice = 1791;

constexpr ControlSpec kControls[] = {
    {1920, ControlKind::Icon, ":/app/velantra.svg", 10, 10, 20, 20},
    {-1, ControlKind::Static, "Velantra For Windows Version 1.0", 40, 10, 150, 10,
     platform::ui::kBold},
    {-1, ControlKind::BlackLine, "", 40, 23, 150, 1},
    {kCtlNotice, ControlKind::Static, "", 40, 29, 150, 40},
};

constexpr platform::ui::DialogSpec kDialog{kSplashDialogId, "", 200, 74, kControls};

} // namespace

CSplashDlg::CSplashDlg(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  platform::ui::BuildDialog(this, kDialog);
  // The table leaves this label's text empty, so the notice appears only when the control is found
  // by its id.
  if (auto *notice = platform::ui::ControlAs<QLabel>(this, kCtlNotice)) {
    notice->setWordWrap(true);
    notice->setText(QString::fromLatin1(kNoticeText));
  }
  auto *border = new QFrame(this);
  border->setFrameShape(QFrame::Box);
  border->setGeometry(rect());
  // The frame spans the whole dialog, so it goes beneath the controls in the stacking order.
  border->lower();
  setModal(false);
}

void CSplashDlg::ShowNow() {
  if (QWidget *owner = parentWidget()) {
    const QRect area = owner->geometry();
    // rect() starts at 0,0, so its centre is the distance from the dialog's corner to its middle.
    move(area.center() - rect().center());
  }
  show();
  raise();
  // Let it map and paint once; nothing the user does is handled during the wait.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  repaint();
}

} // namespace app
