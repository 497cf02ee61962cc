#pragma once
// Velantra Installation - Enter The Following Information (dialog 104): the first user ID,
// the shipper number, the destination drive and directory, port, speed and dialing prefix.
// Typing a 7-character user ID reads that user's installation, if any; OK checks the boxes
// one at a time, then creates the directories, writes the user's files, copies the program,
// creates the menu entry and asks for the shipper information.
#include "installer/InstallSession.h"

#include <QDialog>
#include <QPointer>

namespace installer::ui {

inline constexpr int kInstallDialogId = 104;

class CInstallDlg : public QDialog {
  Q_OBJECT
public:
  // mediumDirectory holds the files to copy; backdrop (may be null) is repainted once the
  // dialog hides and parents the shipper dialog.
  CInstallDlg(const QString &mediumDirectory, QWidget *backdrop = nullptr);

  const InstallSession &Session() const { return session_; }

public slots:
  void accept() override;

private:
  Entries TakeEntries() const;
  void OnUserIdEdited(const QString &text);
  void OnShipperEdited(const QString &text);
  void OnDriveEdited(const QString &text);
  void Fail(const QString &file);

  InstallSession session_;
  QPointer<QWidget> backdrop_;
};

} // namespace installer::ui
