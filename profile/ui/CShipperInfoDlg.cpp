#include "profile/ui/CShipperInfoDlg.h"

#include "platform/ui/DialogTemplate.h"
#include "profile/ui/DialogHelp.h"

namespace profile::ui {

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using platform::ui::kUpperCase;

constexpr ShipperInfoBox kBoxes[8] = {
    {kCtlInfoShipper, ProfileField::ShipperNumber, 10},
    {1300, ProfileField::Attention, 28},
    {1350, ProfileField::Telephone, 14},
    {1320, ProfileField::Company, 28},
    {1290, ProfileField::Address, 28},
    {1310, ProfileField::City, 20},
    {1340, ProfileField::State, 2},
    {1360, ProfileField::Zip, 9},
};

constexpr ControlSpec kControls[] = {
    {-1, ControlKind::Static, "Shipper Number:", 8, 10, 58, 10},
    {1270, ControlKind::Edit, "", 70, 8, 60, 12, kUpperCase, 10},
    {-1, ControlKind::Static, "Attention:", 8, 26, 58, 10},
    {1300, ControlKind::Edit, "", 70, 24, 130, 12, kUpperCase, 28},
    {-1, ControlKind::Static, "Telephone:", 8, 42, 58, 10},
    {1350, ControlKind::Edit, "", 70, 40, 72, 12, kUpperCase, 14},
    {-1, ControlKind::Static, "Company:", 8, 58, 58, 10},
    {1320, ControlKind::Edit, "", 70, 56, 130, 12, kUpperCase, 28},
    {-1, ControlKind::Static, "Address:", 8, 74, 58, 10},
    {1290, ControlKind::Edit, "", 70, 72, 130, 12, kUpperCase, 28},
    {-1, ControlKind::Static, "City:", 8, 90, 58, 10},
    {1310, ControlKind::Edit, "", 70, 88, 96, 12, kUpperCase, 20},
    {-1, ControlKind::Static, "State:", 8, 106, 58, 10},
    {1340, ControlKind::Edit, "", 70, 104, 20, 12, kUpperCase, 2},
    {-1, ControlKind::Static, "Zip:", 100, 106, 20, 10},
    {1360, ControlKind::Edit, "", 122, 104, 48, 12, kUpperCase, 9},
    {1, ControlKind::PushButton, "OK", 212, 8, 50, 14, platform::ui::kDefault},
    {2, ControlKind::PushButton, "Cancel", 212, 26, 50, 14},
};

constexpr platform::ui::DialogSpec kDialog{
    kShipperInfoDialogId, "ENTER DEFAULT RESPONSE INFORMATION", 270, 124, kControls};

} // namespace

const ShipperInfoBox (&ShipperInfoBoxes())[8] {
  return kBoxes;
}

CShipperInfoDlg::CShipperInfoDlg(QWidget *parent) : QDialog(parent) {
  platform::ui::BuildDialog(this, kDialog);
  InstallDialogHelp(this, kShipperInfoDialogId);
  for (const ShipperInfoBox &box : kBoxes)
    platform::ui::SetControlText(this, box.id, profile_.Text(box.field));
}

void CShipperInfoDlg::SetShipperNumberText(const QString &number) {
  platform::ui::SetControlText(this, kCtlInfoShipper, number);
}

QString CShipperInfoDlg::ShipperNumberText() const {
  return platform::ui::ControlText(this, kCtlInfoShipper);
}

void CShipperInfoDlg::accept() {
  for (const ShipperInfoBox &box : kBoxes)
    profile_.SetText(box.field, platform::ui::ControlText(this, box.id));
  profile_.Save();
  QDialog::accept();
}

} // namespace profile::ui
