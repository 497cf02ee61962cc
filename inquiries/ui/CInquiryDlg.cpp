/*
 * Gives the entry dialogs one life cycle around an embedded batch. A derived constructor builds
 * its controls before SetUpFrame and AddHistoryOption; the first show restores kept texts and then
 * calls OnOpen; RunBatch locks the controls, runs the batch and unlocks them. RunBatch also notes
 * which text boxes it disabled and whether the batch failed, and from these two facts KeepEntries
 * decides on closing what the next window gets back.
 */
#include "inquiries/ui/CInquiryDlg.h"

#include "inquiries/ReplyHistory.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ui/DialogHelp.h"

#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// Per dialog resource, the texts of its boxes when it was closed after a failed batch.
QHash<QString, QHash<int, QString>> &KeptEntries() {
  static QHash<QString, QHash<int, QString>> kept;
  return kept;
}

bool IsTextBox(const QWidget *control) {
  return qobject_cast<const QLineEdit *>(control) != nullptr ||
         qobject_cast<const QPlainTextEdit *>(control) != nullptr;
}

} // namespace

CInquiryDlg::CInquiryDlg(QWidget *parent) : QDialog(parent), batch_(this) {}

CInquiryDlg::~CInquiryDlg() = default;

void CInquiryDlg::SetUpFrame(int helpDialogId, bool markPicture) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  session_.AttachPicture();
  const auto refresh =
      markPicture ? hostlink::ui::PictureRefresh::Mark : hostlink::ui::PictureRefresh::None;
  batch_.SetStatusListener(
      [this, refresh](const QString &text) { session_.ShowStatus(text, refresh); });
  if (helpDialogId != 0)
    profile::ui::InstallDialogHelp(this, helpDialogId);
}

void CInquiryDlg::AddHistoryOption() {
  using namespace platform::ui;
  const QFont font = this->font();
  // Turns the pixel size back into dialog units, which ControlSpec takes: if 4 units are 7 pixels
  // wide, 350 pixels give 350 * 4 / 7 = 200. The lower bound of 1 prevents a division by zero.
  const int widthUnits = width() * 4 / std::max(1, DialogUnitsToPixelsX(font, 4));
  const int heightUnits = height() * 8 / std::max(1, DialogUnitsToPixelsY(font, 8));
  const ControlSpec option[] = {{kHistoryOption, ControlKind::CheckBox,
                                 "Answer delivered numbers from &history", 6, heightUnits,
                                 std::max(widthUnits - 12, 100), 10}};
  BuildControls(this, option, font);
  // Thirteen units hold the check box, 10 high and placed at the old bottom edge, and 3 units of
  // margin.
  setFixedSize(width(), height() + DialogUnitsToPixelsY(font, 13));
  EnableControl(this, kHistoryOption, inquiries::InstalledReplyHistory() != nullptr);
}

void CInquiryDlg::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Qt sends a show event again after a hide; a second pass would overwrite what the user has
  // typed since.
  if (opened_)
    return;
  opened_ = true;
  RestoreEntries();
  OnOpen();
}

void CInquiryDlg::RestoreEntries() {
  const auto kept = KeptEntries().constFind(objectName());
  if (kept == KeptEntries().constEnd())
    return;
  for (auto entry = kept->constBegin(); entry != kept->constEnd(); ++entry) {
    platform::ui::SetControlText(this, entry.key(), entry.value());
    // Listing the box and marking the entries as failed lets a window closed without a new batch
    // keep its texts again.
    entryControls_.append(entry.key());
  }
  failedEntries_ = true;
}

void CInquiryDlg::KeepEntries() {
  QHash<int, QString> texts;
  bool typed = false;
  for (int id : entryControls_) {
    texts.insert(id, platform::ui::ControlText(this, id));
    typed = typed || !texts.value(id).trimmed().isEmpty();
  }
  // Anything but a failed batch with some non-blank text drops the older entry, so a later success
  // is not followed by stale numbers.
  if (failedEntries_ && typed)
    KeptEntries().insert(objectName(), texts);
  else
    KeptEntries().remove(objectName());
}

void CInquiryDlg::FocusBoxAfterBatch(int box) {
  platform::ui::FocusControl(this, kCancelButton);
  // The timer is tied to this dialog, so the call is dropped if the dialog is destroyed first.
  QTimer::singleShot(0, this, [this, box] { platform::ui::FocusControl(this, box); });
}

void CInquiryDlg::ShowLinkOnline() {
  session_.ShowLinkOnline();
}

bool CInquiryDlg::RunBatch(qint16 type, qint16 subType, const QByteArray &shipperNumber,
                           std::initializer_list<int> disabledControls) {
  auto *cancel = platform::ui::ControlAs<QPushButton>(this, kCancelButton);
  session_.SetBusy(true);
  for (int id : disabledControls) {
    platform::ui::EnableControl(this, id, false);
    if (IsTextBox(platform::ui::Control(this, id)) && !entryControls_.contains(id))
      entryControls_.append(id);
  }
  if (cancel != nullptr) {
    cancel->setDefault(true);
    cancel->setFocus();
  }
  // Draws the disabled controls at once instead of waiting for the event loop, which regains
  // control only after the batch.
  repaint();

  const bool historyOption = platform::ui::Control(this, kHistoryOption) != nullptr;
  // Remembered so that an option disabled for want of a history is not enabled by the clean-up
  // after the run.
  const bool historyEnabled =
      historyOption && platform::ui::Control(this, kHistoryOption)->isEnabled();
  batch_.SetAnswerDeliveredFromHistory(historyEnabled &&
                                       platform::ui::IsControlChecked(this, kHistoryOption));
  if (historyOption)
    platform::ui::EnableControl(this, kHistoryOption, false);
  const int result = batch_.Run(type, subType, shipperNumber);
  if (historyOption)
    platform::ui::EnableControl(this, kHistoryOption, historyEnabled);

  if (cancel != nullptr)
    cancel->setDefault(false);
  platform::ui::EnableControl(this, kCancelButton, true);
  for (int id : disabledControls)
    platform::ui::EnableControl(this, id, true);
  session_.SetBusy(false);
  batch_.SetOwner(this);
  ShowLinkOnline();
  failedEntries_ = result != 1;
  return result == 1;
}

void CInquiryDlg::reject() {
  // RunBatch is still on the stack while busy, so the dialog must stay open until it has returned.
  if (session_.CancelIfBusy())
    return;
  KeepEntries();
  QDialog::reject();
}
