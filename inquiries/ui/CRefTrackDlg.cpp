/*
 * Collects reference numbers and a shipper number, and sends them through the shared frame as one
 * batch. Pasted text is filtered field by field, the shipper box is cut to its limit as the user
 * edits, and Track does the full check before anything goes out. Track then loads the batch slot
 * by slot and leaves the locking and unlocking of controls to RunBatch. The highlight rule of
 * references_ changes from last line to after batch at the moment a batch is about to start.
 */
#include "inquiries/ui/CRefTrackDlg.h"

#include "inquiries/NumberLines.h"
#include "inquiries/ui/BoxLimit.h"
#include "inquiries/ui/NumberPaste.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ProfileStore.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using namespace platform::ui; // style flags

constexpr int kShipperLimit = 10;

constexpr ControlSpec kControls[] = {
    {-1, ControlKind::Static, "Enter Up To 20 Reference Numbers:", 4, 8, 121, 10, kNoPrefix},
    // The box scrolls with the caret rather than refusing what goes beyond twenty lines.
    {CRefTrackDlg::kReferenceBox, ControlKind::Edit, "", 10, 21, 114, 165,
     kMultiline | kUpperCase | kWantReturn | kAutoVScroll},
    // Starts a little left of the box so the text ends inside the dialog.
    {-1, ControlKind::Static, "Shipper Number :", 138, 8, 61, 10, kNoPrefix},
    {CRefTrackDlg::kShipperBox, ControlKind::Edit, "", 144, 19, 44, 12, kUpperCase},
    {CRefTrackDlg::kTrackButton, ControlKind::PushButton, "&Track ", 142, 51, 47, 14},
    {CRefTrackDlg::kCancelButton, ControlKind::PushButton, "Cancel", 142, 74, 46, 14},
    {CRefTrackDlg::kStatusLine, ControlKind::Static, "", 17, 194, 150, 9, kNoPrefix},
    {CRefTrackDlg::kPicture, ControlKind::PushButton, "", 145, 100, 41, 33, kDisabled | kNoTabStop},
};

constexpr DialogSpec kDialog{CRefTrackDlg::kDialogId, "Reference Number Tracking", 199, 211,
                             kControls};

void ShowError(QWidget *dialog, const QString &text) {
  platform::ShowMessage(text, QStringLiteral("ERROR"), platform::Buttons::Ok, platform::Icon::None,
                        dialog);
}

} // namespace

CRefTrackDlg::CRefTrackDlg(QWidget *parent) : CInquiryDlg(parent) {
  BuildDialog(this, kDialog);
  SetUpFrame(kDialogId);
  AddHistoryOption();
  if (auto *box = ControlAs<QPlainTextEdit>(this, kReferenceBox))
    references_ = new NumberBox(box, {/*caretAtEndAfterBatch=*/false, /*keepRefusedLine=*/false});
  AcceptPastedNumbers(this, kReferenceBox, [](const QByteArray &reduced) {
    // The test is made on the form that is sent, prefix included. sizeof counts the terminating
    // null, so for "3S" the bound is 3 - 1 = 2: a field that leaves only the prefix is refused,
    // and one further character is enough.
    const QByteArray sent = ReferenceAsSent(QString::fromLatin1(reduced));
    return sent.size() > qsizetype(sizeof kReferencePrefix - 1) &&
           sent.size() <= kMaxReferenceLength;
  });
  AcceptPastedNumbers(this, kShipperBox, [](const QByteArray &reduced) {
    return IsShipperNumberLongEnough(QString::fromLatin1(reduced));
  });
  // Qt emits textEdited for the user's edits but not for setText, so filling the box from code
  // does not come through here.
  if (auto *shipper = ControlAs<QLineEdit>(this, kShipperBox))
    connect(shipper, &QLineEdit::textEdited, this,
            [this] { CutToLimitWithMessage(this, kShipperBox, kShipperLimit); });
  if (auto *track = ControlAs<QPushButton>(this, kTrackButton)) {
    // Push buttons in a Qt dialog are auto-default unless told otherwise; with this off, Enter in
    // the shipper box does not start Track.
    track->setAutoDefault(false);
    connect(track, &QPushButton::clicked, this, &CRefTrackDlg::Track);
  }
  if (auto *cancel = ControlAs<QPushButton>(this, kCancelButton))
    cancel->setAutoDefault(false);
}

CRefTrackDlg::~CRefTrackDlg() = default;

int CRefTrackDlg::HighlightRule() const {
  return references_ != nullptr ? references_->HighlightRule() : NumberBox::kHighlightLastLine;
}

QString CRefTrackDlg::Text() const {
  return references_ != nullptr ? references_->Text() : QString();
}

void CRefTrackDlg::OnOpen() {
  if (references_ != nullptr)
    references_->SetHighlightRule(NumberBox::kHighlightLastLine);
  ShowLinkOnline();
  SetControlText(this, kShipperBox, profile::UserProfile().ShipperNumber());
  FocusControl(this, kReferenceBox);
}

void CRefTrackDlg::Track() {
  // Events are still handled while a batch runs, so a second call has to be turned away here.
  if (Busy() || references_ == nullptr)
    return;
  const QString shipper = ControlText(this, kShipperBox);
  const QString text = references_->TextWithFinalBreak();

  // The shipper number is checked before the lines, so when both are wrong only this message
  // appears and the batch is left untouched.
  if (!IsShipperNumberLongEnough(shipper)) {
    ShowError(this, QString::fromLatin1(kShortShipperMessage));
    FocusControl(this, kShipperBox);
    return;
  }
  const NumberLinesCheck check = CheckReferenceLines(text);
  if (!check.Passed()) {
    ShowError(this, check.message);
    references_->RefuseLine(check.failedLine);
    return;
  }

  references_->SetHighlightRule(NumberBox::kAfterBatch);
  // Slots are set one by one, so the old ones go first: after five references, a run with two
  // would fill only slots 0 and 1.
  Batch().ClearNumbers();
  const QList<QByteArray> references = SplitReferenceLines(text);
  for (int i = 0; i < references.size(); ++i)
    Batch().SetNumber(i, references[i]);

  const bool tracked = RunBatch(kReferenceInquiry, 0, ReducedShipperNumber(shipper),
                                {kReferenceBox, kShipperBox, kTrackButton});
  FocusControl(this, kReferenceBox);
  // The lines are emptied only when every inquiry was answered; otherwise they stay, to be sent
  // again or kept on closing.
  if (tracked)
    references_->Clear();
  FocusBoxAfterBatch(kReferenceBox);
}
