/*
 * Runs six modal dialogs that copy parts of one tracer request into boxes and back. Each
 * constructor builds its controls from a table, then fills them from request_, the caller's object
 * held by reference. QDialog's accept and reject both end in done, so the five dialogs that
 * override done write the request there, on OK and on Cancel alike; input checks sit in accept,
 * which keeps the dialog open by not calling QDialog::accept. The service type dialog instead
 * writes in accept and reject, and can run a lookup before it closes.
 */
#include "tracer/ui/TracerDetailDlgs.h"

#include "inquiries/TrackingNumber.h"
#include "inquiries/ui/NumberPaste.h"
#include "platform/MessageBox.h"
#include "profile/ProfileStore.h"
#include "tracer/ui/CTracerDlg.h"
#include "tracer/ui/TracerUi.h"

#include <QComboBox>
#include <QPushButton>

using namespace platform::ui;
using tracer::TracerRequest;

namespace {

constexpr int kOk = 1;
constexpr int kCancel = 2;
// Passed to CheckDateBoxes as its limit in months, so the three dialogs with dates share one age
// limit.
constexpr int kAgeLimit = 18;

QString Text(const QWidget *dialog, int id) {
  return ControlText(dialog, id);
}

// Counts on a copy, so the punctuation stays in the box and in the stored phone: "555-1234" counts
// as 7, and "555-123" as 6 although it is 7 characters long.
qsizetype LettersAndDigits(const QString &text) {
  QString kept = text;
  profile::KeepAlnum(kept);
  return kept.size();
}

void ShowBox(QWidget *owner, const char *text) {
  platform::ShowMessage(QString::fromLatin1(text), QString::fromLatin1(platform::kDefaultCaption),
                        platform::Buttons::Ok, platform::Icon::None, owner);
}

// Static texts carry negative ids, which the code never looks up; the boxes and Track take theirs
// from the class's enum, because later reads and writes find a control by its id.
constexpr ControlSpec kServiceTypeControls[] = {
    {-1, ControlKind::Static,
     "IF A TRACKING NUMBER WAS USED ON A PACKAGE. ENTER THE TRACKING NUMBER:", 6, 6, 178, 18},
    {CServiceTypeDlg::kNumberBox, ControlKind::Edit, "", 49, 28, 92, 12, kUpperCase},
    {-2, ControlKind::Static,
     "(PRESS  \"TRACK\"  TO VIEW TRACKING INFORMATION IF PREVIOUSLY NOT DONE)", 6, 46, 178, 18},
    {CServiceTypeDlg::kTrackButton, ControlKind::PushButton, "&Track", 6, 73, 50, 14},
    {kOk, ControlKind::PushButton, "OK", 67, 74, 50, 14, kDefault},
    {kCancel, ControlKind::PushButton, "Cancel", 127, 74, 50, 14},
};

constexpr ControlSpec kSecondRequestControls[] = {
    {-1, ControlKind::Static, "ENTER THE DATE THE PREVIOUS REQUEST WAS PLACED:", 6, 6, 158, 18},
    {CSecondRequestDlg::kMonth, ControlKind::Edit, "", 55, 28, 15, 12, kUpperCase},
    {-2, ControlKind::Static, "-", 73, 30, 6, 9},
    {CSecondRequestDlg::kDay, ControlKind::Edit, "", 82, 28, 15, 12, kUpperCase},
    {-3, ControlKind::Static, "-", 99, 30, 6, 9},
    {CSecondRequestDlg::kYear, ControlKind::Edit, "", 108, 28, 15, 12, kUpperCase},
    {-4, ControlKind::Static,
     "IF THIS INFORMATION IS NOT AVAILABLE, THIS REQUEST WILL BE PROCESSED AS A FIRST TIME "
     "REQUEST.",
     6, 46, 158, 28},
    {kOk, ControlKind::PushButton, "OK", 42, 80, 50, 14, kDefault},
    {kCancel, ControlKind::PushButton, "Cancel", 102, 80, 50, 14},
};

constexpr ControlSpec kDenialControls[] = {
    {-1, ControlKind::Static,
     "NAME AND PHONE NUMBER OF THE PERSON DENYING THE SIGNATURE ON THE PROOF OF DELIVERY:", 6, 4,
     180, 26},
    {-2, ControlKind::Static, "NAME:", 6, 36, 28, 9},
    {CDenialOfSignatureDlg::kName, ControlKind::Edit, "", 36, 34, 131, 13, kUpperCase},
    {-3, ControlKind::Static, "TELEPHONE:", 6, 54, 50, 9},
    {CDenialOfSignatureDlg::kPhone, ControlKind::Edit, "", 58, 52, 77, 12, kUpperCase},
    {-4, ControlKind::Static, "ENTER THE DATE OF DELIVERY, PROVIDED BY THE PROOF OF DELIVERY FORM.",
     6, 67, 180, 18},
    {-5, ControlKind::Static, "DATE:", 6, 88, 28, 9},
    {CDenialOfSignatureDlg::kMonth, ControlKind::Edit, "", 37, 86, 15, 12, kUpperCase},
    {-6, ControlKind::Static, "-", 56, 88, 6, 9},
    {CDenialOfSignatureDlg::kDay, ControlKind::Edit, "", 66, 86, 15, 12, kUpperCase},
    {-7, ControlKind::Static, "-", 84, 88, 6, 9},
    {CDenialOfSignatureDlg::kYear, ControlKind::Edit, "", 93, 86, 15, 12, kUpperCase},
    {kOk, ControlKind::PushButton, "OK", 47, 104, 50, 14, kDefault},
    {kCancel, ControlKind::PushButton, "Cancel", 107, 104, 50, 14},
};

constexpr ControlSpec kDriverReleaseControls[] = {
    {-1, ControlKind::Static,
     "FROM THE PROOF OF DELIVERY FORM\nENTER THE FOLLOWING INFORMATION.\nTHE PLACE WERE THE "
     "PACKAGE WAS",
     6, 4, 198, 27},
    {-2, ControlKind::Static, "LEFT AT:", 6, 37, 42, 9},
    {CDriverReleaseDlg::kPlace, ControlKind::ComboEdit, "", 50, 35, 145, 70, kSorted},
    {-3, ControlKind::Static, "CONSIGNEE TELEPHONE:", 6, 53, 100, 9},
    {CDriverReleaseDlg::kPhone, ControlKind::Edit, "", 108, 51, 90, 12, kUpperCase},
    {-4, ControlKind::Static, "DELIVERY DATE:", 6, 70, 72, 9},
    {CDriverReleaseDlg::kMonth, ControlKind::Edit, "", 80, 68, 15, 12, kUpperCase},
    {-5, ControlKind::Static, "-", 98, 70, 6, 9},
    {CDriverReleaseDlg::kDay, ControlKind::Edit, "", 107, 68, 15, 12, kUpperCase},
    {-6, ControlKind::Static, "-", 125, 70, 6, 9},
    {CDriverReleaseDlg::kYear, ControlKind::Edit, "", 133, 68, 15, 12, kUpperCase},
    {kOk, ControlKind::PushButton, "OK", 60, 85, 50, 14, kDefault},
    {kCancel, ControlKind::PushButton, "Cancel", 120, 85, 50, 14},
};

constexpr const char *kReleasePlaces[] = {"BACK DOOR",   "FRONT DOOR", "SIDE DOOR",
                                          "FRONT PORCH", "GARAGE",     "MET CUSTOMER"};

// These ids repeat CPackageIdDlg::kBoxes and must change together with it. Entries 0 to 2 (860 to
// 880) run down the left column, 3 and 4 (890, 900) down the right one.
constexpr ControlSpec kPackageIdControls[] = {
    {-1, ControlKind::Static, "ENTER UP TO FIVE (5) NUMBERS", 10, 6, 118, 9},
    {860, ControlKind::Edit, "", 10, 20, 46, 12, kUpperCase},
    {870, ControlKind::Edit, "", 10, 35, 46, 12, kUpperCase},
    {880, ControlKind::Edit, "", 10, 50, 46, 12, kUpperCase},
    {890, ControlKind::Edit, "", 60, 20, 46, 12, kUpperCase},
    {900, ControlKind::Edit, "", 60, 35, 46, 12, kUpperCase},
    {kOk, ControlKind::PushButton, "OK", 130, 25, 50, 14, kDefault},
    {kCancel, ControlKind::PushButton, "Cancel", 130, 40, 50, 14},
};

constexpr ControlSpec kDamageControls[] = {
    {-1, ControlKind::Static,
     "NAME, PHONE NUMBER AND HOURS AVAILABLE\nOF THE PERSON TO CONTACT REGARDING THE\nPACKAGE.", 6,
     4, 168, 27},
    {-2, ControlKind::Static, "NAME:", 6, 35, 24, 9},
    {CDamageInspectionDlg::kName, ControlKind::Edit, "", 31, 33, 124, 12, kUpperCase, 30},
    {-3, ControlKind::Static, "TELEPHONE:", 6, 49, 45, 9},
    {CDamageInspectionDlg::kPhone, ControlKind::Edit, "", 52, 47, 60, 12, kUpperCase, 14},
    {-4, ControlKind::Static, "HOURS:", 6, 65, 45, 9},
    {CDamageInspectionDlg::kHours, ControlKind::Edit, "", 52, 63, 60, 12, kUpperCase, 14},
    {-5, ControlKind::Static, "DESCRIPTION OF DAMAGED MERCHANDISE:", 6, 82, 160, 9},
    {CDamageInspectionDlg::kDescription, ControlKind::Edit, "", 6, 92, 124, 12, kUpperCase, 30},
    {kOk, ControlKind::PushButton, "OK", 177, 36, 50, 14, kDefault},
    {kCancel, ControlKind::PushButton, "Cancel", 177, 52, 50, 14},
};

constexpr int kMerchandiseMax = 63;

} // namespace

