// Printing the reply shown: page breaks, the signature block, every failure, and the
// printout itself read back from a PDF.
#include "responses/ReplyPrint.h"
#include "hostsim/FaxEncoder.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/ui/Printer.h"
#include "responses/Signature.h"
#include "tests/responses/PrintedPages.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempTree.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace {

using printtest::Recording;
using printtest::RecordingPrinter;
using responses::PrintOutcome;

// Stands in for the window's list when PrintResponse reads a reply. It holds the lines in memory
// and can be told to fail in two ways: one index gives no line, or the count itself is refused.
// The default index -1 matches no line, since lines are counted from 0.
class ListLines : public responses::PrintLineSource {
public:
  explicit ListLines(QStringList lines, int unreadable = -1, bool countFails = false)
      : lines_(std::move(lines)), unreadable_(unreadable), countFails_(countFails) {}
  // A count of -1 means the list could not be read, which is not the same as 0. The failure test
  // expects an error message for -1, but a silent NothingToPrint for 0.
  int LineCount() const override { return countFails_ ? -1 : static_cast<int>(lines_.size()); }
  std::optional<QString> Line(int index) const override {
    if (index == unreadable_)
      return std::nullopt;
    // An index past the end gives an empty string here, not nullopt, so the configured index is
    // the one way to get an unreadable line.
    return lines_.value(index);
  }

private:
  QStringList lines_;
  int unreadable_;
  bool countFails_;
};

QString NumberedLine(int number) {
  return QStringLiteral("LINE %1 OF THE REPLY").arg(number, 3, 10, QLatin1Char('0'));
}

// Numbers start at 1, so the line at index 0 reads 001. A count of 0 gives an empty list.
QStringList NumberedLines(int count) {
  QStringList lines;
  for (int i = 1; i <= count; ++i)
    lines << NumberedLine(i);
  return lines;
}

// A signature of `rows` drawn rows, one pixel each.
responses::T4Drawing Signature(int rows) {
  responses::T4Drawing drawing;
  // A run is its left edge, its row and its length, so each row here covers x 0 to 5. Rows count
  // from 1, which is why the first one lands one pixel below the image's origin.
  for (int y = 1; y <= rows; ++y)
    drawing.runs.push_back({0, y, 5});
  // Set even for 0 rows, so a drawing without runs still counts as complete. Tests that want no
  // signature pass a null pointer instead.
  drawing.outcome = responses::T4Outcome::Complete;
  return drawing;
}

// The opener hands a new printer to PrintResponse, which owns it. What was printed stays in the
// Recording, held by reference, so the Recording has to outlive the opener and can be examined
// after the printer is gone.
responses::PrinterOpener Recorder(Recording &out) {
  return [&out] { return std::make_unique<RecordingPrinter>(out); };
}

class ReplyPrintTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The callback captures this fixture, so TearDown has to put the previous services back before
    // the fixture is destroyed.
    previousDesktop_ = platform::SetDesktopServices({[this](bool on) { cursorOn_ = on; }, {}, {}});
  }
  void TearDown() override { platform::SetDesktopServices(previousDesktop_); }

  // Collects the messages of a whole test. A test that runs several cases must clear it before
  // each one, or the count of boxes includes earlier cases.
  platform::ScriptedMessageBoxes boxes_;
  platform::DesktopServices previousDesktop_;
  // Last state the desktop service was given. It must be false again once PrintResponse returns,
  // on failure as well.
  bool cursorOn_ = false;
};

