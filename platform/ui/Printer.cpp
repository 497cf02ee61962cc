#include "platform/ui/Printer.h"

#include "platform/PdfFile.h"
#include "platform/SystemProfile.h"
#include "platform/TextFile.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <limits>
#include <optional>

namespace platform::ui {

namespace {

constexpr int kPdfResolution = 300;
constexpr double kPdfMarginInch = 0.25;

} // namespace

Printer::Printer() : font_(MapFont(QStringLiteral("Courier New"), 10)) {}

Printer::~Printer() {
  if (painter_)
    AbortJob();
}

bool Printer::Fail(const QString &text) {
  error_ = text;
  return false;
}

bool Printer::Open() {
  const PrinterSetting setting = DefaultPrinter();
  if (setting.IsValid() && !setting.IsComplete())
    return Fail(QStringLiteral("The default printer entry is incomplete."));
  if (setting.IsComplete() && setting.IsPdf())
    return OpenPdf(QDir::current().absoluteFilePath(setting.port));
  // Without an entry, the system's own default print queue stands in.
  const QString queue = setting.IsValid() ? setting.name : QPrinterInfo::defaultPrinterName();
  if (queue.isEmpty())
    return Fail(QStringLiteral("No printer is set up."));
  const QPrinterInfo info = QPrinterInfo::printerInfo(queue);
  if (info.isNull())
    return Fail(QStringLiteral("The printer %1 is not available.").arg(queue));
  printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  name_ = queue;
  pdfPath_.clear();
  pdfScratch_.reset();
  return true;
}

bool Printer::OpenPdf(const QString &nativePath) {
  auto scratch = std::make_unique<QTemporaryDir>(); // private (0700) to this user
  if (!scratch->isValid())
    return Fail(QStringLiteral("The PDF file %1 could not be written.").arg(nativePath));
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer_->setOutputFormat(QPrinter::PdfFormat);
  printer_->setResolution(kPdfResolution);
  printer_->setPageLayout(
      QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                  QMarginsF(kPdfMarginInch, kPdfMarginInch, kPdfMarginInch, kPdfMarginInch),
                  QPageLayout::Inch));
  printer_->setOutputFileName(scratch->filePath(QStringLiteral("printout.pdf")));
  pdfScratch_ = std::move(scratch);
  name_ = nativePath;
  pdfPath_ = nativePath;
  return true;
}

QString Printer::Name() const {
  return name_;
}

bool Printer::BeginJob(const QString &documentName) {
  if (!printer_)
    return Fail(QStringLiteral("No printer is open."));
  // The PDF goes to its file only at the end: a folder it can never go to fails now.
  if (!pdfPath_.isEmpty()) {
    const QFileInfo folder(QFileInfo(pdfPath_).absolutePath());
    if (!folder.isDir() || !folder.isWritable())
      return Fail(QStringLiteral("The print job could not be started."));
  }
  printer_->setDocName(documentName);
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(printer_.get())) {
    painter_.reset();
    return Fail(QStringLiteral("The print job could not be started."));
  }
  painter_->setFont(font_);
  painter_->setPen(Qt::black);
  pageOpen_ = true;
  pageStarted_ = true;
  return true;
}

bool Printer::BeginPage() {
  if (!painter_)
    return Fail(QStringLiteral("No print job."));
  if (pageStarted_ && !pageOpen_) {
    if (!printer_->newPage())
      return Fail(QStringLiteral("A new page could not be started."));
  }
  pageOpen_ = true;
  return true;
}

bool Printer::EndPage() {
  if (!painter_)
    return Fail(QStringLiteral("No print job."));
  pageOpen_ = false;
  return true;
}

bool Printer::EndJob() {
  if (!painter_)
    return Fail(QStringLiteral("No print job."));
  const bool ended = painter_->end();
  painter_.reset();
  pageOpen_ = pageStarted_ = false;
  if (!ended || printer_->printerState() == QPrinter::Error)
    return Fail(QStringLiteral("The print job failed."));
  if (pdfPath_.isEmpty())
    return true;
  // The PDF writer does not report a file it could not write: an empty one is a failure.
  const std::optional<QByteArray> pdf =
      ReadWholeFile(printer_->outputFileName(), std::numeric_limits<qint64>::max());
  QFile::remove(printer_->outputFileName());
  if (!pdf || pdf->isEmpty() || !WriteFileAtomically(pdfPath_, *pdf))
    return Fail(QStringLiteral("The PDF file %1 could not be written.").arg(pdfPath_));
  return true;
}

void Printer::AbortJob() {
  if (!painter_)
    return;
  printer_->abort();
  painter_->end();
  painter_.reset();
  pageOpen_ = pageStarted_ = false;
  // A half-written PDF is no printout: it never reaches the file the user named.
  if (!pdfPath_.isEmpty())
    QFile::remove(printer_->outputFileName());
}

int Printer::PageWidth() const {
  return printer_ ? printer_->width() : 0;
}
int Printer::PageHeight() const {
  return printer_ ? printer_->height() : 0;
}
int Printer::DotsPerInchX() const {
  return printer_ ? printer_->logicalDpiX() : 0;
}
int Printer::DotsPerInchY() const {
  return printer_ ? printer_->logicalDpiY() : 0;
}

void Printer::SelectFont(const QString &family, int pointSize, bool bold) {
  font_ = MapFont(family, pointSize);
  font_.setBold(bold);
  if (painter_)
    painter_->setFont(font_);
}

PrintFontMetrics Printer::FontMetrics() const {
  return platform::pagepaint::Metrics(font_, printer_.get());
}

int Printer::TextWidth(const QString &text) const {
  return platform::pagepaint::TextWidth(font_, printer_.get(), text);
}

void Printer::TextOut(int x, int y, const QString &text) {
  platform::pagepaint::Text(painter_.get(), font_, printer_.get(), x, y, text);
}

void Printer::HorizontalLine(int x1, int x2, int y, int thickness) {
  platform::pagepaint::Line(painter_.get(), x1, x2, y, thickness);
}

void Printer::StretchImage(const QRect &target, const QImage &image) {
  platform::pagepaint::Image(painter_.get(), target, image);
}

std::unique_ptr<platform::PrintDevice> OpenDefaultPrinter() {
  auto printer = std::make_unique<Printer>();
  if (!printer->Open())
    return nullptr;
  return printer;
}

std::unique_ptr<platform::PrintDevice> OpenPdfPrinter(const QString &nativePath) {
  auto printer = std::make_unique<Printer>();
  if (!printer->OpenPdf(nativePath))
    return nullptr;
  return printer;
}

QString AskPdfFileName(QWidget *parent, const QString &suggestedName) {
  return AskFileName(parent, {FileDialogMode::Save, QStringLiteral("Save as PDF"), suggestedName,
                              QStringLiteral("PDF files (*.pdf)"), QStringLiteral(".pdf")});
}

} // namespace platform::ui