// ---- frame -----------------------------------------------------------------------------

CTracerDetailDlg::CTracerDetailDlg(QWidget *form, TracerRequest &request)
    : QDialog(form), request_(request) {}

// Has to run first in each derived constructor, since filling, chaining and looking up boxes need
// the controls to exist. The tables passed in are static constants, so the span stays valid.
void CTracerDetailDlg::Build(int dialogId, const char *caption, int cx, int cy,
                             std::span<const ControlSpec> controls) {
  DialogSpec spec;
  spec.id = dialogId;
  spec.caption = caption;
  spec.cx = cx;
  spec.cy = cy;
  spec.controls = controls;
  BuildDialog(this, spec);
  // setWindowFlags replaces the whole set and hides a window that is already visible, so it
  // belongs here, before the dialog is shown.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setModal(true);
  tracer::ui::InstallHelp(this, dialogId);
}

// ---- SERVICE TYPE ----------------------------------------------------------------------

CServiceTypeDlg::CServiceTypeDlg(CTracerDlg *form, TracerRequest &request)
    : CTracerDetailDlg(form, request), form_(form), batch_(this) {
  Build(kDialogId, "SERVICE TYPE", 190, 94, kServiceTypeControls);
  number_ = request_.trackingNumber;
  SetControlText(this, kNumberBox, number_);
  AcceptPastedNumbers(this, kNumberBox, IsPastedTrackingNumber);
  if (auto *track = ControlAs<QPushButton>(this, kTrackButton)) {
    // In a QDialog a push button with autoDefault takes over Enter while it has the focus; turning
    // it off leaves Enter to OK.
    track->setAutoDefault(false);
    connect(track, &QPushButton::clicked, this, &CServiceTypeDlg::Track);
  }
  batch_.SetStatusListener([this](const QString &text) {
    if (form_ != nullptr)
      form_->ShowStatus(text);
  });
}

