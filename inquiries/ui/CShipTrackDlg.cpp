/*
 * Turns a shipper number and one of three kinds of key into a single shipment inquiry, run through
 * the shared frame. keyKind_ ties the parts together: ChooseKeyKind sets it along with the labels
 * and the line box, and the paste filter, the focus movement, the input check and the batch
 * sub-type all read it. Typing goes through AdvanceAfterChange, which first holds the boxes to
 * their limits and then moves the focus on. Track checks the input, runs the batch and empties the
 * key and line boxes for the next shipment.
 */
#include "inquiries/ui/CShipTrackDlg.h"

#include "inquiries/NumberLines.h"
#include "inquiries/ShipmentKey.h"
#include "inquiries/ui/BoxLimit.h"
#include "inquiries/ui/NumberPaste.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ProfileStore.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using namespace platform::ui; // style flags

constexpr ControlSpec kControls[] = {
    {CShipTrackDlg::kByTracking, ControlKind::RadioButton, "Tracking &Number", 7, 9, 71, 10,
     kGroup},
    {CShipTrackDlg::kByReference, ControlKind::RadioButton, "&Reference Number", 81, 10, 75, 10},
    {CShipTrackDlg::kByPickupRecord, ControlKind::RadioButton, "&Pickup Record Number", 161, 10, 89,
     10},
    {-1, ControlKind::Static, "Shipper Number :", 10, 29, 64, 10, kNoPrefix},
    {CShipTrackDlg::kShipperBox, ControlKind::Edit, "", 93, 28, 44, 12, kUpperCase},
    {CShipTrackDlg::kKeyLabel, ControlKind::Static, "Pickup Record Number :", 10, 49, 81, 10,
     kNoPrefix},
    {CShipTrackDlg::kKeyBox, ControlKind::Edit, "", 93, 48, 82, 12, kUpperCase},
    {CShipTrackDlg::kLineLabel, ControlKind::Static, "Line Number :", 10, 70, 64, 10, kNoPrefix},
    {CShipTrackDlg::kLineBox, ControlKind::Edit, "", 93, 68, 22, 12, kUpperCase},
    {CShipTrackDlg::kTrackButton, ControlKind::PushButton, "&Track", 183, 28, 47, 14, kDefault},
    {CShipTrackDlg::kCancelButton, ControlKind::PushButton, "Cancel", 183, 46, 46, 14},
    {CShipTrackDlg::kPicture, ControlKind::PushButton, "", 185, 66, 41, 33, kDisabled | kNoTabStop},
    {CShipTrackDlg::kStatusLine, ControlKind::Static, "", 23, 89, 150, 9, kNoPrefix},
};

constexpr DialogSpec kDialog{CShipTrackDlg::kDialogId, "Shipment Tracking", 257, 109, kControls};

struct KindSpec {
  int radio;
  const char *keyLabel;
  bool lineBox;
};

// The position in this table is the key kind itself, 0 to 2, and also the sub-type sent to the
// host. Rows must therefore keep the order tracking, reference, pickup record; swapping two would
// send one kind of key under the other's number.
constexpr KindSpec kKinds[] = {
    {CShipTrackDlg::kByTracking, "Tracking Number :", false},
    {CShipTrackDlg::kByReference, "Reference Number :", false},
    {CShipTrackDlg::kByPickupRecord, "Pickup Record Number :", true},
};

// Each box's limit and where the focus goes once it is full.
struct BoxRule {
  int box;
  int limit;
};

// AdvanceAfterChange goes through these rows on every edit, so a box missing here would be neither
// cut nor left automatically.
constexpr BoxRule kBoxRules[] = {
    {CShipTrackDlg::kShipperBox, inquiries::kShipperLimit},
    {CShipTrackDlg::kKeyBox, inquiries::kKeyLimit},
    {CShipTrackDlg::kLineBox, inquiries::kLineLimit},
};

} // namespace

