/*
 * Builds the scrolling tracer entry form from tables, checks what the user types, and sends the
 * result to the host. ReadControls copies the controls into request_ and WriteControls copies it
 * back, so the checks, the detail dialogs and the record builder work on the request instead of on
 * widgets. Send runs the checks in order, reduces the fields to their classes, and hands over to
 * SubmitTracer for the exchange and the answer. Because message boxes, detail dialogs and the
 * exchange can let other events in, the handlers test session_.Busy(), sending_, detailOpen_ and
 * toSendPending_ before they act.
 */
#include "tracer/ui/CTracerDlg.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "tracer/TracerExchange.h"
#include "tracer/TracerRecord.h"
#include "tracer/ui/TracerDetailDlgs.h"
#include "tracer/ui/TracerUi.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <vector>

using namespace tracer;
using platform::ui::ControlKind;
using platform::ui::ControlSpec;

namespace {

// Where a field and its label stand (dialog units); the label is right-aligned in the room
// from labelLeft to the field, or stands above the field when labelAbove.
struct FieldPlace {
  qint16 id;
  // An empty label makes no static control, as for the second and third weight, which share the
  // first one's label.
  const char *label;
  int x, y, cx;
  // A label beside its field is x - 2 - labelLeft wide: Shipper Number has 64 - 2 - 6 = 56 units.
  // A label above stands 10 units higher than the field: merchandise at y 410 has its label at
  // 400.
  int labelLeft;
  bool labelAbove = false;
};

// In Tab order.
constexpr FieldPlace kFieldPlaces[] = {
    {kShipperNumber, "Shipper Number:", 64, 57, 50, 6},
    {kContactAttention, "Attention Of:", 49, 69, 160, 4}, // the room the return address has
    {kContactTelephone, "Telephone:", 49, 81, 70, 6},
    {kContactCompany, "Company:", 49, 93, 160, 6},
    {kContactAddress, "Address:", 49, 105, 160, 6},
    {kContactCity, "City:", 22, 118, 84, 6},
    {kContactState, "State:", 134, 118, 14, 108},
    {kContactZip, "Zip:", 168, 119, 44, 150},
    {kReturnAttention, "Attention Of:", 51, 148, 160, 6},
    {kReturnTelephone, "Telephone:", 51, 160, 70, 6},
    {kReturnCompany, "Company:", 51, 172, 160, 6},
    {kReturnAddress, "Address:", 51, 184, 160, 6},
    {kReturnCity, "City:", 22, 197, 84, 6},
    {kReturnState, "State:", 132, 198, 14, 108},
    {kReturnZip, "Zip:", 168, 198, 44, 150},
    {kConsigneeAttention, "Attention Of:", 53, 233, 158, 5},
    {kConsigneeTelephone, "Telephone:", 53, 245, 80, 5},
    {kConsigneeCompany, "Company:", 53, 257, 158, 5},
    {kConsigneeAddress, "Address:", 53, 269, 158, 5},
    {kConsigneeCity, "City:", 22, 282, 84, 5},
    {kConsigneeState, "State:", 132, 282, 14, 108},
    {kConsigneeZip, "Zip:", 168, 282, 44, 150},
    {kPickupMonth, "P&ickup Date:", 57, 321, 14, 5},
    {kPickupDay, "-", 81, 321, 14, 73},
    {kPickupYear, "-", 106, 321, 14, 97},
    {kPickupRecord, "Pickup Record Number:", 260, 325, 60, 160},
    {kReference, "Reference Number:", 76, 334, 100, 5},
    {kInvoice, "Invoice Number:", 68, 346, 56, 5},
    {kPurchaseOrder, "Purchase Order Number:", 261, 345, 56, 160},
    {kShipmentValue, "Shipment Value:", 69, 358, 26, 5},
    {kPackagesShipped, "Total Packages Shipped:", 97, 371, 18, 5},
    {kPackagesReceived, "Total Packages Recvd:", 259, 370, 18, 160},
    {kWeight1, "Package Weights:", 72, 385, 16, 5},
    {kWeight2, "", 92, 385, 16, 0},
    {kWeight3, "", 112, 385, 16, 0},
    {kMerchandise, "Detailed Merchandise Description:", 10, 410, 235, 10, true},
    {kOtherInformation, "Other Information:", 11, 435, 235, 11, true},
};

// Shared by every edit field, the fax number included, so the table holds no heights.
constexpr int kEditHeight = 12;

bool IsWeight(int control) {
  return control == kWeight1 || control == kWeight2 || control == kWeight3;
}

// The field after control in Tab order; Send after the last.
int NextField(int control) {
  // The loop stops one row early because it returns the row after the match. The last field, and
  // the fax number, which has no row in the table, both fall through to Send.
  const int count = static_cast<int>(std::size(kFieldPlaces));
  for (int i = 0; i + 1 < count; ++i)
    if (kFieldPlaces[i].id == control)
      return kFieldPlaces[i + 1].id;
  return CTracerDlg::kSendButton;
}

// Lists every control of the form in dialog units. Fields come first, in kFieldPlaces order, then
// the lists, the buttons, and the fax and status controls. Frames and fixed texts have negative
// ids, so they cannot be mistaken for a field's control number.
std::vector<ControlSpec> FormControls() {
  using namespace platform::ui;
  std::vector<ControlSpec> c;
  c.push_back({-10, ControlKind::GroupBox,
               "Response Contact Information (To mail notification response)", 4, 36, 212, 96});
  c.push_back({-11, ControlKind::GroupBox, "Package Return Address (Return address on the package)",
               4, 135, 212, 78});
  c.push_back({-12, ControlKind::GroupBox, "Ship To - Consignee Information", 3, 218, 212, 79});
  c.push_back({-13, ControlKind::GroupBox, "Package Information", 3, 310, 321, 146});
  c.push_back({-14, ControlKind::GroupBox, "Service Type", 5, 4, 88, 28});
  c.push_back({-15, ControlKind::GroupBox, "Inquiry Type", 96, 4, 92, 28});
  c.push_back({-16, ControlKind::GroupBox, "Response Type", 192, 4, 108, 28});
  c.push_back({-17, ControlKind::GroupBox, "Commands", 234, 44, 60, 80});
  // Label ids count down from -100, which keeps them clear of the fixed ids -10 to -19.
  int label = -100;
  for (const FieldPlace &f : kFieldPlaces) {
    if (f.labelAbove)
      c.push_back({label--, ControlKind::Static, f.label, f.labelLeft, f.y - 10, f.cx, 9});
    else if (f.label[0] != '\0')
      c.push_back({label--, ControlKind::Static, f.label, f.labelLeft, f.y + 2,
                   f.x - 2 - f.labelLeft, 9, kRight});
    // The consignee's state refuses a third character; every other field is cut by the form.
    c.push_back({f.id, ControlKind::Edit, "", f.x, f.y, f.cx, kEditHeight, kUpperCase,
                 f.id == kConsigneeState ? 2 : 0});
  }
  c.push_back({CTracerDlg::kServiceList, ControlKind::ComboBox, "", 10, 15, 78, 60});
  c.push_back({CTracerDlg::kInquiryList, ControlKind::ComboBox, "", 101, 15, 82, 60});
  c.push_back({CTracerDlg::kResponseList, ControlKind::ComboBox, "", 197, 15, 98, 90});
  c.push_back(
      {CTracerDlg::kSendButton, ControlKind::PushButton, "S&end", 238, 57, 52, 14, kDefault});
  c.push_back({CTracerDlg::kCancelButton, ControlKind::PushButton, "Cancel", 238, 73, 52, 14});
  c.push_back({CTracerDlg::kClearButton, ControlKind::PushButton, "C&lear", 238, 89, 52, 14});
  c.push_back({CTracerDlg::kFaxButton, ControlKind::PushButton, "Fa&x POD", 238, 106, 52, 14});
  // The fax label and its field start hidden; FaxPod shows them and ClearRequest hides them again.
  c.push_back({CTracerDlg::kFaxLabel, ControlKind::Static, "Enter The Fax Response Number:", 219,
               127, 120, 9, kHidden});
  c.push_back({kFaxNumber, ControlKind::Edit, "", 241, 137, 60, kEditHeight, kUpperCase | kHidden});
  c.push_back({CTracerDlg::kPicture, ControlKind::PushButton, "", 246, 160, 41, 33,
               kDisabled | kNoTabStop});
  c.push_back({-18, ControlKind::BlackFrame, "", 219, 209, 109, 25});
  c.push_back({CTracerDlg::kStatusLine, ControlKind::Static, "", 221, 211, 105, 21, kNoPrefix});
  c.push_back({-19, ControlKind::Static, "(END OF TRACER ENTRY FORM)", 60, 471, 200, 9, kCenter});
  return c;
}

// The position of an item is the value stored in the request, so the order must match ServiceType.
constexpr const char *kServiceItems[] = {"Ground Service", "Air Service", "3 Day Vantis"};
// Same rule as for the services: the order must match InquiryKind, since OpenDetail compares the
// chosen index with kSecondRequest.
constexpr const char *kInquiryItems[] = {"Standard Request", "Second Request", "Urgent Request"};
// The order must match ResponseType, because OpenDetail switches on the index: item 3, "Package ID
// Numbers", has to be kPackageIdNumbers.
constexpr const char *kResponseItems[] = {
    "Standard Proof",          "Image Requested",  "Denial of Signature", "Package ID Numbers",
    "Image of Package ID #'s", "Call Tag Numbers", "Driver Release",      "Damage Inspection"};

// The response contact taken from the user's profile when the form first opens. IsBlankRequest
// does not count these fields as filled in.
constexpr std::pair<int, profile::ProfileField> kPrefill[] = {
    {kShipperNumber, profile::ProfileField::ShipperNumber},
    {kContactAttention, profile::ProfileField::Attention},
    {kContactTelephone, profile::ProfileField::Telephone},
    {kContactCompany, profile::ProfileField::Company},
    {kContactAddress, profile::ProfileField::Address},
    {kContactCity, profile::ProfileField::City},
    {kContactState, profile::ProfileField::State},
    {kContactZip, profile::ProfileField::Zip},
};

// Leaving the return address's attention with "SAME" copies the contact into it.
constexpr std::pair<int, int> kSameCopies[] = {
    {kContactAttention, kReturnAttention},
    {kContactTelephone, kReturnTelephone},
    {kContactCompany, kReturnCompany},
    {kContactAddress, kReturnAddress},
    {kContactCity, kReturnCity},
    {kContactState, kReturnState},
    {kContactZip, kReturnZip},
};

// Must stay in the order service, inquiry, response: ReadControls and WriteControls pair this
// array by position with the three values of the request.
constexpr int kLists[] = {CTracerDlg::kServiceList, CTracerDlg::kInquiryList,
                          CTracerDlg::kResponseList};

} // namespace

