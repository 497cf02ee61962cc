#include "profile/ui/CUserIdDlg.h"

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ProfileStore.h"
#include "profile/SessionLock.h"
#include "profile/ui/DialogHelp.h"
#include "profile/ui/UserCreation.h"
#include "profile/ui/UserIdBox.h"

#include <QComboBox>
#include <QLineEdit>

namespace profile::ui {

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;

constexpr ControlSpec kControls[] = {
    {-1, ControlKind::Static, "&Userid:", 8, 10, 62, 10},
    {kCtlUserId, ControlKind::ComboEdit, "", 72, 8, 76, 70, platform::ui::kSorted,
     kMaxUserIdLength},
    {-1, ControlKind::Static, "&Shipper Number:", 8, 30, 62, 10},
    {kCtlSignInShipper, ControlKind::Edit, "", 72, 28, 76, 12, platform::ui::kUpperCase},
    {1, ControlKind::PushButton, "OK", 160, 7, 56, 14, platform::ui::kDefault},
    {2, ControlKind::PushButton, "E&xit Velantra", 160, 26, 56, 14},
};

constexpr platform::ui::DialogSpec kDialog{kUserIdDialogId, "Enter User ID", 224, 50, kControls};

QComboBox *UserBox(const QWidget *dialog) {
  return platform::ui::ControlAs<QComboBox>(dialog, kCtlUserId);
}

} // namespace

CUserIdDlg::CUserIdDlg(QWidget *parent) : QDialog(parent) {
  SetCurrentUserId(QString());
  const QStringList users = UserDirectories();
  directoryCount_ = static_cast<int>(users.size());
  if (directoryCount_ == 1) {
    SetCurrentUserId(users.first());
    shipper_ = UserProfile().ShipperNumber();
  }
  platform::ui::BuildDialog(this, kDialog);
  InstallDialogHelp(this, kUserIdDialogId);
  QComboBox *box = UserBox(this);
  connect(box, qOverload<int>(&QComboBox::activated), this, &CUserIdDlg::OnUserChosen);
  box->lineEdit()->installEventFilter(this);
  // No completion: a new ID that begins like an existing one must stay as typed.
  box->setCompleter(nullptr);
}

void CUserIdDlg::showEvent(QShowEvent *event) {
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void CUserIdDlg::OnInitDialog() {
  QComboBox *box = UserBox(this);
  const QStringList users = FillUserBox(box);
  platform::ui::SetControlText(this, kCtlSignInShipper, shipper_);
  if (users.isEmpty())
    return;
  box->setCurrentIndex(0);
  SetCurrentUserId(users.first());
  ShowStoredShipper();
}

void CUserIdDlg::ShowStoredShipper() {
  const QString stored = UserProfile().ShipperNumber();
  if (!stored.isEmpty()) {
    shipper_ = stored;
    platform::ui::SetControlText(this, kCtlSignInShipper, stored);
  }
}

void CUserIdDlg::OnUserChosen(int index) {
  SetCurrentUserId(UserBox(this)->itemText(index));
  ShowStoredShipper();
}

void CUserIdDlg::OnUserIdLeft() {
  SetCurrentUserId(UserBox(this)->currentText().toUpper());
  ShowStoredShipper();
  UserBox(this)->setEditText(UserBox(this)->currentText().toUpper());
}

bool CUserIdDlg::eventFilter(QObject *watched, QEvent *event) {
  if (IsMoveToAnotherControl(event) && watched == UserBox(this)->lineEdit())
    OnUserIdLeft();
  return QDialog::eventFilter(watched, event);
}

void CUserIdDlg::accept() {
  QComboBox *box = UserBox(this);
  const QString typed = box->currentText().toUpper();
  shipper_ = platform::ui::ControlText(this, kCtlSignInShipper);
  SetCurrentUserId(typed);
  UserProfile profile;
  box->setEditText(typed);

  if (!IsAcceptableUserId(typed)) {
    platform::ShowMessage(QString::fromLatin1(kBadUserIdText), platform::kDefaultCaption,
                          platform::Buttons::Ok, platform::Icon::None, this);
    platform::ui::FocusControl(this, kCtlUserId);
    return;
  }
  // Another copy signed in with this ID owns its files: nothing of it is touched.
  const bool exists = platform::DirectoryExists(QStringLiteral("DAT\\") + typed);
  if (exists && !TakeUserLock(SignedInLock(), typed, this)) {
    platform::ui::FocusControl(this, kCtlUserId);
    return;
  }
  if (profile.InUse() == 1 &&
      platform::ShowMessage(QString::fromLatin1(kInUseText), QString::fromLatin1(kInUseCaption),
                            platform::Buttons::OkCancel, platform::Icon::Warning,
                            this) != platform::Answer::Ok) {
    platform::ui::FocusControl(this, kCtlUserId);
    return;
  }
  if (!exists) {
    if (platform::ShowMessage(
            QString::fromLatin1(kUnknownUserIdText), QString::fromLatin1(kUnknownUserIdCaption),
            platform::Buttons::OkCancel, platform::Icon::Question, this) != platform::Answer::Ok)
      return;
    if (!CreateCurrentUser(this) || !TakeUserLock(SignedInLock(), typed, this))
      return;
  }
  profile.SetInUse(1);
  profile.SetUserId(typed);

  KeepAlnum(shipper_);
  platform::ui::SetControlText(this, kCtlSignInShipper, shipper_);
  if (const char *problem = ShipperLengthProblem(shipper_)) {
    platform::ShowMessage(QString::fromLatin1(problem), platform::kDefaultCaption,
                          platform::Buttons::Ok, platform::Icon::None, this);
    platform::ui::FocusControl(this, kCtlSignInShipper);
    return;
  }
  profile.SetShipperNumber(shipper_);
  profile.Save();
  MergeCommSettingsFile();
  QDialog::accept();
}

} // namespace profile::ui