CShipTrackDlg::CShipTrackDlg(QWidget *parent) : CInquiryDlg(parent) {
  BuildDialog(this, kDialog);
  // Its own picture is repainted with the dialog, not at every status text.
  SetUpFrame(kDialogId, /*markPicture=*/false);
  AddHistoryOption();
  for (const BoxRule &rule : kBoxRules)
    if (auto *edit = ControlAs<QLineEdit>(this, rule.box))
      connect(edit, &QLineEdit::textEdited, this,
              [this, box = rule.box] { AdvanceAfterChange(box); });
  AcceptPastedNumbers(this, kShipperBox, [](const QByteArray &reduced) {
    return IsShipperNumberLongEnough(QString::fromLatin1(reduced));
  });
  // The key is a tracking number only when tracking by one; other keys are any reference.
  AcceptPastedNumbers(this, kKeyBox, [this](const QByteArray &reduced) {
    // keyKind_ is read at the time of the paste, so the filter follows the radio button without
    // being installed again.
    return keyKind_ != kShipmentByTracking || IsPastedTrackingNumber(reduced);
  });
  for (qint16 kind = 0; kind < static_cast<qint16>(std::size(kKinds)); ++kind)
    if (auto *radio = ControlAs<QRadioButton>(this, kKinds[kind].radio))
      connect(radio, &QRadioButton::clicked, this, [this, kind] { ChooseKeyKind(kind); });
  if (auto *track = ControlAs<QPushButton>(this, kTrackButton))
    connect(track, &QPushButton::clicked, this, &CShipTrackDlg::Track);
  // Were it auto-default, Cancel would take over the default role from Track whenever it had the
  // focus, and Enter would close the dialog.
  if (auto *cancel = ControlAs<QPushButton>(this, kCancelButton))
    cancel->setAutoDefault(false);
}

CShipTrackDlg::~CShipTrackDlg() = default;

void CShipTrackDlg::OnOpen() {
  SetControlText(this, kShipperBox, profile::UserProfile().ShipperNumber());
  ShowLinkOnline();
  // Comes last because it ends by putting the focus in the key box; it also brings labels, radio
  // button and line box into line with the kind.
  ChooseKeyKind(kShipmentByTracking);
}

void CShipTrackDlg::ChooseKeyKind(qint16 kind) {
  // The method is public, so the index is checked before it reaches the table; a kind outside 0 to
  // 2 changes nothing.
  if (kind < 0 || kind >= static_cast<qint16>(std::size(kKinds)))
    return;
  keyKind_ = kind;
  const KindSpec &k = kKinds[kind];
  SetControlChecked(this, k.radio, true);
  SetControlText(this, kKeyLabel, QString::fromLatin1(k.keyLabel));
  SetControlText(this, kLineLabel, k.lineBox ? QStringLiteral("Line Number :") : QString());
  ShowControl(this, kLineBox, k.lineBox);
  FocusControl(this, kKeyBox);
}

void CShipTrackDlg::AdvanceAfterChange(int changedBox) {
  // Every box is held to its limit; a cut is reported rather than made silently.
  for (const BoxRule &rule : kBoxRules)
    CutToLimitWithMessage(this, rule.box, rule.limit);
  // Only the box being typed in moves the focus on, once it is full.
  for (const BoxRule &rule : kBoxRules) {
    // The cuts above come first, so an overlong paste now has exactly the limit's length and
    // counts as full. For a pickup record the focus runs from shipper to key, line and Track; for
    // the other kinds it goes from the key straight to Track.
    if (rule.box != changedBox || ControlText(this, rule.box).size() != rule.limit)
      continue;
    if (rule.box == kShipperBox)
      FocusControl(this, kKeyBox);
    else if (rule.box == kKeyBox && keyKind_ == kShipmentByPickupRecord)
      FocusControl(this, kLineBox);
    else
      FocusControl(this, kTrackButton);
  }
}

void CShipTrackDlg::Track() {
  if (Busy())
    return;
  // The texts are read once, so the check, the shipment number and the reduced shipper number all
  // work from the same input.
  const inquiries::ShipmentInput input{keyKind_, ControlText(this, kShipperBox),
                                       ControlText(this, kKeyBox), ControlText(this, kLineBox)};
  const inquiries::ShipmentCheck check = inquiries::CheckShipmentInput(input);
  if (!check.Passed()) {
    platform::ShowMessage(check.message, QString::fromLatin1(platform::kDefaultCaption),
                          platform::Buttons::Ok, platform::Icon::None, this);
    // Any focus other than Shipper or Line falls to the key box.
    FocusControl(this, check.focus == inquiries::Focus::Shipper ? kShipperBox
                       : check.focus == inquiries::Focus::Line  ? kLineBox
                                                                : kKeyBox);
    return;
  }

  Batch().ClearNumbers();
  // One inquiry makes the whole batch, so only slot 0 is filled after the clearing.
  Batch().SetNumber(0, inquiries::ShipmentNumber(input));
  RunBatch(
      kShipmentInquiry, keyKind_, ReducedShipperNumber(input.shipper),
      {kShipperBox, kKeyBox, kLineBox, kByTracking, kByReference, kByPickupRecord, kTrackButton});

  // Reached whatever the batch returned: key and line are emptied in either case, while the
  // shipper number stays for the next shipment.
  FocusControl(this, kKeyBox);
  SetControlText(this, kKeyBox, QString());
  SetControlText(this, kLineBox, QString());
}