CTracerDlg::CTracerDlg(QWidget *parent) : QDialog(parent) {
  session_.FollowLinkStatus(hostlink::ui::PictureRefresh::AtOnce);
  Build();
}

CTracerDlg::~CTracerDlg() = default;

// Creates the widgets once. The controls have to exist before the loops below, which look them up
// by number to fill, filter and connect them, and WriteControls at the end needs both the controls
// and the cleared request.
void CTracerDlg::Build() {
  setObjectName(QStringLiteral("d%1").arg(kDialogId));
  setWindowTitle(QStringLiteral("Request For Information - On-line Tracer Entry"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
  const QFont font = platform::ui::DialogFont(QStringLiteral("MS Sans Serif"), 8);
  setFont(font);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  setPalette(palette);
  setAutoFillBackground(true);

  // The viewport clips the larger content widget. Scrolling moves the content to negative offsets
  // inside it, and the scroll bars are placed by LayOut beside the viewport.
  viewport_ = new QWidget(this);
  content_ = new QWidget(viewport_);
  content_->setPalette(palette);
  content_->setAutoFillBackground(true);
  const std::vector<ControlSpec> controls = FormControls();
  platform::ui::BuildControls(content_, controls, font);
  content_->resize(platform::ui::DialogUnitsToPixelsX(font, 347),
                   platform::ui::DialogUnitsToPixelsY(font, 486));

  vertical_ = new QScrollBar(Qt::Vertical, this);
  horizontal_ = new QScrollBar(Qt::Horizontal, this);
  for (QScrollBar *bar : {vertical_, horizontal_}) {
    bar->setSingleStep(kLine);
    bar->setTracking(false); // a dragged thumb moves the form only when released
    // A bar that took the focus would make the current field run its OnLeaving checks on every
    // scroll.
    bar->setFocusPolicy(Qt::NoFocus);
  }
  vertical_->setRange(0, kVerticalRange);
  // A maximum of 0 means that the horizontal bar is not wanted; LayOut shows the bar only for a
  // larger one.
  horizontal_->setRange(0, 0);
  connect(vertical_, &QScrollBar::actionTriggered, this, &CTracerDlg::OnVerticalAction);
  connect(horizontal_, &QScrollBar::actionTriggered, this, &CTracerDlg::OnHorizontalAction);
  connect(vertical_, &QScrollBar::valueChanged, this, &CTracerDlg::ApplyVertical);
  connect(horizontal_, &QScrollBar::valueChanged, this, &CTracerDlg::ApplyHorizontal);

  const std::pair<int, std::span<const char *const>> items[] = {{kServiceList, kServiceItems},
                                                                {kInquiryList, kInquiryItems},
                                                                {kResponseList, kResponseItems}};
  for (const auto &[list, texts] : items) {
    auto *combo = platform::ui::ControlAs<QComboBox>(this, list);
    if (combo == nullptr)
      continue;
    for (const char *text : texts)
      combo->addItem(QString::fromLatin1(text));
    // The filter lets Page Up and Page Down scroll the form from a list, where the combo box would
    // otherwise change its selection.
    combo->installEventFilter(this);
    const int id = list;
    // Qt emits activated for a user's choice only, also when the same item is chosen again. So
    // WriteControls can set an index without opening a detail dialog, and the user can reopen one
    // by picking the item once more.
    connect(combo, &QComboBox::activated, this, [this, id](int index) { OnListChosen(id, index); });
  }
  for (const FieldDef &def : RuleFields())
    if (def.control != 0)
      ConnectField(def.control);

  // ClearRequest returns a bool and does not fit this member pointer type, so its entry is null
  // and the loop connects it through a lambda.
  const std::pair<int, void (CTracerDlg::*)()> commands[] = {
      {kSendButton, &CTracerDlg::Send},
      {kCancelButton, &CTracerDlg::CancelCommand},
      {kClearButton, nullptr},
      {kFaxButton, &CTracerDlg::FaxPod}};
  for (const auto &[id, command] : commands) {
    auto *button = platform::ui::ControlAs<QPushButton>(this, id);
    if (button == nullptr)
      continue;
    button->installEventFilter(this);
    if (command != nullptr)
      connect(button, &QPushButton::clicked, this, command);
    else
      connect(button, &QPushButton::clicked, this, [this] { ClearRequest(); });
  }

  session_.AttachPicture(content_);

  setMinimumSize(kMinimumWidth, kMinimumHeight);
  // Opens at the full width of the form but at 233 of its 486 units of height, unless the minimum
  // is larger; the rest is reached by scrolling.
  resize(std::max(kMinimumWidth, platform::ui::DialogUnitsToPixelsX(font, 347)),
         std::max(kMinimumHeight, platform::ui::DialogUnitsToPixelsY(font, 233)));
  ui::InstallHelp(this, kDialogId);

  // Construction: the user's profile, empty fields and stores, the first item of each list.
  profile_.Load();
  // The profile is only loaded here. Its contact fields enter the request in the first showEvent.
  request_.Clear();
  WriteControls();
}

void CTracerDlg::ConnectField(int control) {
  auto *edit = platform::ui::ControlAs<QLineEdit>(this, control);
  if (edit == nullptr)
    return;
  edit->installEventFilter(this);
  // textEdited reports the user's edits and not setText, so neither WriteControls nor the cutting
  // in OnTextEdited calls the handler again.
  connect(edit, &QLineEdit::textEdited, this, [this, control] { OnTextEdited(control); });
}

void CTracerDlg::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // A show event can come more than once, for instance when a minimized window is restored.
  // Without this guard it would put the profile's contact over what the user has typed and reset
  // the lists.
  if (opened_)
    return;
  opened_ = true;
  ShowModemState();
  vertical_->setRange(0, kVerticalRange);
  horizontal_->setRange(0, 0);
  vertical_->setValue(0);
  horizontal_->setValue(0);
  request_.service = kGroundService;
  request_.inquiry = kStandardRequest;
  request_.response = kStandardProof;
  // The only place where the profile's contact is copied into the request; after ClearRequest
  // these fields stay empty.
  for (const auto &[control, field] : kPrefill)
    request_.SetField(control, profile_.Text(field));
  WriteControls();
  LayOut();
  ui::Focus(this, kShipperNumber);
}

void CTracerDlg::ShowModemState() {
  session_.ShowLinkOnline();
}

void CTracerDlg::ShowStatus(const QString &text) {
  session_.ShowStatus(text, hostlink::ui::PictureRefresh::AtOnce);
}

// ---- keeping controls and request in step ---------------------------------------------

void CTracerDlg::ReadControls() {
  // Covers the fields of the rule table only. What the detail dialogs stored in the request is
  // left as it is.
  for (const FieldDef &def : RuleFields())
    if (def.control != 0)
      request_.SetField(def.control, platform::ui::ControlText(this, def.control));
  qint16 *indexes[] = {&request_.service, &request_.inquiry, &request_.response};
  // A combo box without a selection reports -1; it is read as 0, the first item.
  for (int i = 0; i < 3; ++i)
    if (auto *combo = platform::ui::ControlAs<QComboBox>(this, kLists[i]))
      *indexes[i] = static_cast<qint16>(std::max(0, combo->currentIndex()));
}

void CTracerDlg::WriteControls() {
  for (const FieldDef &def : RuleFields()) {
    if (def.control == 0)
      continue;
    const QString text = request_.Field(def.control);
    // Unchanged fields are skipped because QLineEdit::setText moves the cursor to the end and
    // drops the undo history.
    if (platform::ui::ControlText(this, def.control) != text)
      platform::ui::SetControlText(this, def.control, text);
  }
  const qint16 indexes[] = {request_.service, request_.inquiry, request_.response};
  for (int i = 0; i < 3; ++i) {
    auto *combo = platform::ui::ControlAs<QComboBox>(this, kLists[i]);
    if (combo != nullptr && combo->currentIndex() != indexes[i])
      combo->setCurrentIndex(indexes[i]);
  }
}

// ---- typing and leaving ----------------------------------------------------------------

void CTracerDlg::OnTextEdited(int control) {
  // Runs after each edit by the user. It cuts the text to the field's limit and, when the text is
  // then exactly full, moves the focus on; a shorter text leaves the focus where it is.
  auto *edit = platform::ui::ControlAs<QLineEdit>(this, control);
  const FieldDef *def = FindField(control);
  if (edit == nullptr || def == nullptr)
    return;
  QString text = edit->text();
  // Changes the local copy together with the control, so that the length tests further down see
  // the cut text.
  const auto cutTo = [&](int length) {
    text.truncate(length);
    edit->setText(text);
  };

  if (control == kFaxNumber) {
    // Only letters, digits and blanks count; typed or pasted, the text ends after the last
    // of them that fits.
    if (FilterToClass(text, kNumbersOrLetters).size() > def->max) {
      // Walks the text until enough characters have counted; punctuation is passed over but kept.
      // With a limit of 4, "12-345" would end as "12-34": the hyphen adds nothing and the fourth
      // counted character is the 4.
      qsizetype end = 0;
      for (int counted = 0; end < text.size() && counted < def->max; ++end)
        counted += FilterToClass(text.mid(end, 1), kNumbersOrLetters).size();
      cutTo(static_cast<int>(end));
    }
    // A full fax number does not move the focus, unlike the other fields.
    return;
  }
  if (IsWeight(control)) {
    if (text.size() > def->max) {
      // A first weight that is too long is emptied and waits for new input; the other two keep
      // their leading characters.
      if (control == kWeight1)
        cutTo(0);
      else
        cutTo(def->max);
    }
    // The limit is tested here only when the field is full. A shorter weight is left for the rule
    // check that Send makes.
    if (text.size() != def->max)
      return;
    // The limit itself is allowed: 150 moves on to the next field, 151 shows the message and keeps
    // the focus here.
    if (WholeNumber(text) > kMaxWeightPounds) {
      platform::ShowMessage(QStringLiteral("WEIGHT CANNOT EXCEED 150 POUNDS!"),
                            QStringLiteral("ERROR"), platform::Buttons::Ok, platform::Icon::None,
                            this);
      ui::Focus(this, control);
      return;
    }
    MoveFocusAfter(control);
    return;
  }
  if (text.size() > def->max)
    cutTo(def->max);
  // A pasted text that was just cut also counts as full, so it moves the focus on like a typed
  // one.
  if (text.size() != def->max)
    return;
  if (control == kOtherInformation)
    ui::Focus(this, kSendButton);
  else
    MoveFocusAfter(control);
}

void CTracerDlg::MoveFocusAfter(int control) {
  ui::Focus(this, NextField(control));
}

void CTracerDlg::FocusLater(int control) {
  // Setting the focus at once would happen inside the focus change that is still under way. A
  // timer of 0 lets that change finish first.
  QTimer::singleShot(0, this, [this, control] { ui::Focus(this, control); });
}

void CTracerDlg::OnLeaving(int control) {
  // Disabling the fields for a Send moves the focus through them; that is no leaving.
  if (session_.Busy() || sending_)
    return;
  if (control == kPickupYear) {
    ReadControls();
    // An empty month means that no date is given, so any leftover day or year is cleared and no
    // check is made.
    if (request_.Field(kPickupMonth).isEmpty()) {
      for (int part : {kPickupMonth, kPickupDay, kPickupYear})
        request_.Field(part).clear();
      WriteControls();
      return;
    }
    if (!CheckPickupDate())
      FocusLater(kPickupMonth);
    return;
  }
  if (control == kReturnAttention &&
      platform::ui::ControlText(this, kReturnAttention) == QLatin1String("SAME")) {
    // The contact is read from the controls first, so the copy takes what they show now. The first
    // pair also replaces the word "SAME" itself.
    ReadControls();
    for (const auto &[from, to] : kSameCopies)
      request_.SetField(to, request_.Field(from));
    WriteControls();
    update();
    return;
  }
  if (control == kOtherInformation) {
    // Wherever the focus was going, it ends on Send with the form at its bottom.
    toSendPending_ = true;
    QTimer::singleShot(0, this, [this] {
      vertical_->triggerAction(QAbstractSlider::SliderToMaximum);
      ui::Focus(this, kSendButton);
      // Until this is cleared, eventFilter does not scroll to the field that the focus passes
      // through on its way to Send.
      toSendPending_ = false;
    });
  }
}

bool CTracerDlg::eventFilter(QObject *watched, QEvent *event) {
  auto *widget = qobject_cast<QWidget *>(watched);
  // Control numbers are read from the object name: "c1330" gives 1330. Other names give 0, which
  // the focus cases below ignore.
  const int control = widget != nullptr && widget->objectName().startsWith(u'c')
                          ? widget->objectName().mid(1).toInt()
                          : 0;
  switch (event->type()) {
  case QEvent::KeyPress: {
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Swallowed here, so the key scrolls the form and does nothing in the control that has the
    // focus.
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
      vertical_->triggerAction(key == Qt::Key_PageUp ? QAbstractSlider::SliderPageStepSub
                                                     : QAbstractSlider::SliderPageStepAdd);
      return true;
    }
    break;
  }
  case QEvent::FocusIn:
    // Buttons do not scroll the form when they get the focus; Send calls ScrollIntoView itself.
    if (control != 0 && qobject_cast<QPushButton *>(widget) == nullptr && !toSendPending_ &&
        !sending_)
      ScrollIntoView(control);
    break;
  case QEvent::FocusOut: {
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    // Switching to another window, which includes our own message boxes, or opening a popup such
    // as a list is not leaving the field. Otherwise the pickup date would be checked again on each
    // of them.
    if (control != 0 && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      OnLeaving(control);
    break;
  }
  default:
    break;
  }
  return QDialog::eventFilter(watched, event);
}

// Handles Enter before QDialog would look for a default button. During an exchange Enter reaches
// CancelCommand, which cancels the exchange. Escape goes to the base class and from there to
// reject.
void CTracerDlg::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // Enter acts as Send while Send is the default button, and as Cancel after a Send.
    if (sendIsDefault_ && !session_.Busy())
      Send();
    else
      CancelCommand();
    return;
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
    vertical_->triggerAction(event->key() == Qt::Key_PageUp ? QAbstractSlider::SliderPageStepSub
                                                            : QAbstractSlider::SliderPageStepAdd);
    return;
  default:
    QDialog::keyPressEvent(event);
  }
}

