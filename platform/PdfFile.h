#pragma once
// A print device that makes a PDF file without a printer or a display: US Letter at 300
// dpi with a quarter-inch margin and the printer's fixed-pitch font (Liberation Mono 10
// pt), as the printer's own PDF output. The document is built in memory and written whole
// through the link-safe writer when the job ends; an abandoned job writes nothing.
#include "platform/PagedPrintDevice.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <memory>

class QPdfWriter;

namespace platform {

class PdfFile : public PagedPrintDevice {
public:
  explicit PdfFile(const QString &nativePath);
  ~PdfFile() override;

  bool BeginJob(const QString &documentName) override;
  bool EndJob() override;
  void AbortJob() override;

  int DotsPerInchX() const override;
  int DotsPerInchY() const override;

private:
  QPagedPaintDevice *PageDevice() const override;
  QString path_;
  QByteArray bytes_;
  QBuffer buffer_;
  std::unique_ptr<QPdfWriter> writer_;
};

} // namespace platform
