/*
 * Draws a print job through a QPainter that lives from StartPainting until FinishPainting or
 * AbandonPainting. Two flags track whether a page has been started and whether it is still open,
 * which lets BeginPage decide if the device needs a new page. Measuring works from the font and
 * the device alone, so it needs no running job, while drawing calls without a painter do nothing.
 */
#include "platform/PagedPrintDevice.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

namespace platform {

QPageLayout PdfPageLayout() {
  constexpr double kMarginInch = 0.25;
  return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                     QMarginsF(kMarginInch, kMarginInch, kMarginInch, kMarginInch),
                     QPageLayout::Inch);
}

PagedPrintDevice::PagedPrintDevice(const QFont &font) : font_(font) {}

PagedPrintDevice::~PagedPrintDevice() = default;

bool PagedPrintDevice::Fail(const QString &text) {
  error_ = text;
  return false;
}

bool PagedPrintDevice::StartPainting() {
  painter_ = std::make_unique<QPainter>();
  // A painter that failed to begin is dropped, because a non-null painter is what the other
  // methods take as a running job.
  if (!PageDevice() || !painter_->begin(PageDevice())) {
    painter_.reset();
    return false;
  }
  painter_->setFont(font_);
  painter_->setPen(Qt::black);
  pageOpen_ = pageStarted_ = true;
  return true;
}

bool PagedPrintDevice::FinishPainting() {
  const bool ended = painter_ && painter_->end();
  painter_.reset();
  pageOpen_ = pageStarted_ = false;
  return ended;
}

void PagedPrintDevice::AbandonPainting() {
  if (painter_)
    painter_->end();
  painter_.reset();
  pageOpen_ = pageStarted_ = false;
}

bool PagedPrintDevice::BeginPage() {
  if (!painter_)
    return Fail(QStringLiteral("No print job."));
  // QPainter::begin already supplies the first page, so the first BeginPage asks for none. EndPage
  // only marks the page closed and the new one is requested here, so a job does not end with an
  // extra blank page.
  if (pageStarted_ && !pageOpen_ && !PageDevice()->newPage())
    return Fail(QStringLiteral("A new page could not be started."));
  pageOpen_ = true;
  return true;
}

bool PagedPrintDevice::EndPage() {
  if (!painter_)
    return Fail(QStringLiteral("No print job."));
  pageOpen_ = false;
  return true;
}

int PagedPrintDevice::PageWidth() const {
  return PageDevice() ? PageDevice()->width() : 0;
}

int PagedPrintDevice::PageHeight() const {
  return PageDevice() ? PageDevice()->height() : 0;
}

void PagedPrintDevice::SetFont(const QFont &font) {
  font_ = font;
  if (painter_)
    painter_->setFont(font_);
}

PrintFontMetrics PagedPrintDevice::FontMetrics() const {
  QPaintDevice *device = PageDevice();
  if (!device)
    return {};
  // Measured against the device, so the sizes are in its pixels rather than the screen's.
  const QFontMetrics metrics(font_, device);
  PrintFontMetrics result;
  result.height = metrics.height();
  result.ascent = metrics.ascent();
  result.externalLeading = std::max(0, metrics.leading());
  result.averageCharWidth = metrics.averageCharWidth();
  result.maxCharWidth = metrics.maxWidth();
  return result;
}

int PagedPrintDevice::TextWidth(const QString &text) const {
  QPaintDevice *device = PageDevice();
  return device ? QFontMetrics(font_, device).horizontalAdvance(text) : 0;
}

void PagedPrintDevice::TextOut(int x, int y, const QString &text) {
  QPaintDevice *device = PageDevice();
  // drawText expects the baseline, while y is the top of the line: with y 100 and an ascent of 40,
  // the text is drawn at 140.
  if (painter_ && device)
    painter_->drawText(x, y + QFontMetrics(font_, device).ascent(), text);
}

void PagedPrintDevice::HorizontalLine(int x1, int x2, int y, int thickness) {
  // x2 is exclusive, and a thickness of zero or less still gives a line one pixel high.
  if (painter_ && x2 > x1)
    painter_->fillRect(QRect(x1, y, x2 - x1, std::max(1, thickness)), Qt::black);
}

void PagedPrintDevice::StretchImage(const QRect &target, const QImage &image) {
  if (painter_ && !image.isNull() && !target.isEmpty())
    painter_->drawImage(target, image);
}

} // namespace platform
