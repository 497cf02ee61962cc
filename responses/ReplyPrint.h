#pragma once
// Printing the reply that the RESPONSE window shows: its lines, one printed line each, in
// slots of the printer font's line height (slot 0 at the top of every page stays empty),
// then "SIGNED BY : " and the signature when the reply has one. The job is "PrntFile text".
//
// A page is ended only when something is left to print on the next one, so a reply that
// fills its last page exactly ejects no blank sheet; the signature block starts a new page
// when it does not fit below the last line. Any failure shows its message, abandons the job
// and releases the printer: nothing is reported as printed after a failure.
#include "platform/PrintDevice.h"
#include "responses/T4Decoder.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace responses {

inline constexpr char kReplyJobName[] = "PrntFile text";

// The lines to print, as the window's list reports them.
class PrintLineSource {
public:
  virtual ~PrintLineSource() = default;
  // How many lines there are, or -1 when the list cannot tell.
  virtual int LineCount() const = 0;
  // One line's text, or nothing when it cannot be read.
  virtual std::optional<QString> Line(int index) const = 0;
};

// Opens the printer a job goes to (the default printer, or a PDF file); null for none.
using PrinterOpener = std::function<std::unique_ptr<platform::PrintDevice>()>;

enum class PrintOutcome {
  Printed,
  NothingToPrint, // an empty list: no job, no message
  Failed,         // a message was shown
};

// Prints the lines and the signature (null for none) on the printer that open gives.
// Messages go to owner's boxes.
PrintOutcome PrintResponse(const PrintLineSource &lines, const T4Drawing *signature,
                           const PrinterOpener &open, QObject *owner);

// The signature's pixels are laid out for a 300 dpi laser printer. On a finer device each
// image pixel covers a whole block of device pixels, so that it prints the same size.
inline constexpr int kSignatureDotsPerInch = 300;
struct SignatureScale {
  int x = 1;
  int y = 1;
};
SignatureScale SignatureScaleFor(const platform::PrintDevice &device);

// Draws the signature's runs with their origin at (x0, y0), scaled as above (one device
// pixel per image pixel at 300 dpi and below).
void DrawSignatureRuns(platform::PrintDevice &device, const T4Drawing &signature, int x0, int y0);
// Image rows the signature covers (before scaling).
int SignatureHeight(const T4Drawing &signature);

// Line height (character height plus external leading) and lines per page of a device's font.
struct PrintLineMetrics {
  int lineHeight = 1;
  int linesPerPage = 1;
};
PrintLineMetrics LineMetrics(const platform::PrintDevice &device);

// The message when a page or the job cannot be finished.
inline constexpr char kUnableToFinishJob[] = "Unable to finish print job";

} // namespace responses
