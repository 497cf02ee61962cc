/*
 * Turns a box of typed or pasted lines into one batch of inquiries. A single flag, fixed at
 * construction, picks one of two Variant records, which supplies the dialog id, box position,
 * label, wording and inquiry type. The NumberBox made in Build holds the text and the highlight
 * rule, and Track moves that text through the checks into the batch slots before the run starts.
 * If the edit box is not found, numbers_ stays null and the methods that use it fall back or do
 * nothing.
 */
#include "inquiries/ui/CTrackNumbersDlg.h"

#include "inquiries/NumberLines.h"
#include "inquiries/ui/NumberPaste.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <array>

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;

struct Variant {
  int dialogId;
  int boxX;
  const char *label;
  const char *numberKind;
  qint16 inquiryType;
};

constexpr Variant kTracking{CTrackNumbersDlg::kTrackingDialogId, 10,
                            "Enter Up To 20 Tracking Numbers:", "Tracking Number",
                            kTrackingInquiry};
constexpr Variant kControl{CTrackNumbersDlg::kControlDialogId, 9,
                           "Enter Up To 20 Control Numbers:", "Control Number", kControlInquiry};

const Variant &VariantOf(bool controlNumbers) {
  return controlNumbers ? kControl : kTracking;
}

std::array<ControlSpec, 6> ControlsOf(const Variant &v) {
  using namespace platform::ui;
  return {{
      {CTrackNumbersDlg::kLabel, ControlKind::Static, v.label, 6, 3, 116, 10, kNoPrefix},
      // The box scrolls with the caret rather than refusing what goes beyond twenty lines.
      {CTrackNumbersDlg::kNumberBox, ControlKind::Edit, "", v.boxX, 14, 114, 168,
       kMultiline | kUpperCase | kWantReturn | kAutoVScroll},
      {CTrackNumbersDlg::kTrackButton, ControlKind::PushButton, "&Track", 130, 43, 47, 14},
      {CTrackNumbersDlg::kCancelButton, ControlKind::PushButton, "Cancel", 130, 66, 46, 14},
      {CTrackNumbersDlg::kPicture, ControlKind::PushButton, "", 133, 91, 41, 33,
       kDisabled | kNoTabStop},
      {CTrackNumbersDlg::kStatusLine, ControlKind::Static, "", 11, 191, 150, 9, kNoPrefix},
  }};
}

} // namespace

CTrackNumbersDlg::CTrackNumbersDlg(const QString &title, bool controlNumbers, QWidget *parent)
    : CInquiryDlg(parent), title_(title), controlNumbers_(controlNumbers) {
  // Build reads title_ and controlNumbers_, so it runs once both are set.
  Build();
}

CTrackNumbersDlg::~CTrackNumbersDlg() = default;

QString CTrackNumbersDlg::NumberKind() const {
  return QString::fromLatin1(VariantOf(controlNumbers_).numberKind);
}

int CTrackNumbersDlg::HighlightRule() const {
  return numbers_ != nullptr ? numbers_->HighlightRule() : kHighlightLastLine;
}

QString CTrackNumbersDlg::Text() const {
  return numbers_ != nullptr ? numbers_->Text() : QString();
}

void CTrackNumbersDlg::Build() {
  const Variant &variant = VariantOf(controlNumbers_);
  const std::array<ControlSpec, 6> controls = ControlsOf(variant);
  platform::ui::DialogSpec spec;
  spec.id = variant.dialogId;
  spec.cx = 184;
  spec.cy = 203;
  spec.controls = controls;
  platform::ui::BuildDialog(this, spec);
  SetUpFrame(variant.dialogId);
  AddHistoryOption();
  setWindowTitle(title_);

  if (auto *box = platform::ui::ControlAs<QPlainTextEdit>(this, kNumberBox))
    numbers_ = new NumberBox(box, {});
  AcceptPastedNumbers(this, kNumberBox, IsPastedTrackingNumber);
  if (auto *track = platform::ui::ControlAs<QPushButton>(this, kTrackButton)) {
    // Auto-default is switched off on both buttons so that Enter does not press one of them by
    // Qt's default.
    track->setAutoDefault(false);
    connect(track, &QPushButton::clicked, this, &CTrackNumbersDlg::Track);
  }
  if (auto *cancel = platform::ui::ControlAs<QPushButton>(this, kCancelButton))
    cancel->setAutoDefault(false);
}

void CTrackNumbersDlg::OnOpen() {
  if (numbers_ != nullptr)
    numbers_->SetHighlightRule(kHighlightLastLine);
  ShowLinkOnline();
  platform::ui::FocusControl(this, kNumberBox);
}

void CTrackNumbersDlg::Track() {
  // The link lets events through while a batch runs, so Track can be called again in the middle of
  // one.
  if (Busy() || numbers_ == nullptr)
    return;
  // The same string goes to the check and to the split, so failedLine counts lines of the text
  // that is sent.
  const QString text = numbers_->TextWithFinalBreak();

  const NumberLinesCheck check = CheckNumberLines(text, NumberKind());
  if (!check.Passed()) {
    platform::ShowMessage(check.message, QString::fromLatin1(platform::kDefaultCaption),
                          platform::Buttons::Ok, platform::Icon::None, this);
    numbers_->RefuseLine(check.failedLine);
    return;
  }

  // Set before the run, so that the focus given back at the end puts the caret after the text
  // instead of selecting a line.
  numbers_->SetHighlightRule(kCaretAtEnd);
  // Slots are emptied first: after a batch of five, a batch of two would otherwise still hold old
  // numbers in slots 2 to 4.
  Batch().ClearNumbers();
  const QList<QByteArray> numbers = SplitNumberLines(text);
  for (int i = 0; i < numbers.size(); ++i)
    Batch().SetNumber(i, numbers[i]);

  // The box is emptied only when RunBatch reports success; otherwise the numbers stay for another
  // try.
  if (RunBatch(VariantOf(controlNumbers_).inquiryType, 0, QByteArray(), {kNumberBox, kTrackButton}))
    numbers_->Clear();

  FocusBoxAfterBatch(kNumberBox);
}
