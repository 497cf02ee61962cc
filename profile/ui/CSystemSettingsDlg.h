#pragma once
// System Settings (dialog 1810): switch to or add a user ID and set its shipper number.
// The list follows CurrentUserId while the dialog is open; Cancel restores the opening ID.
// OK leaves the opening ID: its InUse is cleared and its lock passes to the typed ID, which
// is refused while another copy is signed in with it.
#include "profile/SessionLock.h"

#include <QDialog>
#include <QString>

namespace profile::ui {

inline constexpr int kSystemSettingsDialogId = 1810;
inline constexpr int kCtlSettingsUserId = 1520;
inline constexpr int kCtlSettingsShipper = 1380;
inline constexpr int kCtlShipperInfo = 180;
inline constexpr int kSettingsUserIdLimit = 7;

inline constexpr const char *kShortShipperText = " A Shipper Number Must be At Least 6 Characters";
inline constexpr const char *kShipperRequiredText =
    " A SHIPPER NUMBER is required, it must contain 6 to 10 alphanumeric characters";
inline constexpr const char *kSwitchInUseText =
    "User ID is already in use,\n Select OK to Override, Another ID or Exit.";

class CSystemSettingsDlg : public QDialog {
  Q_OBJECT
public:
  explicit CSystemSettingsDlg(QWidget *parent = nullptr);

  QString OpeningUserId() const { return openingId_; }

  // "S&hipper Info.": the default response information of the typed ID.
  void OnShipperInfo();

public slots:
  void accept() override;
  void reject() override;

protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void OnInitDialog();
  void OnUserChosen(int index);
  void OnUserIdEdited();
  void OnUserIdLeft();
  void TakeBoxTexts();
  void UpdateBoxes();
  bool CheckTypedUserId();
  bool LockTypedUser();
  QString typedId_;
  QString shipper_;
  QString openingId_;
  bool openingInUseCleared_ = false; // OK cleared the opening ID's flag, then stayed open
  profile::SessionLock typedLock_;   // the typed ID's lock until OK has switched to it
  bool initialised_ = false;
};

} // namespace profile::ui
