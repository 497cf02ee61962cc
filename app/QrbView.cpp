#include "app/QrbView.h"

#include <QPainter>
#include <QSvgRenderer>

namespace app {

namespace {
constexpr QSize kBackdropSize(640, 480);
}

QPixmap LoadBackdrop(qreal devicePixelRatio) {
  QPixmap pixmap(kBackdropSize * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::white);
  QSvgRenderer renderer(QStringLiteral(":/pictures/backdrop.svg"));
  if (renderer.isValid()) {
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), kBackdropSize));
  }
  return pixmap;
}

CQrbView::CQrbView(QWidget *parent) : QWidget(parent), backdrop_(LoadBackdrop()) {
  // The picture covers everything it reaches; the rest stays the window colour.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setAutoFillBackground(true);
}

void CQrbView::paintEvent(QPaintEvent *) {
  // Drawn at the screen's own pixel ratio, so the picture stays sharp when scaled.
  if (!qFuzzyCompare(backdrop_.devicePixelRatio(), devicePixelRatioF()))
    backdrop_ = LoadBackdrop(devicePixelRatioF());
  QPainter painter(this);
  painter.setClipRect(rect());
  painter.drawPixmap(0, 0, backdrop_);
}

} // namespace app
