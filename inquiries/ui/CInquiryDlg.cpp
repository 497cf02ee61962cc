/*
 * Runs an inquiry batch inside a dialog and keeps the dialog usable meanwhile. RunBatch holds
 * busy_ for the length of the run, and reject reads it to choose between closing the dialog and
 * asking the batch to stop. Derived classes call SetUpFrame once their controls exist, and do
 * their opening work in OnOpen.
 */
#include "inquiries/ui/CInquiryDlg.h"

#include "inquiries/picture/CLinkStateButton.h"
#include "inquiries/picture/StatusLine.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ui/DialogHelp.h"

#include <QPushButton>
#include <QTimer>

CInquiryDlg::CInquiryDlg(QWidget *parent) : QDialog(parent), batch_(this) {}

CInquiryDlg::~CInquiryDlg() = default;

void CInquiryDlg::SetUpFrame(int helpDialogId, bool markPicture) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  picture_ = new CLinkStateButton(this);
  picture_->Attach(this, kPicture);
  batch_.SetStatusListener([this, markPicture](const QString &text) {
    linkpicture::ReportStatusTo(this, kStatusLine, picture_, text, markPicture);
  });
  if (helpDialogId != 0)
    profile::ui::InstallDialogHelp(this, helpDialogId);
}

void CInquiryDlg::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (opened_)
    return;
  // Set before OnOpen, so that neither a show event raised inside it nor a later one repeats the
  // opening steps.
  opened_ = true;
  OnOpen();
}

void CInquiryDlg::FocusBoxAfterBatch(int box) {
  platform::ui::FocusControl(this, kCancelButton);
  QTimer::singleShot(0, this, [this, box] { platform::ui::FocusControl(this, box); });
}

// Marks the picture too, even in a dialog whose status texts do not.
void CInquiryDlg::ShowLinkOnline() {
  linkpicture::ShowLinkOnline(this, kStatusLine, picture_);
}

bool CInquiryDlg::RunBatch(qint16 type, qint16 subType, const QByteArray &shipperNumber,
                           std::initializer_list<int> disabledControls) {
  auto *cancel = platform::ui::ControlAs<QPushButton>(this, kCancelButton);
  // Must be set before the batch starts, or Cancel would close the dialog under the running batch.
  busy_ = true;
  for (int id : disabledControls)
    platform::ui::EnableControl(this, id, false);
  if (cancel != nullptr) {
    cancel->setDefault(true);
    cancel->setFocus();
  }
  // Paints the disabled controls at once rather than waiting for the event loop.
  repaint();

  const int result = batch_.Run(type, subType, shipperNumber);

  if (cancel != nullptr)
    cancel->setDefault(false);
  platform::ui::EnableControl(this, kCancelButton, true);
  // Enables every listed control, whatever its state was before the run.
  for (int id : disabledControls)
    platform::ui::EnableControl(this, id, true);
  busy_ = false;
  batch_.SetOwner(this);
  ShowLinkOnline();
  return result == 1;
}

void CInquiryDlg::reject() {
  if (busy_) {
    batch_.RequestCancel();
    return;
  }
  QDialog::reject();
}
