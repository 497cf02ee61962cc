/*
 * Builds the shipper dialog from a constant table, fills its edit boxes from the values passed in
 * and reads them back on OK. The table and kShipperBoxes are tied by control number, and value i
 * belongs to box i in both directions. values_ changes only when accept goes through.
 */
#include "installer/ui/CInstallShipperDlg.h"

#include "installer/InstallTexts.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"

namespace installer::ui {

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using platform::ui::kUpperCase;

// An edit's control number must also stand in kShipperBoxes, or its text is neither filled nor
// read. Its last number is the typing limit given there too: 102 takes 10, 173 takes 2.
constexpr ControlSpec kControls[] = {
    {-1, ControlKind::Static, "Shipper Number:", 8, 10, 58, 10},
    {102, ControlKind::Edit, "", 70, 8, 60, 12, kUpperCase, 10},
    {-1, ControlKind::Static, "Attention:", 8, 26, 58, 10},
    {169, ControlKind::Edit, "", 70, 24, 130, 12, kUpperCase, 28},
    {-1, ControlKind::Static, "Telephone:", 8, 42, 58, 10},
    {170, ControlKind::Edit, "", 70, 40, 84, 12, kUpperCase, 17},
    {-1, ControlKind::Static, "Company:", 8, 58, 58, 10},
    {183, ControlKind::Edit, "", 70, 56, 130, 12, kUpperCase, 28},
    {-1, ControlKind::Static, "Address:", 8, 74, 58, 10},
    {171, ControlKind::Edit, "", 70, 72, 130, 12, kUpperCase, 28},
    {-1, ControlKind::Static, "City:", 8, 90, 58, 10},
    {172, ControlKind::Edit, "", 70, 88, 96, 12, kUpperCase, 20},
    {-1, ControlKind::Static, "State:", 8, 106, 58, 10},
    {173, ControlKind::Edit, "", 70, 104, 20, 12, kUpperCase, 2},
    {-1, ControlKind::Static, "Zip:", 100, 106, 20, 10},
    {174, ControlKind::Edit, "", 122, 104, 48, 12, kUpperCase, 9},
    {1, ControlKind::PushButton, "OK", 212, 8, 50, 14, platform::ui::kDefault},
    {2, ControlKind::PushButton, "Cancel", 212, 26, 50, 14},
};

constexpr platform::ui::DialogSpec kDialog{kShipperDialogId, "ENTER SHIPPER INFORMATION", 270, 124,
                                           kControls};

} // namespace

CInstallShipperDlg::CInstallShipperDlg(const ShipperValues &values, QWidget *parent)
    : QDialog(parent), values_(values) {
  platform::ui::BuildDialog(this, kDialog);
  // The controls must exist before text can be put in them, so this follows BuildDialog.
  for (std::size_t i = 0; i < kShipperBoxes.size(); ++i)
    platform::ui::SetControlText(this, kShipperBoxes[i].id, values[i]);
}

// Reads into a local copy, so any answer but Ok to the warning leaves values_ untouched and the
// dialog open.
void CInstallShipperDlg::accept() {
  ShipperValues typed;
  bool complete = true;
  for (std::size_t i = 0; i < kShipperBoxes.size(); ++i) {
    typed[i] = platform::ui::ControlText(this, kShipperBoxes[i].id);
    // The loop goes on after an empty box: typed must be whole in case the user accepts the gaps.
    complete = complete && !typed[i].isEmpty();
  }
  if (!complete && platform::ShowMessage(QString::fromLatin1(kShipperWarningText),
                                         QString::fromLatin1(kShipperWarningCaption),
                                         platform::Buttons::OkCancel, platform::Icon::Warning,
                                         this) != platform::Answer::Ok)
    return;
  values_ = typed;
  QDialog::accept();
}

} // namespace installer::ui