// A page break is made when something is still waiting to be printed, not when a page fills up.
// Eleven lines therefore stay on one page, while a twelfth line or a signature opens a second.
TEST_F(ReplyPrintTest, PagesEndOnlyBeforeMoreToPrint) {
  // The recording printer holds 11 lines a page (slots 1 to 11), 10 pixels each.
  struct Case {
    const char *what;
    int lines;
    int signatureRows; // 0: none
    int pages;
    // Counts from 0, unlike the number of pages before it: 1 means the second sheet.
    int signedPage; // page of "SIGNED BY : ", -1 for none
    int signedY;
  };
  // The label goes two slots below the next free one, and the image two slots below the label.
  // After 5 lines slot 6 is free, so the label is at (6 + 2) * 10 = 80 and three image rows end at
  // 80 + 20 + 3 = 103. On a new page slot 1 is free, which gives (1 + 2) * 10 = 30.
  const Case cases[] = {
      {"one full page", 11, 0, 1, -1, 0},
      {"one full page and a signature", 11, 3, 2, 1, 30},
      {"one line over", 12, 0, 2, -1, 0},
      {"signature fits below", 5, 3, 1, 0, 80},         // slot 6: block ends at 103
      {"signature does not fit below", 7, 3, 2, 1, 30}, // slot 8: it would end at 123
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Recording out;
    const responses::T4Drawing signature = Signature(c.signatureRows);
    EXPECT_EQ(responses::PrintResponse(ListLines(NumberedLines(c.lines)),
                                       c.signatureRows ? &signature : nullptr, Recorder(out),
                                       nullptr),
              PrintOutcome::Printed);
    // The recorded page index starts at 0, so the last index plus one is the number of sheets. A
    // blank sheet at the end would show up here.
    EXPECT_EQ(out.page + 1, c.pages);
    EXPECT_EQ(out.steps.first(), QStringLiteral("begin PrntFile text"));
    EXPECT_EQ(out.steps.mid(out.steps.size() - 2), (QStringList{"end page", "end job"}));
    EXPECT_TRUE(out.released);
    // Counts reply lines across pages. The twelfth has index 11, so it belongs on page 11 / 11 = 1
    // at y (0 + 1) * 10 = 10.
    int line = 0;
    for (const Recording::Text &text : out.texts) {
      if (text.text.startsWith(QLatin1String("LINE"))) {
        EXPECT_EQ(text.page, line / 11) << text.text.toStdString();
        EXPECT_EQ(text.y, (line % 11 + 1) * 10) << "slot 0 stays empty";
        EXPECT_EQ(text.x, 0);
        ++line;
        continue;
      }
      // Any text that is not a reply line has to be the signature label. In the cases without a
      // signature the expected page is -1, which no text can have, so a stray label fails.
      EXPECT_EQ(text.text, QStringLiteral("SIGNED BY : "));
      EXPECT_EQ(text.page, c.signedPage);
      EXPECT_EQ(text.y, c.signedY);
      EXPECT_EQ(text.x, 2); // two average widths
    }
    EXPECT_EQ(line, c.lines);
    ASSERT_EQ(static_cast<int>(out.runs.size()), c.signatureRows);
    for (const Recording::Run &run : out.runs) {
      EXPECT_EQ(run.page, c.signedPage);
      // The average width is one pixel on this printer, so the image starts at 10, and a run of
      // length 5 ends at 15.
      EXPECT_EQ(run.x1, 10); // ten average widths
      EXPECT_EQ(run.x2, 15);
    }
    if (!out.runs.empty()) {
      EXPECT_EQ(out.runs.front().y, c.signedY + 20 + 1); // two lines below, then image row 1
    }
    EXPECT_TRUE(boxes_.Shown().isEmpty());
  }
}

