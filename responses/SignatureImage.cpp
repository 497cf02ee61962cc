#include "responses/SignatureImage.h"

#include "platform/TextFile.h"

#include <QBuffer>

#include <algorithm>

namespace responses {

namespace {
// Far above the 1728-pixel lines of T.4; keeps a hostile drawing from asking for gigabytes.
constexpr int kMaxSide = 4096;
} // namespace

QImage RenderSignatureImage(const T4Drawing &drawing) {
  int width = 0;
  int height = 0;
  for (const T4Run &run : drawing.runs) {
    width = std::max(width, run.x + run.length);
    height = std::max(height, run.y + 1);
  }
  width = std::min(width, kMaxSide);
  height = std::min(height, kMaxSide);
  if (width <= 0 || height <= 0)
    return {};
  QImage image(width, height, QImage::Format_Mono);
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  image.fill(0);
  for (const T4Run &run : drawing.runs) {
    if (run.y < 0 || run.y >= height)
      continue;
    for (int x = std::max(run.x, 0); x < std::min(run.x + run.length, width); ++x)
      image.setPixel(x, run.y, 1);
  }
  return image;
}

bool SaveSignaturePng(const T4Drawing &drawing, const QString &nativePath) {
  const QImage image = RenderSignatureImage(drawing);
  if (image.isNull())
    return false;
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
    return false;
  return platform::WriteFileAtomically(nativePath, png);
}

} // namespace responses
