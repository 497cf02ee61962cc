#pragma once
// Network Log-on: the packet network's user and password, kept in the owner-only file of
// profile/NetworkCredentials.h. The stored password is never put into the box; leaving the
// box empty keeps it.
#include <QDialog>

namespace profile::ui {

inline constexpr int kNetworkLogonDialogId = 1665;
inline constexpr int kCtlNetworkUser = 1666;
inline constexpr int kCtlNetworkPassword = 1667;
inline constexpr int kNetworkUserLimit = 8;
inline constexpr int kNetworkPasswordLimit = 6;

inline constexpr const char *kBadNetworkUserText =
    "The network user must be 1 to 8 letters or digits.";
inline constexpr const char *kBadNetworkPasswordText =
    "The network password must be 1 to 6 letters or digits.";

class CNetworkLogonDlg : public QDialog {
  Q_OBJECT
public:
  explicit CNetworkLogonDlg(QWidget *parent = nullptr);

public slots:
  void accept() override;

protected:
  void showEvent(QShowEvent *event) override;

private:
  QString storedPassword_;
  QString loadProblem_; // told once when the dialog opens
};

// Runs the dialog over parent.
void OpenNetworkLogOn(QWidget *parent);
// Lets the link's error boxes open this dialog over the window they belong to.
void InstallNetworkLogOnOpener();

} // namespace profile::ui