// Escape and the window's close button arrive here. During an exchange they only cancel it and the
// form stays open. CancelCommand bypasses this override by calling QDialog::reject directly.
void CTracerDlg::reject() {
  if (session_.CancelIfBusy())
    return;
  QDialog::reject();
}

// ---- scrolling -----------------------------------------------------------------------

void CTracerDlg::OnVerticalAction(int action) {
  // Qt emits actionTriggered after it has moved the slider but before the value follows. So
  // value() is still the position before the action, and the position set below replaces Qt's own
  // step.
  const int v = vertical_->value();
  const int page = viewport_->height();
  int next = vertical_->sliderPosition();
  switch (action) {
  case QAbstractSlider::SliderSingleStepSub:
    next = std::max(0, v - kLine);
    break;
  case QAbstractSlider::SliderSingleStepAdd:
    next = std::min(kVerticalRange, v + kLine);
    break;
  case QAbstractSlider::SliderPageStepSub:
    next = std::max(0, v - page);
    break;
  case QAbstractSlider::SliderPageStepAdd:
    // A page that would pass the end is not made at all. With a range of 500 and a page of 300,
    // the first Page Down goes from 0 to 300 and the next stays at 300, as 600 is too far. Paging
    // up stops at 0 instead.
    next = v + page <= kVerticalRange ? v + page : v;
    break;
  case QAbstractSlider::SliderToMinimum:
    next = 0;
    break;
  case QAbstractSlider::SliderToMaximum:
    next = kVerticalRange;
    break;
  default:
    return; // a dragged thumb counts when released
  }
  // Qt takes this position as the new value when the handler returns, and valueChanged then moves
  // the content through ApplyVertical.
  vertical_->setSliderPosition(next);
}