// Each case breaks one step of the job and checks four things together: the outcome, the message,
// the last step the printer saw, and that cursor and printer are given back.
TEST_F(ReplyPrintTest, EveryFailureEndsTheJobWithItsMessage) {
  struct Case {
    const char *what;
    bool countFails;
    int unreadable;
    // The cases that fail between pages use 15 lines, because 11 fill a page and the rest force a
    // break.
    int lines;
    bool noPrinter;
    // Name of the printer step that is to fail; an empty string lets the printer work.
    const char *failAt;
    const char *message; // "" for none
    PrintOutcome outcome;
    // A job that was started and then fails has to finish with "abort". When the printer refuses
    // the job there is nothing to abort, so the attempt to begin is the last step.
    const char *lastStep; // "" when no job was started
  };
  const Case cases[] = {
      {"list cannot count", true, -1, 3, false, "", "Can Not Find Data For Printing",
       PrintOutcome::Failed, ""},
      {"empty list", false, -1, 0, false, "", "", PrintOutcome::NothingToPrint, ""},
      {"no printer", false, -1, 3, true, "", "No Default Printer Installed", PrintOutcome::Failed,
       ""},
      {"printer refuses", false, -1, 3, false, "begin job", "Unable to start print job",
       PrintOutcome::Failed, "begin PrntFile text"},
      {"unreadable line", false, 1, 3, false, "", "Can Not Get Data For Printing",
       PrintOutcome::Failed, "abort"},
      {"page cannot end", false, -1, 15, false, "end page", "Unable to finish print job",
       PrintOutcome::Failed, "abort"},
      {"next page cannot start", false, -1, 15, false, "begin page", "Unable to finish print job",
       PrintOutcome::Failed, "abort"},
      {"job cannot end", false, -1, 3, false, "end job", "Unable to finish print job",
       PrintOutcome::Failed, "abort"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.Clear();
    Recording out;
    out.failAt = QString::fromLatin1(c.failAt);
    // An opener that returns null is how a missing printer is reported. The explicit PrinterOpener
    // gives both branches of the conditional one type.
    const responses::PrinterOpener open =
        c.noPrinter ? responses::PrinterOpener([] { return nullptr; }) : Recorder(out);
    EXPECT_EQ(
        responses::PrintResponse(ListLines(NumberedLines(c.lines), c.unreadable, c.countFails),
                                 nullptr, open, nullptr),
        c.outcome);
    if (*c.message) {
      ASSERT_EQ(boxes_.Shown().size(), 1);
      EXPECT_EQ(boxes_.Shown()[0].text, QString::fromLatin1(c.message));
      EXPECT_EQ(boxes_.Shown()[0].caption, QStringLiteral("Velantra"));
    } else {
      EXPECT_TRUE(boxes_.Shown().isEmpty());
    }
    // With no steps the index is -1, for which value() gives an empty string. That matches the
    // cases where no job was started.
    EXPECT_EQ(out.steps.value(out.steps.size() - 1), QString::fromLatin1(c.lastStep));
    if (c.unreadable >= 0) {
      EXPECT_EQ(out.texts.size(), static_cast<std::size_t>(c.unreadable)) << "no line after it";
    }
    EXPECT_FALSE(cursorOn_) << "the wait cursor is restored";
    // A case that ends before a job begins records no steps, and may have had no printer to
    // release.
    EXPECT_TRUE(out.released || out.steps.isEmpty());
  }
}

TEST_F(ReplyPrintTest, SignatureHasTheSameSizeOnEveryPrinterResolution) {
  // The image is laid out for a 300 dpi laser printer; a print queue may open at 1200 dpi.
  struct Extent {
    double widthInch = 0, heightInch = 0;
  };
  // Prints the same drawing at the given resolution and measures the box around all its runs, in
  // inches, so results from different resolutions can be compared.
  const auto printAt = [&](int dpi) {
    Recording out;
    out.dotsPerInch = dpi;
    responses::T4Drawing signature = Signature(3);
    signature.runs.push_back({2, 7, 8}); // rows 1 to 3 at x 0..5, row 7 at x 2..10
    EXPECT_EQ(
        responses::PrintResponse(ListLines(NumberedLines(1)), &signature, Recorder(out), nullptr),
        PrintOutcome::Printed);
    int left = INT_MAX, right = 0, top = INT_MAX, bottom = 0;
    for (const Recording::Run &run : out.runs) {
      left = std::min(left, run.x1);
      right = std::max(right, run.x2);
      top = std::min(top, run.y);
      // The lower edge includes the thickness of the run. A finer printer has to draw thicker
      // rows, and measuring the top edges alone would miss rows left too thin.
      bottom = std::max(bottom, run.y + run.thickness);
    }
    return Extent{double(right - left) / dpi, double(bottom - top) / dpi};
  };
  // At 300 dpi one image pixel is one dot: x 0 to 10 is 10 dots wide, and rows 1 to 7 are 7 dots
  // high.
  const Extent laser = printAt(300);
  EXPECT_DOUBLE_EQ(laser.widthInch, 10.0 / 300);
  EXPECT_DOUBLE_EQ(laser.heightInch, 7.0 / 300);
  // At 600 dpi the same box must be 20 by 14 dots, at 1200 dpi 40 by 28.
  for (int dpi : {600, 1200}) {
    SCOPED_TRACE(dpi);
    const Extent other = printAt(dpi);
    EXPECT_DOUBLE_EQ(other.widthInch, laser.widthInch);
    EXPECT_DOUBLE_EQ(other.heightInch, laser.heightInch);
  }
}

class ReplyPdfTest : public ReplyPrintTest {
protected:
  // Prints to a PDF in the test's tree; its pages as text.
  QStringList PrintToPdf(const QStringList &lines, const responses::T4Drawing *signature) {
    // Kept in a member so that a test can open the file afterwards. A second call in the same test
    // prints to the same path.
    pdf_ = tree_.Path(QStringLiteral("reply.pdf"));
    const QString pdf = pdf_;
    EXPECT_EQ(responses::PrintResponse(
                  ListLines(lines), signature, [pdf] { return platform::ui::OpenPdfPrinter(pdf); },
                  nullptr),
              PrintOutcome::Printed);
    EXPECT_TRUE(boxes_.Shown().isEmpty());
    return printtest::PdfPages(pdf_);
  }
  // Lines a PDF page holds.
  static responses::PrintLineMetrics PdfMetrics() {
    platform::ui::Printer printer;
    // The printer is opened for its measurements and no job is begun, so the path is just a
    // placeholder.
    printer.OpenPdf(QStringLiteral("/dev/null"));
    return responses::LineMetrics(printer);
  }

  testsupport::TempTree tree_;
  QString pdf_;
};

TEST_F(ReplyPdfTest, OnePageOfLinesWithAndWithoutSignatureAndALongerReply) {
  QRB_REQUIRE_PEER("pdftotext");
  // Taken from the same LineMetrics function that the product code offers, so the page counts
  // below follow the font instead of a fixed number.
  const int perPage = PdfMetrics().linesPerPage;
  ASSERT_GT(perPage, 50); // 10-point lines on US Letter
  const responses::T4Drawing signature = Signature(20);

  QStringList pages = PrintToPdf(NumberedLines(perPage), nullptr);
  ASSERT_EQ(pages.size(), 1) << "no blank sheet after a full page";
  EXPECT_TRUE(pages[0].contains(NumberedLine(perPage)));
  EXPECT_FALSE(pages[0].contains(QLatin1String("SIGNED BY")));

  pages = PrintToPdf(NumberedLines(perPage), &signature);
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains(NumberedLine(perPage)));
  EXPECT_FALSE(pages[0].contains(QLatin1String("SIGNED BY")));
  // The signature is drawn as strokes, not text, so the label is all the text on this page.
  // Trimming takes off the label's trailing blank.
  EXPECT_EQ(pages[1].trimmed(), QStringLiteral("SIGNED BY :"));

  // Three lines run over to the second page and leave room for the signature below them, so no
  // third page is needed.
  pages = PrintToPdf(NumberedLines(perPage + 3), &signature);
  ASSERT_EQ(pages.size(), 2);
  EXPECT_EQ(pages[0].count(QLatin1String("OF THE REPLY")), perPage);
  const QStringList second = pages[1].trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(second.size(), 4);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(second[i].trimmed(), NumberedLine(perPage + 1 + i));
  EXPECT_EQ(second[3].trimmed(), QStringLiteral("SIGNED BY :"));
}

