#pragma once
// The printer: the default printer of the system profile ([windows] device=name,driver,port;
// driver PDF writes the PDF file named by port, any other prints to the queue called name
// through the system's print service; an entry without all three fields is no printer; no
// entry at all means the system's default queue). Its font is the printer's own default, a
// fixed-pitch Courier: Liberation Mono 10 pt. PDF files are US Letter at 300 dpi, a laser
// printer's resolution, with its quarter-inch unprintable margin. A PDF file is replaced
// whole when the job ends (a link at its path included); an aborted job leaves it as it was.
#include "platform/PagedPrintDevice.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QTemporaryDir;
class QWidget;

namespace platform::ui {

using PrintFontMetrics = platform::PrintFontMetrics;

class Printer : public platform::PagedPrintDevice {
public:
  Printer();
  ~Printer() override;

  // Prepares the default printer; false (with ErrorText) when none is set up.
  bool Open();
  // Prints to a PDF file instead of the default printer.
  bool OpenPdf(const QString &nativePath);
  // Name of the printer (or the PDF file) in use.
  QString Name() const;

  bool BeginJob(const QString &documentName) override;
  bool EndJob() override;
  void AbortJob() override;

  int DotsPerInchX() const override;
  int DotsPerInchY() const override;

  // Selects a font by family ("Courier New" and "MS Sans Serif" are mapped) and point size.
  void SelectFont(const QString &family, int pointSize, bool bold = false);

private:
  QPagedPaintDevice *PageDevice() const override;
  std::unique_ptr<QPrinter> printer_;
  QString name_;
  QString pdfPath_;
  // The PDF writer follows links: it writes here, and the finished file goes to pdfPath_
  // through the link-safe writer.
  std::unique_ptr<QTemporaryDir> pdfScratch_;
};

// The default printer, opened; null when there is none or it cannot be reached.
std::unique_ptr<platform::PrintDevice> OpenDefaultPrinter();
// A printer that writes the PDF file at nativePath.
std::unique_ptr<platform::PrintDevice> OpenPdfPrinter(const QString &nativePath);

// Asks where to save a PDF through the file dialog (FileDialog.h), with the suggested file
// name; the native path chosen, or empty when the user cancelled.
QString AskPdfFileName(QWidget *parent, const QString &suggestedName);

} // namespace platform::ui
