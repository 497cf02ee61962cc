/*
 * Fixes the borderless window's place once, then draws RenderBackdrop's image for the current size
 * at each paint.
 */
#include "installer/ui/CInstallFrame.h"

#include "installer/Backdrop.h"

#include <QPainter>

namespace installer::ui {

CInstallFrame::CInstallFrame(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("installBackdrop"));
  // Qt no longer clears the background first, so paintEvent has to cover the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setGeometry(kBackdropArea);
}

void CInstallFrame::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), RenderBackdrop(size()));
}

} // namespace installer::ui
