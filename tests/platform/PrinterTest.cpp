/*
 * Prints through the PDF printer and reads the result back with pdftotext to check it. Open takes
 * the printer from the device entry of the [windows] section, while OpenPdf is given a file path;
 * both lead to the same job calls. BeginJob also starts the first page, so drawing may follow at
 * once, and a further page needs EndPage and then BeginPage. EndJob completes the file, whereas an
 * aborted job must leave an earlier file alone.
 */
#include "platform/ui/Printer.h"
#include "tests/support/LinkedPath.h"
#include "tests/support/PeerPrograms.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempTree.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Returns the text of all pages, separated by form feeds. If the program can't be started or takes
// over 30 seconds the result is empty, so the callers' text checks fail.
QString PdfText(const QString &pdf) {
  QProcess process;
  process.start(testsupport::FindPeer("pdftotext"), {"-layout", pdf, "-"});
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished();
    return QString();
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(Printer, DefaultPdfPrinterWritesThePortFile) {
  QRB_REQUIRE_PEER("pdftotext");
  testsupport::TempTree tree;
  // The entry reads name, driver, port. For the PDF driver the port is the output file, and a
  // relative one resolves inside the tree.
  ASSERT_TRUE(tree.WriteSystemProfile("[windows]\ndevice=Letters,PDF,out.pdf\n"));
  platform::ui::Printer printer;
  ASSERT_TRUE(printer.Open()) << printer.ErrorText().toStdString();
  EXPECT_EQ(printer.Name(), tree.Path("out.pdf"));
  ASSERT_TRUE(printer.BeginJob("PrntFile text"));
  EXPECT_EQ(printer.DotsPerInchX(), 300);
  EXPECT_GT(printer.PageWidth(), 2000);
  EXPECT_GT(printer.PageHeight(), printer.PageWidth());

  printer.SelectFont("Courier New", 10);
  const platform::ui::PrintFontMetrics metrics = printer.FontMetrics();
  EXPECT_GT(metrics.height, 30); // 10 pt at 300 dpi is about 42 pixels
  EXPECT_EQ(printer.TextWidth("MMMM"), printer.TextWidth("iiii")); // fixed pitch
  printer.TextOut(100, 100, "TRACKING 1Z999");
  printer.HorizontalLine(100, 1000, 100 + metrics.height, 3);
  // A blank 64 by 16 bitmap is scaled ten times each way. Only the drawing call is exercised, as
  // the text read back can't show an image.
  QImage signature(64, 16, QImage::Format_Mono);
  signature.fill(0);
  printer.StretchImage(QRect(100, 300, 640, 160), signature);
  ASSERT_TRUE(printer.EndPage());
  ASSERT_TRUE(printer.BeginPage());
  printer.TextOut(100, 100, "SECOND PAGE");
  ASSERT_TRUE(printer.EndPage());
  ASSERT_TRUE(printer.EndJob());

  ASSERT_TRUE(QFileInfo::exists(tree.Path("out.pdf")));
  const QStringList pages = PdfText(tree.Path("out.pdf")).split('\f', Qt::SkipEmptyParts);
  ASSERT_GE(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains("TRACKING 1Z999")) << pages[0].toStdString();
  EXPECT_TRUE(pages[1].contains("SECOND PAGE"));
}

TEST(Printer, FailsWithoutAUsablePrinter) {
  testsupport::TempTree tree;
  platform::ui::Printer printer;
  // No printer has been opened yet, so a job must be refused.
  EXPECT_FALSE(printer.BeginJob("nothing open"));
  ASSERT_TRUE(tree.WriteSystemProfile("[windows]\ndevice=NoSuchQueue,HPPCL,LPT1:\n"));
  EXPECT_FALSE(printer.Open());
  EXPECT_FALSE(printer.ErrorText().isEmpty());
  ASSERT_TRUE(tree.WriteSystemProfile("[windows]\ndevice=Letters,PDF,\n"));
  EXPECT_FALSE(printer.Open()); // no port: no printer
  ASSERT_TRUE(tree.WriteSystemProfile("[windows]\ndevice=Letters\n"));
  EXPECT_FALSE(printer.Open());
}

TEST(Printer, AbortedJobLeavesNoPages) {
  testsupport::TempTree tree;
  platform::ui::Printer printer;
  ASSERT_TRUE(printer.OpenPdf(tree.Path("aborted.pdf")));
  ASSERT_TRUE(printer.BeginJob("aborted"));
  printer.TextOut(0, 0, "x");
  printer.AbortJob();
  // The abort has already ended the job, so there is nothing left to complete.
  EXPECT_FALSE(printer.EndJob());
}

// The default PDF printer's file and a Save as PDF both replace a link placed at their path.
TEST(Printer, PdfOutputReplacesALinkAndNeverWritesItsTarget) {
  QRB_REQUIRE_PEER("pdftotext");
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.WriteSystemProfile("[windows]\ndevice=Letters,PDF,out/default.pdf\n"));
  const testsupport::LinkedPath defaultFile(tree, "out/default.pdf");
  const testsupport::LinkedPath savedFile(tree, "out/saved.pdf");
  ASSERT_TRUE(defaultFile.IsPlaced() && savedFile.IsPlaced());
  for (const testsupport::LinkedPath *linked : {&defaultFile, &savedFile}) {
    platform::ui::Printer printer;
    // The first pass takes its path from the profile and the second is given it; both must treat
    // the link the same way.
    ASSERT_TRUE(linked == &defaultFile ? printer.Open() : printer.OpenPdf(linked->Path()));
    ASSERT_TRUE(printer.BeginJob("linked"));
    printer.TextOut(100, 100, "LINKED PAGE");
    ASSERT_TRUE(printer.EndPage());
    ASSERT_TRUE(printer.EndJob()) << printer.ErrorText().toStdString();
    EXPECT_TRUE(linked->TargetUntouched()) << linked->Path().toStdString();
    EXPECT_TRUE(linked->ReplacedByFile()) << linked->Path().toStdString();
    EXPECT_TRUE(PdfText(linked->Path()).contains("LINKED PAGE"));
  }
}

// An aborted job leaves the file that was there before as it was.
TEST(Printer, AbortedJobKeepsThePreviousFile) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.WriteFile("kept.pdf", "previous"));
  platform::ui::Printer printer;
  ASSERT_TRUE(printer.OpenPdf(tree.Path("kept.pdf")));
  ASSERT_TRUE(printer.BeginJob("aborted"));
  // Something is drawn first, so the abort has output to discard.
  printer.TextOut(0, 0, "x");
  printer.AbortJob();
  EXPECT_EQ(tree.ReadFile("kept.pdf"), "previous");
}

} // namespace