// The lookup happens inside batch_.Run, between SetBusy(true) and SetBusy(false); a call to Track,
// accept or reject that arrives in that span meets the busy test at its top. The controls disabled
// before Run are enabled again after it, so an early return added between the two would leave the
// dialog locked.
void CServiceTypeDlg::Track() {
  if (session_.Busy())
    return;
  QString number = Text(this, kNumberBox);
  profile::KeepAlnum(number);
  // The test comes before number_ is set, so a refused number does not change what Cancel
  // restores. Unlike in accept, an empty box gets no exception here.
  if (!IsValidTrackingNumber(QStringView(number))) {
    ShowBox(this, "Invalid Tracking Number");
    return;
  }
  number_ = number;
  // Only slot 0 is used; clearing first keeps the number of an earlier lookup out of this one.
  batch_.ClearNumbers();
  batch_.SetNumber(0, number.toLatin1());

  auto *cancel = ControlAs<QPushButton>(this, kCancel);
  auto *ok = ControlAs<QPushButton>(this, kOk);
  session_.SetBusy(true);
  // Cancel is left out of this list because it must stay usable to stop the lookup; below it also
  // takes the default role and the focus. The casts give the braced list one element type, without
  // which it does not compile.
  for (int id : {static_cast<int>(kTrackButton), kOk, static_cast<int>(kNumberBox)})
    EnableControl(this, id, false);
  if (ok != nullptr)
    ok->setDefault(false);
  if (cancel != nullptr) {
    cancel->setDefault(true);
    cancel->setFocus();
  }
  // Paints the new button states at once, before Run takes over, instead of waiting for the event
  // loop.
  repaint();

  const QByteArray shipper =
      form_ != nullptr ? form_->Profile().ShipperNumber().toLatin1() : QByteArray();
  batch_.Run(0, 0, shipper);

  if (cancel != nullptr)
    cancel->setDefault(false);
  for (int id : {static_cast<int>(kTrackButton), kOk, kCancel, static_cast<int>(kNumberBox)})
    EnableControl(this, id, true);
  session_.SetBusy(false);
  batch_.SetOwner(this);
  SetControlText(this, kNumberBox, number);
  tracer::ui::Focus(this, kNumberBox);
}

