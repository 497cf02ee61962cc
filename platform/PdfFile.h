#pragma once
// A print device that makes a PDF file without a printer or a display: US Letter at 300
// dpi with a quarter-inch margin and the printer's fixed-pitch font (Liberation Mono 10
// pt), as the printer's own PDF output. The document is built in memory and written whole
// through the link-safe writer when the job ends; an abandoned job writes nothing.
#include "platform/PrintDevice.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QString>

#include <memory>

class QPainter;
class QPdfWriter;

class QPaintDevice;

namespace platform {

// Drawing on a page through a painter, shared by the print devices: metrics of a font on
// the device, text with its top-left corner at (x, y), a run of black rows, a stretched
// image. A null painter or device draws nothing.
namespace pagepaint {
PrintFontMetrics Metrics(const QFont &font, QPaintDevice *device);
int TextWidth(const QFont &font, QPaintDevice *device, const QString &text);
void Text(QPainter *painter, const QFont &font, QPaintDevice *device, int x, int y,
          const QString &text);
void Line(QPainter *painter, int x1, int x2, int y, int thickness);
void Image(QPainter *painter, const QRect &target, const QImage &image);
} // namespace pagepaint

class PdfFile : public PrintDevice {
public:
  explicit PdfFile(const QString &nativePath);
  ~PdfFile() override;
  PdfFile(const PdfFile &) = delete;
  PdfFile &operator=(const PdfFile &) = delete;

  bool BeginJob(const QString &documentName) override;
  bool BeginPage() override;
  bool EndPage() override;
  bool EndJob() override;
  void AbortJob() override;

  int PageWidth() const override;
  int PageHeight() const override;
  int DotsPerInchX() const override;
  int DotsPerInchY() const override;
  PrintFontMetrics FontMetrics() const override;
  int TextWidth(const QString &text) const override;
  void TextOut(int x, int y, const QString &text) override;
  void HorizontalLine(int x1, int x2, int y, int thickness = 1) override;
  void StretchImage(const QRect &target, const QImage &image) override;
  QString ErrorText() const override { return error_; }

private:
  bool Fail(const QString &text);
  QString path_;
  QByteArray bytes_;
  QBuffer buffer_;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
  QFont font_;
  QString error_;
  bool pageOpen_ = false;
  bool pageStarted_ = false;
};

} // namespace platform