void CTracerDlg::OnHorizontalAction(int action) {
  const int h = horizontal_->value();
  int next = horizontal_->sliderPosition();
  switch (action) {
  case QAbstractSlider::SliderSingleStepSub:
    next = std::max(0, h - kLine);
    break;
  case QAbstractSlider::SliderSingleStepAdd:
    next = std::min(kHorizontalRange, h + kLine);
    break;
  // Paging sideways goes to fixed places, whatever the current position: left to the very start,
  // right to kHorizontalPage.
  case QAbstractSlider::SliderPageStepSub:
  case QAbstractSlider::SliderToMinimum:
    next = 0;
    break;
  case QAbstractSlider::SliderPageStepAdd:
    next = kHorizontalPage;
    break;
  case QAbstractSlider::SliderToMaximum:
    next = kHorizontalRange;
    break;
  default:
    return;
  }
  horizontal_->setSliderPosition(next);
}

void CTracerDlg::ApplyVertical(int) {
  content_->move(-horizontal_->value(), -vertical_->value());
}

void CTracerDlg::ApplyHorizontal(int position) {
  content_->move(-horizontal_->value(), -vertical_->value());
  // At the left end the horizontal bar goes away.
  if (position == 0 && horizontal_->maximum() != 0) {
    // valueChanged comes only on a change, so this runs when the user scrolls back to the left.
    // LayOut then gives the bar's room to the viewport, and resizeEvent restores the range if the
    // window is still too narrow at the next resize.
    horizontal_->setRange(0, 0);
    LayOut();
  }
}