// Stores the box reduced to letters and digits. An empty result is accepted and clears the stored
// number; a non-empty one must pass the same test as in Track, or the dialog stays open.
void CServiceTypeDlg::accept() {
  if (session_.Busy())
    return;
  QString number = Text(this, kNumberBox);
  profile::KeepAlnum(number);
  if (!number.isEmpty() && !IsValidTrackingNumber(QStringView(number))) {
    ShowBox(this, "Invalid Tracking Number");
    tracer::ui::Focus(this, kNumberBox);
    return;
  }
  request_.trackingNumber = number;
  QDialog::accept();
}

// Escape and the title bar's close button arrive here as well. During a lookup the call only
// cancels it and leaves the dialog open; when idle it stores number_ and closes.
void CServiceTypeDlg::reject() {
  if (session_.CancelIfBusy())
    return;
  request_.trackingNumber = number_;
  QDialog::reject();
}

// ---- SECOND REQUEST INQUIRY ------------------------------------------------------------

CSecondRequestDlg::CSecondRequestDlg(QWidget *form, TracerRequest &request)
    : CTracerDetailDlg(form, request) {
  Build(kDialogId, "SECOND REQUEST INQUIRY", 170, 100, kSecondRequestControls);
  tracer::ui::ChainDateBoxes(this, kMonth, kDay, kYear, kOk);
  if (!request_.previousRequestDate.isEmpty())
    tracer::ui::SplitDateInto(this, kMonth, kDay, kYear, request_.previousRequestDate);
}

void CSecondRequestDlg::accept() {
  if (tracer::ui::CheckDateBoxes(this, kMonth, kDay, kYear, kAgeLimit))
    QDialog::accept();
}

// The boxes are emptied before QDialog::reject because that call leads to done, which reads them:
// Cancel thus clears the stored date. In the other order done would store whatever was typed.
void CSecondRequestDlg::reject() {
  tracer::ui::ClearDateBoxes(this, kMonth, kDay, kYear);
  QDialog::reject();
}

