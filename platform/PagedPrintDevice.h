#pragma once
// What the printer (platform/ui/Printer) and the PDF file (platform/PdfFile) share: a painter
// on a paged device, its pages, the font and the drawing. A derived device owns the paged
// device, says which it is, and starts and ends the job around StartPainting and
// FinishPainting; everything drawn goes through here.
#include "platform/PrintDevice.h"

#include <QFont>
#include <QPageLayout>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPainter;

namespace platform {

// PDF output, from the printer's PDF driver or without a printer: 300 dpi, a laser printer's
// resolution, on US Letter with its quarter-inch unprintable margin.
constexpr int kPdfResolution = 300;
QPageLayout PdfPageLayout();

class PagedPrintDevice : public PrintDevice {
public:
  ~PagedPrintDevice() override;
  PagedPrintDevice(const PagedPrintDevice &) = delete;
  PagedPrintDevice &operator=(const PagedPrintDevice &) = delete;

  bool BeginPage() override;
  bool EndPage() override;

  // The device's printable size, 0 while there is no device.
  int PageWidth() const override;
  int PageHeight() const override;

  PrintFontMetrics FontMetrics() const override;
  int TextWidth(const QString &text) const override;
  void TextOut(int x, int y, const QString &text) override;
  void HorizontalLine(int x1, int x2, int y, int thickness = 1) override;
  void StretchImage(const QRect &target, const QImage &image) override;

  QString ErrorText() const override { return error_; }

protected:
  explicit PagedPrintDevice(const QFont &font);

  // The paged device drawn on, or null while there is none.
  virtual QPagedPaintDevice *PageDevice() const = 0;

  // Starts painting on PageDevice() with the first page open; false when it cannot.
  bool StartPainting();
  // Ends painting; false when the device did not finish its output.
  bool FinishPainting();
  // Drops the painter of an abandoned job.
  void AbandonPainting();
  bool Painting() const { return painter_ != nullptr; }

  void SetFont(const QFont &font);
  // Keeps the error text; returns false for the caller to return.
  bool Fail(const QString &text);

private:
  std::unique_ptr<QPainter> painter_;
  QFont font_;
  QString error_;
  bool pageOpen_ = false;
  bool pageStarted_ = false;
};

} // namespace platform