void CTracerDlg::ScrollIntoView(int control) {
  QWidget *widget = platform::ui::Control(this, control);
  if (widget == nullptr || !content_->isAncestorOf(widget))
    return;
  // Computed anew at each use, because every scroll step moves the content and with it the
  // control.
  const auto rect = [&] { return QRect(widget->mapTo(viewport_, QPoint(0, 0)), widget->size()); };
  const QRect client = viewport_->rect();
  // Scrolls by single steps until the control is at least one step below the top edge.
  // triggerAction updates the value before it returns, so the loop ends at the latest when the
  // value is 0; the loop below ends at kVerticalRange in the same way.
  while (rect().top() < client.top() + kLine && vertical_->value() > 0)
    vertical_->triggerAction(QAbstractSlider::SliderSingleStepSub);
  while (rect().bottom() > client.bottom() && vertical_->value() < kVerticalRange)
    vertical_->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void CTracerDlg::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  const int clientWidth = width() - vertical_->sizeHint().width();
  // When the window is wide enough again, the bar goes away only if the form stands at its left
  // end. Otherwise it stays, so the user can scroll back, and ApplyHorizontal removes it then.
  if (clientWidth < kHorizontalRange)
    horizontal_->setRange(0, kHorizontalRange);
  else if (horizontal_->value() == 0)
    horizontal_->setRange(0, 0);
  LayOut();
}

