#pragma once
// Communications Settings (dialog 1660): telephone numbers, port, speed, modem
// initialisation, and the hidden diagnostic switch (Alt+D). Edits the current user's log.fil.
#include "profile/ProfileStore.h"

#include <QDialog>

namespace profile::ui {

inline constexpr int kCommSettingsDialogId = 1660;
inline constexpr int kCtlPrimaryPhone = 930;
inline constexpr int kCtlSecondaryPhone = 1220;
inline constexpr int kCtlComPort = 220;
inline constexpr int kCtlBaudRate = 150;
inline constexpr int kCtlTransferMethod = 670;
inline constexpr int kCtlModemInit = 770;
inline constexpr int kCtlDebugSwitch = 198;
inline constexpr int kCtlNetworkLogon = 199;
inline constexpr int kCtlPorts = 196; // opens the Ports dialog

inline constexpr const char *kDefaultModemInit = "ATE0V1L0Y1&D2&C1";
inline constexpr const char *kPortNotInstalledText = "The Selected Port Is Not Installed";
// The settings are stored only with both numbers; OK with an empty one says so and stays.
inline constexpr const char *kEmptyPrimaryPhoneText =
    "The Primary Phone Number is empty, so nothing was stored.\nEnter a number, or Cancel to "
    "keep the settings as they were.";
inline constexpr const char *kEmptySecondaryPhoneText =
    "The Secondary Phone Number is empty, so nothing was stored.\nEnter a number, or Cancel to "
    "keep the settings as they were.";

class CCommSettingsDlg : public QDialog {
  Q_OBJECT
public:
  // Loads the log.fil of CurrentUserId and fills the boxes.
  explicit CCommSettingsDlg(QWidget *parent = nullptr);

  const CommSettings &Settings() const { return settings_; }

  // The hidden "&D" button: toggles DebugMode for an installed port and says so.
  void OnDebugSwitch();
  // Opens the network user and password dialog.
  void OnNetworkLogon();

public slots:
  void accept() override;

private:
  void FillBoxes();
  CommSettings settings_;
};

// The speed texts of the Baud Rate list and the transfer method names, in list order.
const QStringList &SpeedTexts();
const QStringList &TransferMethodNames();

} // namespace profile::ui
