/*
 * Paints signature runs into a one-bit image and writes images out as PNG. RenderRuns does the
 * painting for both entry points: one takes a drawing already decoded, the other decodes T.4 data
 * itself and adds the resolution. Saving passes through SaveImagePng, where a null image ends as
 * false.
 */
#include "responses/SignatureImage.h"

#include "platform/TextFile.h"

#include <QBuffer>

#include <span>

#include <algorithm>

namespace responses {

namespace {
// Far above the 1728-pixel lines of T.4; keeps a hostile drawing from asking for gigabytes.
constexpr int kMaxSide = 4096;
} // namespace

namespace {

// The given size is a minimum that grows to cover the runs, then is capped at kMaxSide; parts of
// runs beyond the cap are left out.
QImage RenderRuns(const T4Drawing &drawing, int width, int height) {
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
  // A new QImage has undefined pixels, so all are set to index 0, white, first.
  image.fill(0);
  for (const T4Run &run : drawing.runs) {
    if (run.y < 0 || run.y >= height)
      continue;
    for (int x = std::max(run.x, 0); x < std::min(run.x + run.length, width); ++x)
      image.setPixel(x, run.y, 1);
  }
  return image;
}

} // namespace

QImage RenderSignatureImage(const T4Drawing &drawing) {
  return RenderRuns(drawing, 0, 0);
}

QImage SignatureBitmap(const QByteArray &t4Image) {
  // The decoder's outcome is not consulted: runs found before an error or an early end are still
  // drawn.
  const T4Drawing drawing =
      DecodeT4(std::span(reinterpret_cast<const std::uint8_t *>(t4Image.constData()),
                         static_cast<std::size_t>(t4Image.size())),
               T4Lines::Every);
  QImage image = RenderRuns(drawing, drawing.width, drawing.height);
  if (image.isNull())
    return image;
  constexpr double kInchesPerMeter = 1 / 0.0254;
  // QImage stores dots per meter: 204 / 0.0254 rounds to 8031, and 196 / 0.0254 to 7717.
  image.setDotsPerMeterX(qRound(kSignatureDpiX * kInchesPerMeter));
  image.setDotsPerMeterY(qRound(kSignatureDpiY * kInchesPerMeter));
  return image;
}

bool SaveImagePng(const QImage &image, const QString &nativePath) {
  if (image.isNull())
    return false;
  // The PNG is encoded in memory first, so a failed encoding never reaches the file.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
    return false;
  return platform::WriteFileAtomically(nativePath, bytes);
}

bool SaveSignaturePng(const T4Drawing &drawing, const QString &nativePath) {
  return SaveImagePng(RenderSignatureImage(drawing), nativePath);
}

} // namespace responses
