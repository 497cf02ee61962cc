#pragma once
// Enter User ID (dialog 1800): sign-in at start-up when several user directories exist.
// Picking or typing an ID makes it CurrentUserId at once; OK signs the ID in (InUse 1, the
// ID and the shipper number stored, log.fil brought into shape).
#include <QDialog>
#include <QString>

namespace profile::ui {

inline constexpr int kUserIdDialogId = 1800;
inline constexpr int kCtlUserId = 1520;
inline constexpr int kCtlSignInShipper = 750;

inline constexpr const char *kInUseText =
    "This ID is currently Listed as being used,\nThis may occur if:\n     1. Velantra is "
    "installed on a network,\n        and someone is using the ID\n        (choose CANCEL to "
    "select another ID or\n        EXIT),\n     2. the program terminated unexpectedly\n      "
    "  (choose OK).";

class CUserIdDlg : public QDialog {
  Q_OBJECT
public:
  // Empties CurrentUserId and counts the user directories; with exactly one, makes it
  // current and takes its shipper number. The controls are filled when the dialog opens.
  explicit CUserIdDlg(QWidget *parent = nullptr);

  // User directories found at construction.
  int UserDirectoryCount() const { return directoryCount_; }
  QString ShipperNumberText() const { return shipper_; }

public slots:
  void accept() override;

protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void OnInitDialog();
  void OnUserChosen(int index);
  void OnUserIdLeft();
  void ShowStoredShipper();
  QString shipper_;
  int directoryCount_ = 0;
  bool initialised_ = false;
};

} // namespace profile::ui