// The month box decides for the whole date. With 3, 7 and 98 in the boxes the request gets
// "03-07-98", with dashes where the delivery dates below use slashes; with no month the stored
// date is cleared.
void CSecondRequestDlg::done(int result) {
  if (!Text(this, kMonth).isEmpty()) {
    request_.previousRequestDate = tracer::ui::DashedDate(this, kMonth, kDay, kYear);
  } else {
    tracer::ui::ClearDateBoxes(this, kMonth, kDay, kYear);
    request_.previousRequestDate.clear();
  }
  QDialog::done(result);
}

// ---- DENIAL OF SIGNATURE ---------------------------------------------------------------

CDenialOfSignatureDlg::CDenialOfSignatureDlg(QWidget *form, TracerRequest &request)
    : CTracerDetailDlg(form, request) {
  Build(kDialogId, "DENIAL OF SIGNATURE", 192, 124, kDenialControls);
  tracer::ui::ChainDateBoxes(this, kMonth, kDay, kYear, kOk);
  SetControlText(this, kName, request_.denialName);
  SetControlText(this, kPhone, request_.denialPhone);
  if (!request_.denialDate.isEmpty())
    tracer::ui::SplitDateInto(this, kMonth, kDay, kYear, request_.denialDate);
}

// Checks run in the order name, phone, date and stop at the first failure, so one message shows at
// a time. The date may be left out, the other two may not.
void CDenialOfSignatureDlg::accept() {
  if (Text(this, kName).isEmpty()) {
    ShowBox(this, "THE NAME OF THE PERSON DENYING THE SIGNATURE IS REQUIRED");
    tracer::ui::Focus(this, kName);
    return;
  }
  if (LettersAndDigits(Text(this, kPhone)) < kMinPhoneLength) {
    ShowBox(this, "THE TELEPHONE NUMBER OF THE PERSON DENYING THE SIGNATURE IS REQUIRED, AND "
                  "MUST BE AT LEAST 7 CHARACTERS");
    tracer::ui::Focus(this, kPhone);
    return;
  }
  // Without a month the date counts as not given, and a day or year typed alone is dropped.
  if (Text(this, kMonth).isEmpty()) {
    tracer::ui::ClearDateBoxes(this, kMonth, kDay, kYear);
  } else {
    if (!tracer::ui::CheckDateBoxes(this, kMonth, kDay, kYear, kAgeLimit))
      return;
    // Rewrites the boxes in two-digit form: 3, 7, 98 becomes "03/07/98" and returns as 03, 07, 98.
    // SlashedDate is an argument, so it has read the boxes before SplitDateInto fills them.
    tracer::ui::SplitDateInto(this, kMonth, kDay, kYear,
                              tracer::ui::SlashedDate(this, kMonth, kDay, kYear));
  }
  QDialog::accept();
}

// Cancel gets here without accept's checks, so the stored name and phone need not have passed
// them. denialDate is written only when the month has text; otherwise it keeps its earlier value.
void CDenialOfSignatureDlg::done(int result) {
  request_.denialName = Text(this, kName);
  request_.denialPhone = Text(this, kPhone);
  if (!Text(this, kMonth).isEmpty())
    request_.denialDate = tracer::ui::SlashedDate(this, kMonth, kDay, kYear);
  QDialog::done(result);
}

// ---- DRIVER  RELEASE -------------------------------------------------------------------

CDriverReleaseDlg::CDriverReleaseDlg(QWidget *form, TracerRequest &request)
    : CTracerDetailDlg(form, request) {
  Build(kDialogId, "DRIVER  RELEASE", 206, 104, kDriverReleaseControls);
  if (auto *place = ControlAs<QComboBox>(this, kPlace)) {
    for (const char *text : kReleasePlaces)
      place->addItem(QString::fromLatin1(text));
  }
  tracer::ui::ChainDateBoxes(this, kMonth, kDay, kYear, kOk);
  // Set after the list is filled: adding the first item to an empty QComboBox selects it, which
  // would otherwise replace the stored place.
  SetControlText(this, kPlace, request_.releasePlace);
  SetControlText(this, kPhone, request_.releasePhone);
  if (!request_.releaseDate.isEmpty())
    tracer::ui::SplitDateInto(this, kMonth, kDay, kYear, request_.releaseDate);
}

