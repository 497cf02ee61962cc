#pragma once
// What printing logic draws on: a page device with a fixed-pitch default font, text at a
// position, horizontal runs of pixels, stretched bitmaps and page and job boundaries.
// Coordinates are device pixels with the origin at the top left of the printable area.
// The printer (platform/ui/Printer) is the real one; tests may record what is drawn.
#include <QImage>
#include <QRect>
#include <QString>

namespace platform {

// Metrics of the device's font, in device pixels.
struct PrintFontMetrics {
  int height = 0; // ascent + descent
  int ascent = 0;
  int externalLeading = 0; // extra space between lines
  int averageCharWidth = 0;
  int maxCharWidth = 0;
};

class PrintDevice {
public:
  virtual ~PrintDevice() = default;

  // Starts a job with the document name the print queue shows; the first page starts with
  // it. False when the printer refuses.
  virtual bool BeginJob(const QString &documentName) = 0;
  // Starts the next page after EndPage.
  virtual bool BeginPage() = 0;
  virtual bool EndPage() = 0;
  // Ends the job and delivers it; false when the output failed.
  virtual bool EndJob() = 0;
  // Abandons a started job (nothing when none is running).
  virtual void AbortJob() = 0;

  // Printable page size and resolution in device pixels.
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;
  virtual int DotsPerInchX() const = 0;
  virtual int DotsPerInchY() const = 0;

  virtual PrintFontMetrics FontMetrics() const = 0;
  virtual int TextWidth(const QString &text) const = 0;

  // Text with its top-left corner at (x, y).
  virtual void TextOut(int x, int y, const QString &text) = 0;
  // Pixels x1 to x2 - 1 of row y, thickness rows high.
  virtual void HorizontalLine(int x1, int x2, int y, int thickness = 1) = 0;
  // An image stretched into the rectangle.
  virtual void StretchImage(const QRect &target, const QImage &image) = 0;

  // What failed last.
  virtual QString ErrorText() const = 0;
};

} // namespace platform
