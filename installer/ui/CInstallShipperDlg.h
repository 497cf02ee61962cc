#pragma once
// ENTER SHIPPER INFORMATION (dialog 110): the shipper number and the shipper's name and
// address. OK with a box left empty asks first; Cancel keeps the values shown at opening.
#include "installer/InstallSession.h"

#include <QDialog>

namespace installer::ui {

inline constexpr int kShipperDialogId = 110;

// The boxes in the order of ShipperValues: control number and typing limit.
struct ShipperBox {
  int id;
  int limit;
};
inline constexpr std::array<ShipperBox, 8> kShipperBoxes{{
    {102, 10},
    {169, 28},
    {170, 17},
    {183, 28},
    {171, 28},
    {172, 20},
    {173, 2},
    {174, 9},
}};

class CInstallShipperDlg : public QDialog {
  Q_OBJECT
public:
  CInstallShipperDlg(const ShipperValues &values, QWidget *parent = nullptr);

  // The values to store: the boxes after OK, else those shown at opening.
  const ShipperValues &Values() const { return values_; }

public slots:
  void accept() override;

private:
  ShipperValues values_;
};

} // namespace installer::ui
