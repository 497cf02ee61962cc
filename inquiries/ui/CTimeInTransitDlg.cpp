/*
 * Asks the host for the ground transit time between two places and shows the answer in a message
 * box. Each end has a kind, held in originKind_ and destinationKind_, which selects the label, the
 * typing limit and the paste filter. Send checks both ends, builds the record, locks the controls
 * and hands over to SendTransitRequest, which sends it, gathers the reply piece by piece, stores
 * it in the history and has it interpreted. It drives the link itself rather than through a batch,
 * and the busy flag of session_ keeps a second Send out and turns Cancel into a request to stop.
 */
#include "inquiries/ui/CTimeInTransitDlg.h"

#include "inquiries/ReplyHistory.h"

#include "inquiries/ui/BoxLimit.h"
#include "inquiries/ui/NumberPaste.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ProfileStore.h"
#include "profile/ui/DialogHelp.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using namespace platform::ui; // style flags
using inquiries::Field;
using inquiries::Kind;

using D = CTimeInTransitDlg;
// Handed to each ReadReply call afresh, not counted down over the whole reply.
constexpr int kReplyWaitSeconds = 120;

constexpr ControlSpec kControls[] = {
    {-1, ControlKind::GroupBox, "Origin", 6, 4, 214, 48},
    {D::kOriginZip, ControlKind::RadioButton, "&Zip Code", 12, 16, 52, 10, kGroup},
    {D::kOriginShipper, ControlKind::RadioButton, "&Shipper Number", 66, 16, 72, 10},
    {D::kOriginTracking, ControlKind::RadioButton, "&Tracking Number", 140, 16, 76, 10},
    {D::kOriginLabel, ControlKind::Static, "Origin Number -", 12, 34, 88, 10, kNoPrefix},
    {D::kOriginBox, ControlKind::Edit, "", 102, 32, 110, 12, kUpperCase},
    {-1, ControlKind::GroupBox, "Destination", 6, 56, 214, 48},
    {D::kDestinationZip, ControlKind::RadioButton, "Z&ip Code", 12, 68, 52, 10, kGroup},
    {D::kDestinationShipper, ControlKind::RadioButton, "Shipper &Number", 66, 68, 72, 10},
    {D::kDestinationLabel, ControlKind::Static, "Destination Number -", 12, 86, 88, 10, kNoPrefix},
    {D::kDestinationBox, ControlKind::Edit, "", 102, 84, 60, 12, kUpperCase},
    {D::kSendButton, ControlKind::PushButton, "S&end", 228, 8, 47, 14, kDefault},
    {D::kClearButton, ControlKind::PushButton, "C&lear", 228, 26, 47, 14},
    {D::kCancelButton, ControlKind::PushButton, "Cancel", 228, 44, 47, 14},
    {D::kPicture, ControlKind::PushButton, "", 228, 64, 47, 33, kDisabled | kNoTabStop},
    {D::kStatusLine, ControlKind::Static, "", 8, 110, 210, 9, kNoPrefix},
};

constexpr DialogSpec kDialog{D::kDialogId, "Ground Time In Transit", 282, 124, kControls};

struct KindButton {
  Field field;
  Kind kind;
  int radio;
  const char *label;
};

// Ties a field and a kind to the radio button and label that show them. The destination has no
// tracking number row, so ButtonOf gives null for that pair and ChooseKind leaves everything as it
// was.
constexpr KindButton kKindButtons[] = {
    {Field::Origin, Kind::ZipCode, D::kOriginZip, "Enter Zip Code -"},
    {Field::Origin, Kind::ShipperNumber, D::kOriginShipper, "Enter Shipper Number -"},
    {Field::Origin, Kind::TrackingNumber, D::kOriginTracking, "Enter Tracking Number -"},
    {Field::Destination, Kind::ZipCode, D::kDestinationZip, "Enter Zip Code -"},
    {Field::Destination, Kind::ShipperNumber, D::kDestinationShipper, "Enter Shipper Number -"},
};

// Disabled while a request runs.
constexpr int kBusyControls[] = {D::kOriginBox,      D::kDestinationBox, D::kOriginZip,
                                 D::kDestinationZip, D::kClearButton,    D::kSendButton};

const KindButton *ButtonOf(Field field, Kind kind) {
  for (const KindButton &b : kKindButtons)
    if (b.field == field && b.kind == kind)
      return &b;
  return nullptr;
}

void ShowBox(QWidget *owner, const QString &text, const QString &caption) {
  platform::ShowMessage(text, caption, platform::Buttons::Ok, platform::Icon::None, owner);
}

void ShowInvalidResponseSize(QWidget *owner) {
  ShowBox(owner, QStringLiteral("Invalid Response Size"), QStringLiteral("ERROR"));
}

} // namespace