void CTracerDlg::LayOut() {
  const int barWidth = vertical_->sizeHint().width();
  // The range is the one record of whether the bar is shown; callers change the range first and
  // then call LayOut.
  const bool horizontalShown = horizontal_->maximum() > 0;
  const int barHeight = horizontalShown ? horizontal_->sizeHint().height() : 0;
  viewport_->setGeometry(0, 0, width() - barWidth, height() - barHeight);
  vertical_->setGeometry(width() - barWidth, 0, barWidth, height() - barHeight);
  horizontal_->setVisible(horizontalShown);
  if (horizontalShown)
    horizontal_->setGeometry(0, height() - barHeight, width() - barWidth, barHeight);
  // A page is what the viewport shows, so it is set again with each layout; the minimum of 1
  // covers a viewport without height.
  vertical_->setPageStep(std::max(1, viewport_->height()));
  horizontal_->setPageStep(kHorizontalPage);
  content_->move(-horizontal_->value(), -vertical_->value());
}

// ---- commands --------------------------------------------------------------------------

bool CTracerDlg::CheckAllFields(bool withMessages) {
  ReadControls();
  const std::optional<RuleFailure> failure = FirstRuleFailure(request_);
  if (!failure)
    return true;
  if (failure->weight)
    platform::ShowMessage(failure->message, QStringLiteral("ERROR"), platform::Buttons::Ok,
                          platform::Icon::None, this);
  else if (withMessages)
    platform::ShowMessage(failure->message, QString::fromLatin1(platform::kDefaultCaption),
                          platform::Buttons::Ok, platform::Icon::None, this);
  // The focus goes to the failing field even when its message was held back.
  ui::Focus(this, failure->control);
  return false;
}

