/*
 * Draws the installer's background into an image: the bands first, then two SVG pictures combined
 * with them by OR. RenderBackdrop switches the painter to OR only after PaintBands, whose fills
 * must replace the new image's undefined pixels.
 */
#include "installer/Backdrop.h"

#include <QPainter>
#include <QSvgRenderer>

namespace installer {

namespace {

// A bitmap at its own size, opaque on black, as the OR combination expects.
QImage Bitmap(const char *resource) {
  QSvgRenderer renderer{QString::fromLatin1(resource)};
  if (!renderer.isValid())
    return QImage();
  QImage image(renderer.defaultSize(), QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

} // namespace

QColor BandColour(int band) {
  // Band 0 has blue 255 and band 63 has 3, so 64 bands stay within range.
  return QColor(0, 0, 255 - 4 * band);
}

void PaintBands(QPainter &painter, const QRect &area) {
  // Whole division leaves a remainder: a height of 500 gives bands of 7, 448 in all, and 52 black
  // rows below. Under 64 the bands vanish and the area is black.
  const int bandHeight = area.height() / kBackdropBands;
  int y = area.top();
  for (int band = 0; band < kBackdropBands; ++band, y += bandHeight)
    painter.fillRect(QRect(area.left(), y, area.width(), bandHeight), BandColour(band));
  painter.fillRect(QRect(area.left(), y, area.width(), area.bottom() + 1 - y), Qt::black);
}

QImage RenderBackdrop(const QSize &client) {
  QImage picture(client, QImage::Format_RGB32);
  QPainter painter(&picture);
  PaintBands(painter, picture.rect());
  painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
  const QImage title = Bitmap(kBitmap115);
  if (!title.isNull())
    painter.drawImage(QPoint(0, 0), title);
  const QImage emblem = Bitmap(kBitmap116);
  if (!emblem.isNull())
    painter.drawImage(QPoint(client.width() - emblem.width(), client.height() - emblem.height()),
                      emblem);
  painter.end();
  return picture;
}

} // namespace installer