TEST_F(ReplyPdfTest, PdfThatCannotBeWrittenIsNoPrintout) {
  // The folder does not exist, so the file cannot be created. The opener still supplies a printer,
  // and the failure appears when the job starts, which gives a different message from having no
  // printer.
  const QString pdf = tree_.Path(QStringLiteral("no such folder/reply.pdf"));
  EXPECT_EQ(responses::PrintResponse(
                ListLines(NumberedLines(3)), nullptr,
                [pdf] { return platform::ui::OpenPdfPrinter(pdf); }, nullptr),
            PrintOutcome::Failed);
  EXPECT_EQ(boxes_.Texts(), QStringList{"Unable to start print job"});
  EXPECT_FALSE(QFileInfo::exists(pdf));
}

// Takes a drawn signature through fax encoding, the section's text form, both decoders and the
// printer, then compares the rendered page with the source image pixel by pixel.
TEST_F(ReplyPdfTest, SignatureOnPaperIsEverySecondLineOfTheImage) {
  QRB_REQUIRE_PEER("pdftoppm");
  const hostsim::Bitmap image = hostsim::DrawSignature("MARGARET OKONKWO", 400, 120);
  const std::vector<std::uint8_t> fax = hostsim::EncodeModifiedHuffman(image);
  const std::optional<QByteArray> decoded =
      responses::DecodeSignatureSection(responses::EncodeSignatureSection(QByteArray(
          reinterpret_cast<const char *>(fax.data()), static_cast<qsizetype>(fax.size()))));
  ASSERT_TRUE(decoded);
  const responses::T4Drawing signature = responses::DecodeT4(std::span(
      reinterpret_cast<const std::uint8_t *>(decoded->constData()), std::size_t(decoded->size())));
  ASSERT_EQ(signature.outcome, responses::T4Outcome::Complete);

  PrintToPdf({QStringLiteral("DELIVERED")}, &signature);
  // Opened again for its font metrics, from which the image's place on the page is worked out. No
  // job is begun on it.
  platform::ui::Printer printer;
  ASSERT_TRUE(printer.OpenPdf(pdf_));
  const platform::PrintFontMetrics font = printer.FontMetrics();
  const int lineHeight = font.height + font.externalLeading;
  // Rendered at 300 dpi, the resolution the image is laid out for, so one page pixel matches one
  // image column.
  const QImage page = printtest::RenderPage(pdf_, 1, 300, tree_.Path(QStringLiteral("page")));
  ASSERT_FALSE(page.isNull());

  // The printable area starts a quarter inch in; one line printed, so the image's origin is
  // ten average widths across and slot 2 + 4 down.
  const int margin = 300 / 4;
  const QPoint origin(margin + 10 * font.averageCharWidth, margin + 6 * lineHeight);
  std::set<std::pair<int, int>> drawn, expected;
  // Starting at the image's origin leaves out the reply line and the label above it. Each row is
  // scanned over the full width, so ink left of the image gets a negative x and fails the
  // comparison.
  for (int y = origin.y(); y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 128)
        drawn.insert({x - origin.x(), y - origin.y()});
  // Source rows count from 0 and the odd ones are printed: row 1 goes to 1, row 3 to 2, and row
  // 119 to 60.
  for (int row = 1; row < image.height; row += 2)
    for (int x = 0; x < image.width; ++x)
      if (image.Black(x, row))
        expected.insert({x, (row + 1) / 2});
  // Two empty sets would compare equal, so the image must first prove to have enough ink.
  ASSERT_GT(expected.size(), 200u);
  EXPECT_EQ(drawn, expected);
}

} // namespace
