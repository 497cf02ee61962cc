/*
 * Paints a print job into a byte array through a PDF writer and touches the disk only when the job
 * ends. BeginJob sets up bytes, buffer and writer in that order before painting starts. EndJob and
 * AbortJob take them down in reverse, painting first, because the painter needs the writer and the
 * writer needs the buffer.
 */
#include "platform/PdfFile.h"

#include "platform/TextFile.h"

#include <QFont>
#include <QPdfWriter>

namespace platform {

namespace {
QFont PrinterFont() {
  QFont font(QStringLiteral("Liberation Mono"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPointSize(10);
  return font;
}
} // namespace

PdfFile::PdfFile(const QString &nativePath)
    : PagedPrintDevice(PrinterFont()), path_(nativePath), buffer_(&bytes_) {}

PdfFile::~PdfFile() {
  // Runs here, while the writer still exists, so unfinished painting is dropped before the members
  // it draws on are destroyed.
  AbortJob();
}

QPagedPaintDevice *PdfFile::PageDevice() const {
  return writer_.get();
}

bool PdfFile::BeginJob(const QString &documentName) {
  bytes_.clear();
  buffer_.close();
  if (!buffer_.open(QIODevice::WriteOnly))
    return Fail(QStringLiteral("The PDF document could not be started."));
  writer_ = std::make_unique<QPdfWriter>(&buffer_);
  writer_->setResolution(kPdfResolution);
  writer_->setPageLayout(PdfPageLayout());
  writer_->setTitle(documentName);
  if (!StartPainting()) {
    writer_.reset();
    return Fail(QStringLiteral("The PDF document could not be started."));
  }
  return true;
}

bool PdfFile::EndJob() {
  if (!Painting())
    return Fail(QStringLiteral("No print job."));
  const bool ended = FinishPainting();
  writer_.reset();
  buffer_.close();
  // An empty result counts as a failure, so it never replaces an existing file at the path.
  if (!ended || bytes_.isEmpty())
    return Fail(QStringLiteral("The print job failed."));
  if (!WriteFileAtomically(path_, bytes_))
    return Fail(QStringLiteral("The PDF file %1 could not be written.").arg(path_));
  return true;
}

void PdfFile::AbortJob() {
  AbandonPainting();
  writer_.reset();
  buffer_.close();
  bytes_.clear();
}

int PdfFile::DotsPerInchX() const {
  return kPdfResolution;
}
int PdfFile::DotsPerInchY() const {
  return kPdfResolution;
}

} // namespace platform
