/*
 * Paints an icon at double size in a widget of fixed size, working back to front: the shadow
 * first, then the white frame that covers all but its edges, then the border and the picture.
 */
#include "app/CEnlargedIcon.h"

#include <QPainter>

namespace app {

namespace {
constexpr int kShadow = 4;
constexpr int kImage = 2 * kSystemIconSize;
} // namespace

CEnlargedIcon::CEnlargedIcon(const QIcon &icon, QWidget *parent) : QWidget(parent), icon_(icon) {
  // Painted whole on every paint: nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setAttribute(Qt::WA_NoSystemBackground);
  setFixedSize(sizeHint());
}

QSize CEnlargedIcon::sizeHint() const {
  return QSize(kImage + 8, kImage + 8);
}

void CEnlargedIcon::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const QRect frame(0, 0, kImage + 2, kImage + 2);
  painter.fillRect(frame.translated(kShadow, kShadow), Qt::darkGray);
  painter.fillRect(frame, Qt::white);
  painter.setPen(Qt::black);
  // A one-pixel pen draws one pixel beyond the rectangle's width and height, so 66 is cut to 65.
  painter.drawRect(frame.adjusted(0, 0, -1, -1));
  painter.drawPixmap(1, 1, icon_.pixmap(QSize(kImage, kImage)));
}

} // namespace app
