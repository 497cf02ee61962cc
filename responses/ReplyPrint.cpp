/*
 * Turns a list of text lines and an optional run-coded signature into one print job. PrintResponse
 * checks the line count before it opens a printer, then takes its vertical grid from LineMetrics
 * and walks down the page with a slot counter that the text loop and the signature block share.
 * The signature helpers convert image pixels to device pixels, and SignatureHeight tells in
 * advance how much room the drawing needs. Once the job has begun, each failure leaves through one
 * lambda that aborts it.
 */
#include "responses/ReplyPrint.h"

#include "platform/Desktop.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <optional>

namespace responses {

namespace {

void Tell(const char *text, QObject *owner) {
  platform::ShowMessage(QString::fromLatin1(text), QString::fromLatin1(platform::kDefaultCaption),
                        platform::Buttons::Ok, platform::Icon::None, owner);
}

} // namespace

PrintLineMetrics LineMetrics(const platform::PrintDevice &device) {
  const platform::PrintFontMetrics font = device.FontMetrics();
  PrintLineMetrics metrics;
  metrics.lineHeight = std::max(1, font.height + font.externalLeading);
  // One line is taken off for the empty slot 0. A page 3300 high with lines of 50 gives 66 - 1 =
  // 65, and slot 65 then ends exactly at 3300. The lower limit of 1 lets a very short page still
  // take a line.
  metrics.linesPerPage = std::max(1, device.PageHeight() / metrics.lineHeight - 1);
  return metrics;
}

SignatureScale SignatureScaleFor(const platform::PrintDevice &device) {
  // Whole multiples only, so every image pixel covers the same number of device pixels.
  const auto factor = [](int dpi) { return std::max(1, dpi / kSignatureDotsPerInch); };
  // The division drops the remainder: 600 dpi gives 2, while 400 dpi stays at 1.
  return {factor(device.DotsPerInchX()), factor(device.DotsPerInchY())};
}

void DrawSignatureRuns(platform::PrintDevice &device, const T4Drawing &signature, int x0, int y0) {
  const SignatureScale scale = SignatureScaleFor(device);
  for (const T4Run &run : signature.runs)
    device.HorizontalLine(x0 + run.x * scale.x, x0 + (run.x + run.length) * scale.x,
                          y0 + run.y * scale.y, scale.y);
}

int SignatureHeight(const T4Drawing &signature) {
  int height = 0;
  // Rows count from 0, hence the + 1; a drawing without runs has height 0.
  for (const T4Run &run : signature.runs)
    height = std::max(height, run.y + 1);
  return height;
}

PrintOutcome PrintResponse(const PrintLineSource &lines, const T4Drawing *signature,
                           const PrinterOpener &open, QObject *owner) {
  const int count = lines.LineCount();
  if (count < 0) {
    Tell("Can Not Find Data For Printing", owner);
    return PrintOutcome::Failed;
  }
  if (count == 0)
    return PrintOutcome::NothingToPrint;

  // An empty opener is treated like one that finds no printer.
  const std::unique_ptr<platform::PrintDevice> device = open ? open() : nullptr;
  if (!device) {
    Tell("No Default Printer Installed", owner);
    return PrintOutcome::Failed;
  }
  if (!device->BeginJob(QString::fromLatin1(kReplyJobName))) {
    Tell("Unable to start print job", owner);
    return PrintOutcome::Failed;
  }
  const PrintLineMetrics metrics = LineMetrics(*device);
  const int lineHeight = metrics.lineHeight;
  const int averageWidth = device->FontMetrics().averageCharWidth;

  std::optional<platform::WaitCursor> waitCursor;
  waitCursor.emplace();
  // The wait cursor ends before the message box opens, so the user does not answer it under a busy
  // cursor.
  const auto fail = [&](const char *text) {
    device->AbortJob();
    waitCursor.reset();
    Tell(text, owner);
    return PrintOutcome::Failed;
  };

  int slot = 1;
  bool pageFull = false;
  // Runs between pages only; the first line is drawn straight after BeginJob. Resetting the slot
  // here is what puts the next output at the top.
  const auto nextPage = [&] {
    if (!device->EndPage() || !device->BeginPage())
      return false;
    slot = 1;
    pageFull = false;
    return true;
  };

  for (int index = 0; index < count; ++index) {
    const std::optional<QString> line = lines.Line(index);
    if (!line)
      return fail("Can Not Get Data For Printing");
    if (pageFull && !nextPage())
      return fail(kUnableToFinishJob);
    device->TextOut(0, slot * lineHeight, *line);
    // The slot moves on first: with 65 lines per page, printing in slot 65 makes it 66 and marks
    // the page full.
    pageFull = ++slot > metrics.linesPerPage;
  }

  if (signature) {
    // The image starts four slots below the next free one. At slot 10 with lines of 50 and 40 rows
    // at scale 2, the bottom is 14 * 50 + 80 = 780.
    const int bottom =
        (slot + 4) * lineHeight + SignatureHeight(*signature) * SignatureScaleFor(*device).y;
    const bool fits = !pageFull && (slot == 1 || bottom <= device->PageHeight());
    if (!fits && !nextPage())
      return fail(kUnableToFinishJob);
    // After a page turn slot is 1 again, so the caption lands in slot 3 and the image in slot 5,
    // without a second check of the height.
    device->TextOut(2 * averageWidth, (slot + 2) * lineHeight, QStringLiteral("SIGNED BY : "));
    DrawSignatureRuns(*device, *signature, 10 * averageWidth, (slot + 4) * lineHeight);
  }

  if (!device->EndPage() || !device->EndJob())
    return fail(kUnableToFinishJob);
  return PrintOutcome::Printed;
}

} // namespace responses
