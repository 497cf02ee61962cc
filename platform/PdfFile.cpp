#include "platform/PdfFile.h"

#include "platform/TextFile.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace platform {

namespace {
constexpr int kResolution = 300;
constexpr double kMarginInch = 0.25;
} // namespace

PdfFile::PdfFile(const QString &nativePath) : path_(nativePath), buffer_(&bytes_) {
  font_ = QFont(QStringLiteral("Liberation Mono"));
  font_.setStyleHint(QFont::TypeWriter);
  font_.setFixedPitch(true);
  font_.setPointSize(10);
}

PdfFile::~PdfFile() {
  AbortJob();
}

bool PdfFile::Fail(const QString &text) {
  error_ = text;
  return false;
}

bool PdfFile::BeginJob(const QString &documentName) {
  bytes_.clear();
  buffer_.close();
  if (!buffer_.open(QIODevice::WriteOnly))
    return Fail(QStringLiteral("The PDF document could not be started."));
  writer_ = std::make_unique<QPdfWriter>(&buffer_);
  writer_->setResolution(kResolution);
  writer_->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                     QMarginsF(kMarginInch, kMarginInch, kMarginInch, kMarginInch),
                                     QPageLayout::Inch));
  writer_->setTitle(documentName);
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(writer_.get())) {
    painter_.reset();
    writer_.reset();
    return Fail(QStringLiteral("The PDF document could not be started."));
  }
  painter_->setFont(font_);
  painter_->setPen(Qt::black);
  pageOpen_ = pageStarted_ = true;
  return true;
}

bool PdfFile::BeginPage() {
  if (!painter_)
    return Fail(QStringLiteral("No print job."));
  if (pageStarted_ && !pageOpen_ && !writer_->newPage())
    return Fail(QStringLiteral("A new page could not be started."));
  pageOpen_ = true;
  return true;
}

bool PdfFile::EndPage() {
  if (!painter_)
    return Fail(QStringLiteral("No print job."));
  pageOpen_ = false;
  return true;
}

bool PdfFile::EndJob() {
  if (!painter_)
    return Fail(QStringLiteral("No print job."));
  const bool ended = painter_->end();
  painter_.reset();
  writer_.reset();
  buffer_.close();
  pageOpen_ = pageStarted_ = false;
  if (!ended || bytes_.isEmpty())
    return Fail(QStringLiteral("The print job failed."));
  if (!WriteFileAtomically(path_, bytes_))
    return Fail(QStringLiteral("The PDF file %1 could not be written.").arg(path_));
  return true;
}

void PdfFile::AbortJob() {
  if (painter_)
    painter_->end();
  painter_.reset();
  writer_.reset();
  buffer_.close();
  bytes_.clear();
  pageOpen_ = pageStarted_ = false;
}

int PdfFile::PageWidth() const {
  return writer_ ? writer_->width() : 0;
}
int PdfFile::PageHeight() const {
  return writer_ ? writer_->height() : 0;
}
int PdfFile::DotsPerInchX() const {
  return kResolution;
}
int PdfFile::DotsPerInchY() const {
  return kResolution;
}

PrintFontMetrics PdfFile::FontMetrics() const {
  return pagepaint::Metrics(font_, writer_.get());
}

int PdfFile::TextWidth(const QString &text) const {
  return pagepaint::TextWidth(font_, writer_.get(), text);
}

void PdfFile::TextOut(int x, int y, const QString &text) {
  pagepaint::Text(painter_.get(), font_, writer_.get(), x, y, text);
}

void PdfFile::HorizontalLine(int x1, int x2, int y, int thickness) {
  pagepaint::Line(painter_.get(), x1, x2, y, thickness);
}

void PdfFile::StretchImage(const QRect &target, const QImage &image) {
  pagepaint::Image(painter_.get(), target, image);
}

namespace pagepaint {

PrintFontMetrics Metrics(const QFont &font, QPaintDevice *device) {
  if (!device)
    return {};
  const QFontMetrics metrics(font, device);
  PrintFontMetrics result;
  result.height = metrics.height();
  result.ascent = metrics.ascent();
  result.externalLeading = std::max(0, metrics.leading());
  result.averageCharWidth = metrics.averageCharWidth();
  result.maxCharWidth = metrics.maxWidth();
  return result;
}

int TextWidth(const QFont &font, QPaintDevice *device, const QString &text) {
  return device ? QFontMetrics(font, device).horizontalAdvance(text) : 0;
}

void Text(QPainter *painter, const QFont &font, QPaintDevice *device, int x, int y,
          const QString &text) {
  if (painter && device)
    painter->drawText(x, y + QFontMetrics(font, device).ascent(), text);
}

void Line(QPainter *painter, int x1, int x2, int y, int thickness) {
  if (painter && x2 > x1)
    painter->fillRect(QRect(x1, y, x2 - x1, std::max(1, thickness)), Qt::black);
}

void Image(QPainter *painter, const QRect &target, const QImage &image) {
  if (painter && !image.isNull() && !target.isEmpty())
    painter->drawImage(target, image);
}

} // namespace pagepaint

} // namespace platform
