#pragma once
// The printer: the default printer of the system profile ([windows] device=name,driver,port;
// driver PDF writes the PDF file named by port, any other prints to the queue called name; an
// entry without all three fields is no printer; no entry at all means the system's default
// queue). Coordinates are device pixels of the page,
// origin at the top left of the printable area, as the system's printer device gives them.
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;

namespace platform::ui {

// Metrics of the selected font, in device pixels.
struct PrintFontMetrics {
  int height = 0; // ascent + descent
  int ascent = 0;
  int externalLeading = 0; // extra space between lines
  int averageCharWidth = 0;
  int maxCharWidth = 0;
};

class Printer {
public:
  Printer();
  ~Printer();
  Printer(const Printer &) = delete;
  Printer &operator=(const Printer &) = delete;

  // Prepares the default printer; false (with ErrorText) when none is set up.
  bool Open();
  // Prints to a PDF file instead of the default printer.
  bool OpenPdf(const QString &nativePath);
  // Name of the printer (or the PDF file) in use.
  QString Name() const;

  // Starts a job with the document name the print queue shows.
  bool BeginJob(const QString &documentName);
  // Starts a new page (the first page starts with the job).
  bool BeginPage();
  bool EndPage();
  // Ends the job and delivers it; false when the output failed.
  bool EndJob();
  // Abandons the job.
  void AbortJob();

  // Printable page size and resolution in device pixels.
  int PageWidth() const;
  int PageHeight() const;
  int DotsPerInchX() const;
  int DotsPerInchY() const;

  // Selects a font by family ("Courier New" and "MS Sans Serif" are mapped) and point size.
  void SelectFont(const QString &family, int pointSize, bool bold = false);
  PrintFontMetrics FontMetrics() const;
  int TextWidth(const QString &text) const;

  // Text with its top-left corner at (x, y).
  void TextOut(int x, int y, const QString &text);
  // Horizontal line of pixels from x1 to x2 at y, thickness pixels high.
  void HorizontalLine(int x1, int x2, int y, int thickness = 1);
  // An image stretched into the rectangle.
  void StretchImage(const QRect &target, const QImage &image);

  // What failed last.
  QString ErrorText() const { return error_; }

private:
  bool Fail(const QString &text);
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  QFont font_;
  QString name_;
  QString error_;
  bool pageOpen_ = false;
  bool pageStarted_ = false;
};

} // namespace platform::ui