bool CTracerDlg::CheckPickupDate() {
  return ui::CheckDateBoxes(this, kPickupMonth, kPickupDay, kPickupYear, PickupAgeLimit(request_));
}

// Returns true when a text is too long and the sending must stop. It measures texts that
// BuildTracerTexts derives, so it has to run after that call.
bool CTracerDlg::RefuseOverflow() {
  const std::optional<SlotOverflow> overflow = FindSlotOverflow(request_);
  if (!overflow)
    return false;
  if (overflow->slot == SlotOverflow::OtherInformation) {
    platform::ShowMessage(
        QStringLiteral("ERROR OTHER INFORMATION, WITH THE FAX NUMBER, PACKAGES RECEIVED AND "
                       "CONSIGNEE TELEPHONE, IS %1 CHARACTERS TOO LONG")
            .arg(overflow->excess),
        QString::fromLatin1(platform::kDefaultCaption), platform::Buttons::Ok, platform::Icon::None,
        this);
    ui::Focus(this, kOtherInformation);
    return true;
  }
  platform::ShowMessage(QStringLiteral("ERROR THE RESPONSE TYPE DETAILS ARE %1 CHARACTERS TOO LONG")
                            .arg(overflow->excess),
                        QString::fromLatin1(platform::kDefaultCaption), platform::Buttons::Ok,
                        platform::Icon::None, this);
  // Reopens the detail dialog of the current response type, if it has one, so that its texts can
  // be shortened. Cancelling that dialog sets the response back to Standard Proof.
  OnListChosen(kResponseList, request_.response);
  return true;
}

void CTracerDlg::EnableForSend(bool enabled) {
  for (const FieldDef &def : RuleFields())
    if (def.control != 0)
      platform::ui::EnableControl(this, def.control, enabled);
  // Cancel is left out, because it has to stay usable while the exchange runs.
  for (int id : {static_cast<int>(kServiceList), static_cast<int>(kInquiryList),
                 static_cast<int>(kResponseList), static_cast<int>(kSendButton),
                 static_cast<int>(kClearButton), static_cast<int>(kFaxButton)})
    platform::ui::EnableControl(this, id, enabled);
}

void CTracerDlg::Send() {
  if (session_.Busy() || detailOpen_)
    return;
  ReadControls();
  ScrollIntoView(kSendButton);
  // Tested before the rules, so that an untouched form gets this message and not one about its
  // first required field.
  if (IsBlankRequest(request_)) {
    platform::ShowMessage(QStringLiteral("Cannot Send A Blank Request"), QStringLiteral("ERROR"),
                          platform::Buttons::Ok, platform::Icon::None, this);
    ui::Focus(this, kShipperNumber);
    return;
  }
  if (!CheckAllFields(true))
    return;
  if (!CheckPickupDate()) {
    ui::Focus(this, kPickupMonth);
    return;
  }
  ReduceFieldsToClasses(request_);
  // Shows the user the reduced texts that are sent, also when the overflow test below stops the
  // sending.
  WriteControls();
  // Comes after the reduction because the derived texts are built from the fields as they then
  // stand.
  BuildTracerTexts(request_, platform::CurrentTimeOfDay());
  if (RefuseOverflow())
    return;

  auto *send = platform::ui::ControlAs<QPushButton>(this, kSendButton);
  auto *cancel = platform::ui::ControlAs<QPushButton>(this, kCancelButton);
  // Set before the first control is disabled and cleared after the last is enabled again, so the
  // focus changes in between neither check fields nor scroll the form.
  sending_ = true;
  EnableForSend(false);
  if (send != nullptr)
    send->setDefault(false);
  if (cancel != nullptr) {
    // While the exchange runs, Enter and the space bar both act on Cancel.
    cancel->setDefault(true);
    cancel->setFocus();
  }
  sendIsDefault_ = false;
  SubmitTracer();
  // From now on the form has no default button: Enter acts as Cancel.
  if (cancel != nullptr)
    cancel->setDefault(false);
  EnableForSend(true);
  sending_ = false;
  repaint();
  // Done after sending_ is cleared, since a focus change during the sending would not scroll the
  // form.
  ui::Focus(this, kShipperNumber);
  ScrollIntoView(kShipperNumber); // also when the window is not the active one
}

// Returns true only when the host accepted the tracer. In the other cases the request keeps its
// contents and can be corrected and sent again.
bool CTracerDlg::SubmitTracer() {
  const QByteArray record = BuildTracerRecord(request_);
  // Written before the exchange, so the copy is there to look at even when the link fails.
  WriteDebugCopy(record);
  session_.SetBusy(true);
  const TracerExchange exchange = ExchangeTracer(link_, record, this, request_.busy);
  session_.SetBusy(false);
  // ExchangeTracer has already shown the link's message, so nothing more is said here.
  if (!exchange.completed)
    return false;
  const TracerAnswer answer = InterpretTracerAnswer(exchange.answer);
  if (exchange.replyLength == 0 || answer.kind == TracerAnswer::Invalid) {
    platform::ShowMessage(QStringLiteral("Invalid Response, Retry Request"));
    return false;
  }
  // Each answer is read afresh: a list left by an earlier run means nothing now.
  RemoveErrorCopy();
  if (answer.kind == TracerAnswer::Accepted) {
    platform::ShowMessage(QStringLiteral("TRACER ACCEPTED"));
    // This asks the user first. Refusing keeps the fields filled, which does not change the
    // result: the tracer is still accepted.
    ClearRequest();
    ShowModemState();
    return true;
  }
  // RFI.ERR exists only while the message below is open. The file is removed as soon as the user
  // closes the message.
  WriteErrorCopy(answer.messages);
  QString text;
  for (const QString &line : answer.messages)
    text += line + u'\n';
  platform::ShowMessage(text, QStringLiteral("TRACER ERROR MESSAGE(S)"), platform::Buttons::Ok,
                        platform::Icon::None, this);
  RemoveErrorCopy();
  ShowModemState();
  return false;
}

