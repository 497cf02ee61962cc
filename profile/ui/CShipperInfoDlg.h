#pragma once
// ENTER DEFAULT RESPONSE INFORMATION (dialog 1620): the shipper number and the name and
// address block of the current user's record.
#include "profile/ProfileStore.h"

#include <QDialog>

namespace profile::ui {

inline constexpr int kShipperInfoDialogId = 1620;
inline constexpr int kCtlInfoShipper = 1270;

// The boxes in tab order: control number, profile field, typing limit.
struct ShipperInfoBox {
  int id;
  ProfileField field;
  int limit;
};
const ShipperInfoBox (&ShipperInfoBoxes())[8];

class CShipperInfoDlg : public QDialog {
  Q_OBJECT
public:
  // Loads the record of CurrentUserId and fills the boxes from it.
  explicit CShipperInfoDlg(QWidget *parent = nullptr);

  // Shows number in the shipper box in place of the stored one.
  void SetShipperNumberText(const QString &number);
  QString ShipperNumberText() const;
  const UserProfile &Profile() const { return profile_; }

public slots:
  void accept() override;

private:
  UserProfile profile_;
};

} // namespace profile::ui
