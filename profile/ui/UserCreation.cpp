#include "profile/ui/UserCreation.h"

#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "profile/ProfileStore.h"
#include "profile/SessionLock.h"
#include "profile/ui/CCommSettingsDlg.h"

#include <new>

namespace profile::ui {

bool IsAcceptableUserId(const QString &id) {
  return profile::IsAcceptableUserId(id);
}

bool CreateCurrentUser(QWidget *parent) {
  const QString id = CurrentUserId();
  platform::BeginWaitCursor();
  platform::MakeDirectory(QStringLiteral("DAT"));
  const QString userDir = QStringLiteral("DAT\\") + id;
  const bool made = IsValidUserId(id) && platform::MakeDirectory(userDir) &&
                    platform::MakeDirectory(userDir + QStringLiteral("\\TMP"));
  platform::EndWaitCursor();
  if (!made) {
    platform::ShowMessage(QString::fromLatin1(kCannotCreateText));
    return false;
  }
  CCommSettingsDlg *dialog = new (std::nothrow) CCommSettingsDlg(parent);
  if (dialog == nullptr) {
    platform::ui::ShowOutOfMemory();
    return true; // the user exists; its settings can be entered later
  }
  dialog->exec();
  delete dialog;
  return true;
}

bool SwitchUser(QWidget *parent) {
  // An invalid ID counts as missing without its path being looked up.
  if (IsValidUserId(CurrentUserId()) &&
      platform::DirectoryExists(QStringLiteral("DAT\\") + CurrentUserId()))
    return true;
  const platform::Answer answer = platform::ShowMessage(
      QString::fromLatin1(kUnknownUserIdText), QString::fromLatin1(kUnknownUserIdCaption),
      platform::Buttons::OkCancel, platform::Icon::Question, parent);
  if (answer != platform::Answer::Ok)
    return false;
  return CreateCurrentUser(parent);
}

bool TakeUserLock(SessionLock &lock, const QString &id, QWidget *parent) {
  // Success does not prove the lock is held, so callers test IsHeld before passing it on.
  if (lock.Acquire(id) != SessionLockResult::SignedInElsewhere)
    return true;
  platform::ShowMessage(SignedInElsewhereText(id), QString::fromLatin1(kInUseCaption),
                        platform::Buttons::Ok, platform::Icon::Warning, parent);
  return false;
}

const char *ShipperLengthProblem(const QString &cleaned) {
  // Both bounds are inclusive: 6 and 10 pass, 5 and 11 do not.
  if (cleaned.size() < 6)
    return kShipperTooShortText;
  if (cleaned.size() > 10)
    return kShipperTooLongText;
  return nullptr;
}

} // namespace profile::ui