CTimeInTransitDlg::CTimeInTransitDlg(QWidget *parent) : QDialog(parent) {
  session_.FollowLinkStatus();
  BuildDialog(this, kDialog);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  session_.AttachPicture();
  profile::ui::InstallDialogHelp(this, kDialogId);

  for (const KindButton &b : kKindButtons)
    if (auto *radio = ControlAs<QRadioButton>(this, b.radio))
      connect(radio, &QRadioButton::clicked, this,
              [this, field = b.field, kind = b.kind] { ChooseKind(field, kind); });
  if (auto *origin = ControlAs<QLineEdit>(this, kOriginBox))
    connect(origin, &QLineEdit::textEdited, this, [this] { OnBoxEdited(Field::Origin); });
  if (auto *destination = ControlAs<QLineEdit>(this, kDestinationBox))
    connect(destination, &QLineEdit::textEdited, this, [this] { OnBoxEdited(Field::Destination); });
  // A pasted field counts as a number when it has the length of the box's kind and a digit
  // (so that a place name beside a zip code is passed over).
  for (const Field field : {Field::Origin, Field::Destination})
    AcceptPastedNumbers(this, field == Field::Origin ? kOriginBox : kDestinationBox,
                        [this, field](const QByteArray &reduced) {
                          // Looked up at each paste, so the accepted lengths are those of the kind
                          // chosen at that moment.
                          const Kind kind = field == Field::Origin ? originKind_ : destinationKind_;
                          const inquiries::KindLimits *limits = inquiries::LimitsOf(field, kind);
                          const bool digit =
                              std::any_of(reduced.begin(), reduced.end(),
                                          [](char c) { return c >= '0' && c <= '9'; });
                          // Without limits for the kind nothing is accepted, and the null test
                          // must stand first because the later ones read through the pointer. A
                          // tracking number has to pass its own test besides the length.
                          return limits != nullptr && digit && reduced.size() >= limits->shortest &&
                                 reduced.size() <= limits->longest &&
                                 (kind != Kind::TrackingNumber || IsPastedTrackingNumber(reduced));
                        });
  if (auto *send = ControlAs<QPushButton>(this, kSendButton))
    connect(send, &QPushButton::clicked, this, &CTimeInTransitDlg::Send);
  if (auto *clear = ControlAs<QPushButton>(this, kClearButton)) {
    // An auto-default button becomes the default when it gets the focus; with this off for Clear
    // and Cancel, Enter keeps meaning Send.
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, this, &CTimeInTransitDlg::Clear);
  }
  if (auto *cancel = ControlAs<QPushButton>(this, kCancelButton))
    cancel->setAutoDefault(false);
  // Checking a button from code does not emit clicked, so ChooseKind does not run and the labels
  // keep their neutral opening wording.
  SetControlChecked(this, kOriginZip, true);
  SetControlChecked(this, kDestinationZip, true);
}

CTimeInTransitDlg::~CTimeInTransitDlg() = default;

void CTimeInTransitDlg::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Only the first show sets the status line and the focus; showing the dialog again leaves both
  // alone.
  if (opened_)
    return;
  opened_ = true;
  ShowLinkOnline();
  FocusControl(this, kOriginBox);
}

void CTimeInTransitDlg::ShowLinkOnline() {
  session_.ShowLinkOnline();
}

void CTimeInTransitDlg::ChooseKind(Field field, Kind kind) {
  const KindButton *button = ButtonOf(field, kind);
  if (button == nullptr)
    return;
  const bool origin = field == Field::Origin;
  (origin ? originKind_ : destinationKind_) = kind;
  SetControlChecked(this, button->radio, true);
  SetControlText(this, origin ? kOriginLabel : kDestinationLabel,
                 QString::fromLatin1(button->label));
  // The text already in the box is neither cut nor checked on a change of kind; the new limit
  // applies from the next edit, and Send checks the whole.
  FocusControl(this, origin ? kOriginBox : kDestinationBox);
}

void CTimeInTransitDlg::Clear() {
  SetControlText(this, kOriginBox, QString());
  SetControlText(this, kDestinationBox, QString());
  // Set directly rather than through ChooseKind, which would write "Enter Zip Code -" into the
  // labels instead of the opening wording restored below.
  originKind_ = Kind::ZipCode;
  destinationKind_ = Kind::ZipCode;
  SetControlChecked(this, kOriginZip, true);
  SetControlChecked(this, kDestinationZip, true);
  SetControlText(this, kOriginLabel, QStringLiteral("Origin Number -"));
  SetControlText(this, kDestinationLabel, QStringLiteral("Destination Number -"));
  FocusControl(this, kOriginBox);
}

