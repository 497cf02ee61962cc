#include "profile/ui/CSystemSettingsDlg.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/OutOfMemory.h"
#include "profile/ProfileStore.h"
#include "profile/SessionLock.h"
#include "profile/ui/CShipperInfoDlg.h"
#include "profile/ui/DialogHelp.h"
#include "profile/ui/UserCreation.h"
#include "profile/ui/UserIdBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <new>

namespace profile::ui {

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;

constexpr ControlSpec kControls[] = {
    {-1, ControlKind::Static, "&Userid:", 8, 10, 62, 10},
    {kCtlSettingsUserId, ControlKind::ComboEdit, "", 72, 8, 70, 70,
     platform::ui::kSorted | platform::ui::kUpperCase, kSettingsUserIdLimit},
    {-1, ControlKind::Static, "&Shipper Number:", 8, 30, 62, 10},
    {kCtlSettingsShipper, ControlKind::Edit, "", 72, 28, 70, 12, platform::ui::kUpperCase},
    {1, ControlKind::PushButton, "OK", 156, 7, 56, 14, platform::ui::kDefault},
    {2, ControlKind::PushButton, "Cancel", 156, 25, 56, 14},
    {kCtlShipperInfo, ControlKind::PushButton, "S&hipper Info.", 156, 43, 56, 14},
};

constexpr platform::ui::DialogSpec kDialog{kSystemSettingsDialogId, "System Settings", 220, 66,
                                           kControls};

QComboBox *UserBox(const QWidget *dialog) {
  return platform::ui::ControlAs<QComboBox>(dialog, kCtlSettingsUserId);
}

void Tell(QWidget *owner, const char *text) {
  platform::ShowMessage(QString::fromLatin1(text), platform::kDefaultCaption, platform::Buttons::Ok,
                        platform::Icon::None, owner);
}

} // namespace

CSystemSettingsDlg::CSystemSettingsDlg(QWidget *parent)
    : QDialog(parent), typedId_(CurrentUserId()), openingId_(CurrentUserId()) {
  platform::ui::BuildDialog(this, kDialog);
  InstallDialogHelp(this, kSystemSettingsDialogId);
  QComboBox *box = UserBox(this);
  connect(box, qOverload<int>(&QComboBox::activated), this, &CSystemSettingsDlg::OnUserChosen);
  connect(box->lineEdit(), &QLineEdit::textEdited, this, &CSystemSettingsDlg::OnUserIdEdited);
  box->lineEdit()->installEventFilter(this);
  // No completion: a new ID that begins like an existing one must stay as typed.
  box->setCompleter(nullptr);
  if (auto *button = platform::ui::Control(this, kCtlShipperInfo))
    connect(static_cast<QAbstractButton *>(button), &QAbstractButton::clicked, this,
            &CSystemSettingsDlg::OnShipperInfo);
}

