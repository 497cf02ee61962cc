#pragma once
// What printing tests share: a PDF's pages as pdftotext lays them out, a page rendered by
// pdftoppm, a printer that only records what is drawn on it (and can be told to fail at one
// step), and the shipped letter tables put into a test's installation.
#include "platform/PrintDevice.h"
#include "tests/support/PeerPrograms.h"
#include "tests/support/TempTree.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace printtest {

// The pages of a PDF, each as the text "pdftotext -layout" gives.
inline QStringList PdfPages(const QString &pdf) {
  QProcess process;
  process.start(testsupport::FindPeer(QStringLiteral("pdftotext")), {"-layout", pdf, "-"});
  if (!process.waitForFinished(30000))
    return {};
  QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
    pages.removeLast(); // the form feed after the last page
  return pages;
}

// One page rendered in black and white at dpi, without smoothing; a null image on failure.
inline QImage RenderPage(const QString &pdf, int page, int dpi, const QString &outputBase) {
  QProcess process;
  const QString number = QString::number(page);
  process.start(testsupport::FindPeer(QStringLiteral("pdftoppm")),
                {"-r", QString::number(dpi), "-aa", "no", "-aaVector", "no", "-f", number, "-l",
                 number, "-png", "-singlefile", pdf, outputBase});
  if (!process.waitForFinished(30000) || process.exitCode() != 0)
    return {};
  return QImage(outputBase + QStringLiteral(".png"));
}

// Copies DAT\SERVCODE.TBL and DAT\TIPSDR.TBL, as the program ships them, into the tree.
inline bool InstallLetterTables(const testsupport::TempTree &tree) {
  for (const QString &name : {QStringLiteral("SERVCODE.TBL"), QStringLiteral("TIPSDR.TBL")}) {
    QFile shipped(QStringLiteral(":/") + name);
    if (!shipped.open(QIODevice::ReadOnly) ||
        !tree.WriteFile(QStringLiteral("DAT/") + name, shipped.readAll()))
      return false;
  }
  return true;
}

// A device of 100 x 120 pixels with a 10-pixel line: lines per page 120 / 10 - 1 = 11.
struct Recording {
  struct Text {
    int page, x, y;
    QString text;
  };
  struct Run {
    int page, x1, x2, y;
    int thickness = 1;
  };
  std::vector<Text> texts;
  std::vector<Run> runs;
  QStringList steps; // "begin <name>", "end page", "begin page", "end job", "abort"
  int page = 0;
  bool released = false;
  QString failAt;       // a step that fails: "begin job", "end page", "begin page", "end job"
  int dotsPerInch = 20; // the device's resolution, both ways
};

class RecordingPrinter : public platform::PrintDevice {
public:
  static constexpr int kLineHeight = 10;
  static constexpr int kPageHeight = 120;
  explicit RecordingPrinter(Recording &out) : out_(out) {}
  ~RecordingPrinter() override { out_.released = true; }

  bool BeginJob(const QString &name) override {
    out_.steps << "begin " + name;
    return out_.failAt != "begin job";
  }
  bool BeginPage() override {
    out_.steps << "begin page";
    ++out_.page;
    return out_.failAt != "begin page";
  }
  bool EndPage() override {
    out_.steps << "end page";
    return out_.failAt != "end page";
  }
  bool EndJob() override {
    out_.steps << "end job";
    return out_.failAt != "end job";
  }
  void AbortJob() override { out_.steps << "abort"; }
  int PageWidth() const override { return 100; }
  int PageHeight() const override { return kPageHeight; }
  int DotsPerInchX() const override { return out_.dotsPerInch; }
  int DotsPerInchY() const override { return out_.dotsPerInch; }
  platform::PrintFontMetrics FontMetrics() const override {
    return {8, 6, 2, 1, 1}; // height + external leading = 10
  }
  int TextWidth(const QString &text) const override { return static_cast<int>(text.size()); }
  void TextOut(int x, int y, const QString &text) override {
    out_.texts.push_back({out_.page, x, y, text});
  }
  void HorizontalLine(int x1, int x2, int y, int thickness) override {
    out_.runs.push_back({out_.page, x1, x2, y, thickness});
  }
  void StretchImage(const QRect &, const QImage &) override {}
  QString ErrorText() const override { return {}; }

private:
  Recording &out_;
};

} // namespace printtest
