/*
 * Prints through a QPrinter, either to a system print queue or to a PDF file. Open or OpenPdf must
 * succeed before BeginJob, and EndJob or AbortJob finishes the job. A non-empty pdfPath_ marks PDF
 * mode: pages are painted into a file in a temporary directory, and EndJob writes its contents to
 * the user's path, so an aborted job never touches that path.
 */
#include "platform/ui/Printer.h"

#include "platform/SystemProfile.h"
#include "platform/TextFile.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <limits>
#include <optional>

namespace platform::ui {

Printer::Printer() : PagedPrintDevice(MapFont(QStringLiteral("Courier New"), 10)) {}

Printer::~Printer() {
  // Runs before the members are destroyed, since AbortJob still needs printer_.
  AbortJob();
}

// Null until Open or OpenPdf has succeeded; the printer stays owned by this object.
QPagedPaintDevice *Printer::PageDevice() const {
  return printer_.get();
}

bool Printer::Open() {
  const PrinterSetting setting = DefaultPrinter();
  // A valid but incomplete entry is an error; only an invalid one falls through to the system's
  // default queue.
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
  // The old printer is replaced before its scratch directory is dropped, because its output file
  // may lie there.
  printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  name_ = queue;
  pdfPath_.clear();
  pdfScratch_.reset();
  return true;
}

bool Printer::OpenPdf(const QString &nativePath) {
  // Held in a local at first, so a failure here leaves a printer opened earlier untouched.
  auto scratch = std::make_unique<QTemporaryDir>(); // private (0700) to this user
  if (!scratch->isValid())
    return Fail(QStringLiteral("The PDF file %1 could not be written.").arg(nativePath));
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer_->setOutputFormat(QPrinter::PdfFormat);
  printer_->setResolution(platform::kPdfResolution);
  printer_->setPageLayout(platform::PdfPageLayout());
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
  if (!StartPainting())
    return Fail(QStringLiteral("The print job could not be started."));
  return true;
}

bool Printer::EndJob() {
  if (!Painting())
    return Fail(QStringLiteral("No print job."));
  // Painting ends before the state check and the read below, because QPrinter completes its output
  // when the painter ends.
  const bool ended = FinishPainting();
  if (!ended || printer_->printerState() == QPrinter::Error)
    return Fail(QStringLiteral("The print job failed."));
  if (pdfPath_.isEmpty())
    return true;
  // The PDF writer does not report a file it could not write: an empty one is a failure.
  const std::optional<QByteArray> pdf =
      ReadWholeFile(printer_->outputFileName(), std::numeric_limits<qint64>::max());
  // Removed before the result is checked, so the scratch copy goes whether or not the write
  // succeeds.
  QFile::remove(printer_->outputFileName());
  if (!pdf || pdf->isEmpty() || !WriteFileAtomically(pdfPath_, *pdf))
    return Fail(QStringLiteral("The PDF file %1 could not be written.").arg(pdfPath_));
  return true;
}

void Printer::AbortJob() {
  if (!Painting())
    return;
  // Aborting comes first: a painter ended normally would complete the job instead of cancelling
  // it.
  printer_->abort();
  AbandonPainting();
  // A half-written PDF is no printout: it never reaches the file the user named.
  if (!pdfPath_.isEmpty())
    QFile::remove(printer_->outputFileName());
}

// Zero means that no printer is open, so check before dividing by it.
int Printer::DotsPerInchX() const {
  return printer_ ? printer_->logicalDpiX() : 0;
}
int Printer::DotsPerInchY() const {
  return printer_ ? printer_->logicalDpiY() : 0;
}

void Printer::SelectFont(const QString &family, int pointSize, bool bold) {
  // MapFont rather than DialogFont: a printed 10-point font stays 10 points whatever the desktop's
  // font size.
  QFont font = MapFont(family, pointSize);
  font.setBold(bold);
  SetFont(font);
}

// Returns null when Open fails, so a device handed out already has its printer set.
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