void CTimeInTransitDlg::OnBoxEdited(Field field) {
  const bool origin = field == Field::Origin;
  const Kind kind = origin ? originKind_ : destinationKind_;
  // Without a kind there is no limit to apply, so the user is told to choose one and the text
  // stays as typed.
  if (kind == Kind::None) {
    ShowBox(this,
            origin ? QStringLiteral("You Must Select An Origin First")
                   : QStringLiteral("You Must First Select A Destination First"),
            QString::fromLatin1(platform::kDefaultCaption));
    return;
  }
  CutToLimitWithMessage(this, origin ? kOriginBox : kDestinationBox,
                        inquiries::TypingLimit(field, kind));
}

void CTimeInTransitDlg::Send() {
  if (session_.Busy())
    return;
  const inquiries::TransitInput input{originKind_, ControlText(this, kOriginBox).toLatin1(),
                                      destinationKind_,
                                      ControlText(this, kDestinationBox).toLatin1()};
  const inquiries::TransitCheck check = inquiries::CheckTransitInput(input);
  if (!check.Passed()) {
    ShowBox(this, check.message, check.caption);
    // When the check marks both ends, the origin gets the focus; when it marks neither, the focus
    // stays where it was.
    if (check.focusOrigin)
      FocusControl(this, kOriginBox);
    else if (check.focusDestination)
      FocusControl(this, kDestinationBox);
    return;
  }

  const QByteArray record = inquiries::BuildTransitRecord(input);
  for (int id : kBusyControls)
    EnableControl(this, id, false);
  session_.SetBusy(true);
  // The history names the inquiry by both ends, as letters and digits.
  const auto keyOf = [](QByteArray text) {
    // Works in place on this function's own copy, so the input keeps its punctuation. Origin
    // "30301-1234" and destination "ab 123" give the key "303011234/AB123"; the slash cannot occur
    // within either part, so the two ends stay distinct.
    profile::KeepAlnum(text);
    return text.toUpper();
  };
  // The request has several early returns; keeping it in a method of its own means that the
  // unlocking below follows each of them.
  SendTransitRequest(record, keyOf(input.origin) + '/' + keyOf(input.destination));
  session_.SetBusy(false);
  for (int id : kBusyControls)
    EnableControl(this, id, true);
  ShowLinkOnline();
}

void CTimeInTransitDlg::SendTransitRequest(const QByteArray &record, const QByteArray &asked) {
  int hostStatus = 0;
  int length = 0;
  int r = link_.NSPsend("PT20", record, &hostStatus, &length);
  if (!link_.ShowLinkError(r, this))
    return;
  // The length sizes the buffer and ends the read loop, so zero or less leaves nothing to read and
  // the call is ended.
  if (length <= 0) {
    ShowInvalidResponseSize(this);
    link_.HangUp();
    return;
  }

  // The reply is taken until all of it is there or the link says it has ended; every call
  // waits in turns that keep the windows working, so Cancel is honoured.
  QByteArray reply(length, '\0');
  int total = 0;
  while (total < length) {
    int delivered = 0;
    bool endOfReply = false;
    // Each read continues where the last one stopped and asks only for what is lacking. With a
    // length of 300 and 200 bytes delivered first, the next call writes at offset 200 and may
    // bring at most 100, so the buffer is never overrun.
    r = link_.ReadReply(reply.data() + total, length - total, &delivered, &endOfReply, true,
                        kReplyWaitSeconds);
    if (!link_.ShowLinkError(r, this))
      return;
    total += delivered;
    // Tested before endOfReply, because the last bytes and the end mark may arrive in the same
    // call; the other order would report a complete reply as one of the wrong size.
    if (total >= length)
      break;
    // The link has ended with fewer bytes than announced, so the partial reply is dropped and
    // reaches neither the history nor the user.
    if (endOfReply) {
      ShowInvalidResponseSize(this);
      link_.HangUp();
      return;
    }
    // Pauses only when a read brought nothing, which keeps the loop from spinning while data that
    // is flowing is taken without delay.
    if (delivered == 0)
      platform::WaitForEvents(20);
  }

  // Only a complete reply gets this far, and it is stored before it is interpreted, so the history
  // holds it whatever the answer says.
  inquiries::KeepReceivedReply({inquiries::kTimeInTransitReply, 0, asked, reply});
  const inquiries::TransitAnswer answer = inquiries::InterpretTransitReply(reply);
  ShowBox(this, answer.text, answer.caption);
}

void CTimeInTransitDlg::reject() {
  // During a request Send is still on the stack and will enable the controls again, so the dialog
  // may close only once it is idle.
  if (session_.CancelIfBusy())
    return;
  QDialog::reject();
}