void CDriverReleaseDlg::accept() {
  if (tracer::ui::CheckDateBoxes(this, kMonth, kDay, kYear, kAgeLimit))
    QDialog::accept();
}

void CDriverReleaseDlg::done(int result) {
  request_.releasePlace = Text(this, kPlace);
  request_.releasePhone = Text(this, kPhone);
  if (!Text(this, kMonth).isEmpty())
    request_.releaseDate = tracer::ui::SlashedDate(this, kMonth, kDay, kYear);
  QDialog::done(result);
}

// ---- PACKAGE ID NUMBERS ----------------------------------------------------------------

CPackageIdDlg::CPackageIdDlg(QWidget *form, TracerRequest &request, qint16 responseType)
    : CTracerDetailDlg(form, request), responseType_(responseType) {
  Build(kDialogId, "PACKAGE ID NUMBERS", 186, 70, kPackageIdControls);
  // An image request differs from a plain one only in this title, as both edit packageIds; call
  // tags also switch the store.
  const char *caption = responseType == tracer::kCallTagNumbers      ? "Call Tag Numbers"
                        : responseType == tracer::kImageOfPackageIds ? "Image of Package ID Numbers"
                                                                     : "Package ID Numbers";
  setWindowTitle(QString::fromLatin1(caption));
  for (std::size_t i = 0; i < Store().size(); ++i)
    SetControlText(this, kBoxes[i], Store()[i]);
}

// Returns a reference into the request, so done's assignments land there directly. It reads
// responseType_, which the constructor therefore sets before its first call.
std::array<QString, 5> &CPackageIdDlg::Store() {
  return responseType_ == tracer::kCallTagNumbers ? request_.callTags : request_.packageIds;
}

// All five entries are rewritten on either button; an emptied box empties its entry, and later
// numbers are not moved up to fill the gap.
void CPackageIdDlg::done(int result) {
  for (std::size_t i = 0; i < Store().size(); ++i)
    Store()[i] = Text(this, kBoxes[i]);
  QDialog::done(result);
}

// ---- DAMAGE INSPECTION -----------------------------------------------------------------

CDamageInspectionDlg::CDamageInspectionDlg(QWidget *form, TracerRequest &request)
    : CTracerDetailDlg(form, request) {
  Build(kDialogId, "DAMAGE INSPECTION", 232, 110, kDamageControls);
  SetControlText(this, kName, request_.damageName);
  SetControlText(this, kPhone, request_.damagePhone);
  SetControlText(this, kHours, request_.damageHours);
  SetControlText(this, kDescription, request_.damageDescription);
}

void CDamageInspectionDlg::done(int result) {
  request_.damageName = Text(this, kName);
  request_.damagePhone = Text(this, kPhone);
  request_.damageHours = Text(this, kHours);
  request_.damageDescription = Text(this, kDescription);
  // Only OK adds the description to the merchandise description, and only once.
  QString &merchandise = request_.Field(tracer::kMerchandise);
  const QString &description = request_.damageDescription;
  // With "LAMP" stored and "CRACKED" entered, the field becomes "LAMP CRACKED"; opening the dialog
  // again and pressing OK finds that ending and adds nothing.
  if (result == QDialog::Accepted && !description.isEmpty() && !merchandise.endsWith(description)) {
    if (!merchandise.isEmpty() && !merchandise.endsWith(u' '))
      merchandise += u' ';
    // The cut falls on the end: 50 characters, a space and a 30-character description make 81, of
    // which 63 stay, so 12 characters of the description survive.
    merchandise = (merchandise + description).left(kMerchandiseMax);
  }
  QDialog::done(result);
}