// Depending on the state, this cancels a running exchange and leaves the form open, does nothing
// under an open detail dialog, closes a blank form at once, or asks before closing a filled one.
void CTracerDlg::CancelCommand() {
  if (session_.CancelIfBusy())
    return;
  if (detailOpen_)
    return;
  ReadControls();
  if (IsBlankRequest(request_)) {
    QDialog::reject();
    return;
  }
  // A filled-in request is never dropped without asking; a failing field takes the focus.
  CheckAllFields(false);
  if (platform::ShowMessage(QStringLiteral("Request Will Be Erased"), QStringLiteral("WARNING"),
                            platform::Buttons::OkCancel, platform::Icon::None,
                            this) == platform::Answer::Ok)
    QDialog::reject();
}

// Returns false, with nothing changed, when the user declines.
bool CTracerDlg::ClearRequest() {
  if (platform::ShowMessage(QStringLiteral("This Request Will Now Be Erased,\n Select OK to Erase"),
                            QStringLiteral("MESSAGE"), platform::Buttons::OkCancel,
                            platform::Icon::Warning, this) != platform::Answer::Ok)
    return false;
  // Empties the stores of the detail dialogs and resets the lists along with the fields;
  // WriteControls then brings the controls in line.
  request_.Clear();
  WriteControls();
  platform::ui::ShowControl(this, kFaxLabel, false);
  platform::ui::ShowControl(this, kFaxNumber, false);
  update();
  ui::Focus(this, kShipperNumber);
  ScrollIntoView(kShipperNumber);
  return true;
}

void CTracerDlg::FaxPod() {
  platform::ui::ShowControl(this, kFaxLabel, true);
  platform::ui::ShowControl(this, kFaxNumber, true);
  ui::Focus(this, kFaxNumber);
}

// ---- list choices --------------------------------------------------------------------

void CTracerDlg::OnListChosen(int list, int index) {
  if (session_.Busy() || detailOpen_)
    return;
  // The detail dialogs work on the request, and WriteControls below writes it back over the
  // controls. Without this read, text typed since the last one would be lost.
  ReadControls();
  const int result = OpenDetail(list, index);
  // A cancelled detail sets the list back to its first item; the service keeps its choice.
  if (result == 0 && list == kInquiryList)
    request_.inquiry = kStandardRequest;
  else if (result == 0 && list == kResponseList)
    request_.response = kStandardProof;
  WriteControls();
}

// Returns 1 when the detail dialog was accepted, 0 when it was cancelled, and -1 when the choice
// has no dialog. The caller resets a list only on 0, so a choice without details stands.
int CTracerDlg::OpenDetail(int list, int index) {
  // exec() runs its own event loop, so the form's handlers can still be called. This flag makes
  // Send, CancelCommand and OnListChosen return at once until the dialog is closed.
  detailOpen_ = true;
  int result = -1;
  if (list == kServiceList) {
    const int buttons[] = {kSendButton, kCancelButton, kClearButton, kFaxButton};
    for (int id : buttons)
      platform::ui::EnableControl(this, id, false);
    CServiceTypeDlg dialog(this, request_);
    result = dialog.exec() == QDialog::Accepted ? 1 : 0;
    for (int id : buttons)
      platform::ui::EnableControl(this, id, true);
  } else if (list == kInquiryList && index == kSecondRequest) {
    CSecondRequestDlg dialog(this, request_);
    result = dialog.exec() == QDialog::Accepted ? 1 : 0;
  } else if (list == kResponseList) {
    std::unique_ptr<QDialog> dialog;
    switch (index) {
    case kDenialOfSignature:
      dialog = std::make_unique<CDenialOfSignatureDlg>(this, request_);
      break;
    case kPackageIdNumbers:
    case kImageOfPackageIds:
    case kCallTagNumbers:
      // One dialog serves all three choices; the index passed to it tells which one was made.
      dialog = std::make_unique<CPackageIdDlg>(this, request_, static_cast<qint16>(index));
      break;
    case kDriverRelease:
      dialog = std::make_unique<CDriverReleaseDlg>(this, request_);
      break;
    case kDamageInspection:
      dialog = std::make_unique<CDamageInspectionDlg>(this, request_);
      break;
    // Standard Proof and Image Requested need no details: the pointer stays null and the result
    // stays -1.
    default:
      break;
    }
    if (dialog)
      result = dialog->exec() == QDialog::Accepted ? 1 : 0;
  }
  detailOpen_ = false;
  return result;
}
