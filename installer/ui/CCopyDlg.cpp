#include "installer/ui/CCopyDlg.h"

#include "platform/ui/DialogTemplate.h"

#include <QCoreApplication>

namespace installer::ui {

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using platform::ui::kCenter;

// The frame is wide enough for the most marks a copy makes (80).
constexpr ControlSpec kControls[] = {
    {kCtlProgressFrame, ControlKind::BlackFrame, "", 8, 8, 264, 16},
    {kCtlProgress, ControlKind::Static, "", 10, 11, 260, 10, platform::ui::kNoPrefix},
    {-1, ControlKind::Static, "0%", 4, 28, 20, 8},
    {-1, ControlKind::Static, "50%", 128, 28, 24, 8, kCenter},
    {-1, ControlKind::Static, "100%", 254, 28, 22, 8},
    {-1, ControlKind::Static, "PERCENT", 100, 40, 80, 8, kCenter},
    {-1, ControlKind::Static, "COMPLETE", 100, 50, 80, 8, kCenter},
};

constexpr platform::ui::DialogSpec kDialog{kCopyDialogId, "Copying Please Wait...", 280, 64,
                                           kControls};

} // namespace

CCopyDlg::CCopyDlg(QWidget *parent) : QDialog(parent) {
  platform::ui::BuildDialog(this, kDialog);
  setModal(true);
}

CopyResult CCopyDlg::Copy(const QString &sourceName, const QString &source,
                          const QString &destination) {
  // The window system shows what is painted only once it has mapped the window and after
  // each repaint; user input waits until the copy is done.
  const auto showNow = [this] {
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  show();
  setWindowTitle(QStringLiteral("Copying File: ") + sourceName);
  showNow();
  QString marks;
  const CopyResult result = CopyInBlocks(source, destination, [&] {
    marks += kProgressMark;
    platform::ui::SetControlText(this, kCtlProgress, marks);
    showNow();
  });
  hide();
  return result;
}

QString CCopyDlg::ProgressText() const {
  return platform::ui::ControlText(this, kCtlProgress);
}

} // namespace installer::ui
