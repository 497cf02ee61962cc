#include "app/CQrbView.h"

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

CQrbView::CQrbView(QWidget *parent) : QWidget(parent) {
  // The picture covers everything it reaches; the rest stays the window colour.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setAutoFillBackground(true);
}

const QPixmap &CQrbView::Backdrop() const {
  // Drawn at the screen's own pixel ratio, so the picture stays sharp when scaled.
  if (backdrop_.isNull() || !qFuzzyCompare(backdrop_.devicePixelRatio(), devicePixelRatioF()))
    backdrop_ = LoadBackdrop(devicePixelRatioF());
  return backdrop_;
}

void CQrbView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setClipRect(rect());
  painter.drawPixmap(0, 0, Backdrop());
}

} // namespace app
