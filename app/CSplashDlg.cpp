/*
 * Lays out the frameless start-up panel from a constant control table and shows it at once. The
 * constructor builds the controls, with MakeEnlargedIcon supplying the custom one, then fills in
 * the notice by its control number. ShowNow places, shows and paints the panel without waiting for
 * the main message loop.
 */
#include "app/CSplashDlg.h"

#include "app/CEnlargedIcon.h"
#include "platform/ui/DialogTemplate.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>

namespace app {

namespace {

constexpr const char *kNoticeText =
    "This program is the property of its maker and is licensed to the carrier's shipping "
    "customers for their own inquiries. Copying it for other uses is not permitted.";

using platform::ui::ControlKind;
using platform::ui::ControlSpec;

constexpr int kCtlNotice = 1791;

constexpr ControlSpec kControls[] = {
    {1920, ControlKind::Custom, "", 8, 8, 48, 42},
    {-1, ControlKind::Static, "Velantra For Windows Version 1.0", 66, 10, 156, 10,
     platform::ui::kBold},
    {-1, ControlKind::BlackLine, "", 66, 23, 156, 1},
    {kCtlNotice, ControlKind::Static, "", 66, 29, 156, 40},
};

// The texts end at 66 + 156 = 222, leaving the same margin of 8 at the right of the 230 width as
// the icon has at the left.
constexpr platform::ui::DialogSpec kDialog{kSplashDialogId, "", 230, 74, kControls};

} // namespace

void ShowNotice(QWidget *dialog, int controlId) {
  if (auto *notice = platform::ui::ControlAs<QLabel>(dialog, controlId)) {
    notice->setWordWrap(true);
    notice->setText(QString::fromLatin1(kNoticeText));
  }
}

QWidget *MakeEnlargedIcon(const platform::ui::ControlSpec &spec, QWidget *parent) {
  if (spec.id != 1920)
    return nullptr;
  return new CEnlargedIcon(QIcon(QStringLiteral(":/app/velantra.svg")), parent);
}

CSplashDlg::CSplashDlg(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  platform::ui::BuildDialog(this, kDialog, MakeEnlargedIcon);
  ShowNotice(this, kCtlNotice);
  // Made after the controls, the frame would lie on top of them; lower() puts it beneath.
  auto *border = new QFrame(this);
  border->setFrameShape(QFrame::Box);
  border->setGeometry(rect());
  border->lower();
  setModal(false);
}

void CSplashDlg::ShowNow() {
  if (QWidget *owner = parentWidget()) {
    // For an owner at (100, 100) sized 800 x 600 and a panel of 400 x 200, the centres are (499,
    // 399) and (199, 99), so the panel goes to (300, 300).
    const QRect area = owner->geometry();
    move(area.center() - rect().center());
  }
  show();
  raise();
  // Let it map and paint once; nothing the user does is handled during the wait.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  repaint();
}

} // namespace app