void CSystemSettingsDlg::showEvent(QShowEvent *event) {
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void CSystemSettingsDlg::OnInitDialog() {
  QComboBox *box = UserBox(this);
  const QStringList users = FillUserBox(box);
  if (!users.isEmpty())
    box->setCurrentIndex(0);
  const QString stored = UserProfile().ShipperNumber();
  if (!stored.isEmpty()) {
    shipper_ = stored;
    const int current = box->findText(CurrentUserId(), Qt::MatchFixedString);
    if (current >= 0)
      box->setCurrentIndex(current);
  }
  if (users.isEmpty())
    box->setEditText(typedId_);
  platform::ui::SetControlText(this, kCtlSettingsShipper, shipper_);
}

void CSystemSettingsDlg::OnUserChosen(int index) {
  SetCurrentUserId(UserBox(this)->itemText(index));
  const QString stored = UserProfile().ShipperNumber();
  if (!stored.isEmpty())
    platform::ui::SetControlText(this, kCtlSettingsShipper, stored);
}

void CSystemSettingsDlg::OnUserIdEdited() {
  QLineEdit *edit = UserBox(this)->lineEdit();
  const QString upper = edit->text().toUpper();
  if (upper != edit->text())
    edit->setText(upper);
  edit->setCursorPosition(static_cast<int>(upper.size()));
}

void CSystemSettingsDlg::OnUserIdLeft() {
  // Only an entry of the list counts as chosen; text typed over it does not.
  const int chosen = UserBox(this)->findText(UserBox(this)->currentText(), Qt::MatchFixedString);
  if (chosen >= 0)
    OnUserChosen(chosen);
}

bool CSystemSettingsDlg::eventFilter(QObject *watched, QEvent *event) {
  if (IsMoveToAnotherControl(event) && watched == UserBox(this)->lineEdit())
    OnUserIdLeft();
  return QDialog::eventFilter(watched, event);
}

void CSystemSettingsDlg::TakeBoxTexts() {
  typedId_ = UserBox(this)->currentText().toUpper();
  shipper_ = platform::ui::ControlText(this, kCtlSettingsShipper);
}

void CSystemSettingsDlg::UpdateBoxes() {
  UserBox(this)->setEditText(typedId_);
  platform::ui::SetControlText(this, kCtlSettingsShipper, shipper_);
}

bool CSystemSettingsDlg::CheckTypedUserId() {
  if (IsAcceptableUserId(typedId_))
    return true;
  Tell(this, kBadUserIdText);
  platform::ui::FocusControl(this, kCtlSettingsUserId);
  return false;
}

bool CSystemSettingsDlg::LockTypedUser() {
  if (SameUserId(SignedInLock().UserId(), typedId_) || TakeUserLock(typedLock_, typedId_, this))
    return true;
  platform::ui::FocusControl(this, kCtlSettingsUserId);
  return false;
}

void CSystemSettingsDlg::accept() {
  TakeBoxTexts();
  if (!CheckTypedUserId())
    return;
  if (shipper_.size() < 6) {
    Tell(this, kShortShipperText);
    platform::ui::FocusControl(this, kCtlSettingsUserId);
    return;
  }
  // The list makes a chosen ID current at once; the ID being left is still the opening one.
  const bool switching = !SameUserId(typedId_, openingId_);
  if (switching && UserDirectoryExists(typedId_)) {
    if (!LockTypedUser())
      return;
    // Switching to an ID flagged as in use is the user's call.
    const QString shown = CurrentUserId();
    SetCurrentUserId(typedId_);
    const bool inUse = UserProfile().InUse() == 1;
    SetCurrentUserId(shown);
    if (inUse &&
        platform::ShowMessage(QString::fromLatin1(kSwitchInUseText),
                              QString::fromLatin1(kInUseCaption), platform::Buttons::OkCancel,
                              platform::Icon::Warning, this) != platform::Answer::Ok) {
      platform::ui::FocusControl(this, kCtlSettingsUserId);
      return;
    }
  }
  {
    SetCurrentUserId(openingId_);
    UserProfile opening;
    // A record that could not be read is not written back.
    if (opening.WasRead()) {
      if (opening.InUse() != 0)
        openingInUseCleared_ = true;
      opening.SetInUse(0);
      opening.Save();
    }
  }
  SetCurrentUserId(typedId_);
  if (!SwitchUser(this))
    return;
  if (switching && !LockTypedUser()) // a new ID has its directory only now
    return;
  KeepAlnum(shipper_);
  platform::ui::SetControlText(this, kCtlSettingsShipper, shipper_);
  if (const char *problem = ShipperLengthProblem(shipper_)) {
    Tell(this, problem);
    platform::ui::FocusControl(this, kCtlSettingsShipper);
    return;
  }
  UserProfile chosen;
  chosen.SetShipperNumber(shipper_);
  chosen.Save();
  if (typedLock_.IsHeld())
    SignedInLock() = std::move(typedLock_); // the opening ID's lock goes
  QDialog::accept();
}

void CSystemSettingsDlg::reject() {
  typedLock_.Release();
  SetCurrentUserId(openingId_);
  if (openingInUseCleared_) {
    // Still signed in with the opening ID: its flag goes back.
    UserProfile opening;
    opening.SetInUse(1);
    opening.Save();
    openingInUseCleared_ = false;
  }
  QDialog::reject();
}

void CSystemSettingsDlg::OnShipperInfo() {
  TakeBoxTexts();
  if (!CheckTypedUserId())
    return;
  if (shipper_.size() < 6 || shipper_.size() > 10) {
    Tell(this, kShipperRequiredText);
    platform::ui::FocusControl(this, kCtlSettingsShipper);
    return;
  }
  const QString remembered = CurrentUserId();
  SetCurrentUserId(typedId_);
  if (!SwitchUser(this)) {
    SetCurrentUserId(remembered);
    return;
  }
  CShipperInfoDlg *info = new (std::nothrow) CShipperInfoDlg(this);
  if (info == nullptr) {
    platform::ui::ShowOutOfMemory(this);
  } else {
    info->SetShipperNumberText(shipper_);
    if (info->exec() == QDialog::Accepted)
      shipper_ = info->ShipperNumberText();
    delete info;
  }
  SetCurrentUserId(remembered);
  UpdateBoxes();
}

} // namespace profile::ui
