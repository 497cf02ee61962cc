/*
 * Builds the main dialog from a control table, fills in an existing installation while the user
 * types, and carries out the installation when OK is pressed. The edit handlers move the focus
 * from box to box; accept() takes one snapshot of the boxes and passes it through the session's
 * steps in order. The session keeps the profile record and the installation directory between
 * those steps, so a later step relies on the earlier ones having run.
 */
#include "installer/ui/CInstallDlg.h"

#include "installer/InstallTexts.h"
#include "installer/ui/CCopyDlg.h"
#include "installer/ui/CInstallShipperDlg.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"

#include <QComboBox>
#include <QLineEdit>

namespace installer::ui {

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using platform::ui::kUpperCase;

// The user ID and shipper boxes carry their length limits here; the drive box carries none, and
// OnDriveEdited cuts it to one letter.
constexpr ControlSpec kControls[] = {
    {-1, ControlKind::Static, "User ID:", 8, 10, 110, 10},
    {kCtlUserId, ControlKind::Edit, "", 122, 8, 56, 12, kUpperCase, kUserIdLength},
    {-1, ControlKind::Static, "Shipper Number:", 8, 26, 110, 10},
    {kCtlShipper, ControlKind::Edit, "", 122, 24, 64, 12, kUpperCase, kShipperLimit},
    {-1, ControlKind::Static, "Destination Drive:", 8, 42, 110, 10},
    {kCtlDrive, ControlKind::Edit, kDefaultDrive, 122, 40, 16, 12, kUpperCase},
    {-1, ControlKind::Static, "Destination Directory:", 8, 58, 110, 10},
    {kCtlDirectory, ControlKind::Edit, kDefaultDirectory, 122, 56, 120, 12, kUpperCase},
    {-1, ControlKind::Static, "Port Number:", 8, 74, 110, 10},
    {kCtlPort, ControlKind::ComboBox, "", 122, 72, 56, 60},
    {-1, ControlKind::Static, "Modem Speed:", 8, 90, 110, 10},
    {kCtlSpeed, ControlKind::ComboBox, "", 122, 88, 56, 60},
    {-1, ControlKind::Static, "Dialing Prefix (if necessary) :", 8, 106, 110, 10},
    {kCtlPrefix, ControlKind::Edit, "", 122, 104, 64, 12, kUpperCase},
    {1, ControlKind::PushButton, "OK", 60, 126, 50, 14, platform::ui::kDefault},
    {2, ControlKind::PushButton, "Cancel", 140, 126, 50, 14},
};

constexpr platform::ui::DialogSpec kDialog{
    kInstallDialogId, "Velantra Installation - Enter The Following Information", 250, 148,
    kControls};

QComboBox *Combo(const QWidget *dialog, int id) {
  return platform::ui::ControlAs<QComboBox>(dialog, id);
}

QLineEdit *Edit(const QWidget *dialog, int id) {
  return platform::ui::ControlAs<QLineEdit>(dialog, id);
}

} // namespace

CInstallDlg::CInstallDlg(const QString &mediumDirectory, QWidget *backdrop)
    : QDialog(backdrop), session_(mediumDirectory), backdrop_(backdrop) {
  platform::ui::BuildDialog(this, kDialog);
  if (QComboBox *port = Combo(this, kCtlPort)) {
    // Items go in by index, because TakeEntries passes on the bare index: COM 1 is 0 and COM 4 is
    // 3.
    for (int i = 1; i <= kPortCount; ++i)
      port->addItem(QStringLiteral("COM %1").arg(i));
    port->setCurrentIndex(0);
  }
  if (QComboBox *speed = Combo(this, kCtlSpeed)) {
    for (const char *text : kSpeeds)
      speed->addItem(QString::fromLatin1(text));
    speed->setCurrentIndex(kDefaultSpeedIndex);
  }
  // Typing moves on by itself; text the program sets does not.
  if (QLineEdit *edit = Edit(this, kCtlUserId))
    connect(edit, &QLineEdit::textEdited, this, &CInstallDlg::OnUserIdEdited);
  if (QLineEdit *edit = Edit(this, kCtlShipper))
    connect(edit, &QLineEdit::textEdited, this, &CInstallDlg::OnShipperEdited);
  if (QLineEdit *edit = Edit(this, kCtlDrive))
    connect(edit, &QLineEdit::textEdited, this, &CInstallDlg::OnDriveEdited);
  platform::ui::FocusControl(this, kCtlUserId);
}

Entries CInstallDlg::TakeEntries() const {
  Entries entries;
  entries.userId = platform::ui::ControlText(this, kCtlUserId);
  entries.shipperNumber = platform::ui::ControlText(this, kCtlShipper);
  entries.drive = platform::ui::ControlText(this, kCtlDrive);
  entries.directory = platform::ui::ControlText(this, kCtlDirectory);
  entries.prefix = platform::ui::ControlText(this, kCtlPrefix);
  // A combo box without a selection reports -1, which becomes 0, the first item.
  if (QComboBox *port = Combo(this, kCtlPort))
    entries.portIndex = std::max(0, port->currentIndex());
  if (QComboBox *speed = Combo(this, kCtlSpeed))
    entries.speedIndex = std::max(0, speed->currentIndex());
  return entries;
}

// Looks up only at exactly 7 characters, with the drive and directory as they stand at that
// moment. When an installation is found, a port or speed it does not give leaves that box as it
// was, while the shipper number and prefix are overwritten even with empty text. The focus moves
// on whether or not one was found.
void CInstallDlg::OnUserIdEdited(const QString &text) {
  if (text.size() != kUserIdLength)
    return;
  platform::WaitCursor wait;
  const ExistingInstallation existing =
      session_.ReadExisting(platform::ui::ControlText(this, kCtlDrive),
                            platform::ui::ControlText(this, kCtlDirectory), text);
  if (existing.found) {
    platform::ui::SetControlText(this, kCtlShipper, existing.shipperNumber);
    if (existing.portIndex)
      Combo(this, kCtlPort)->setCurrentIndex(*existing.portIndex);
    if (existing.speedIndex)
      Combo(this, kCtlSpeed)->setCurrentIndex(*existing.speedIndex);
    platform::ui::SetControlText(this, kCtlPrefix, existing.prefix);
  }
  platform::ui::FocusControl(this, kCtlShipper);
}

void CInstallDlg::OnShipperEdited(const QString &text) {
  if (text.size() == kShipperLimit)
    platform::ui::FocusControl(this, kCtlDrive);
}

// Typing D after C gives CD, which is cut back to C. Clearing the box keeps the focus there, so a
// new letter can be typed.
void CInstallDlg::OnDriveEdited(const QString &text) {
  if (text.size() > 1)
    platform::ui::SetControlText(this, kCtlDrive, text.left(1));
  if (!text.isEmpty())
    platform::ui::FocusControl(this, kCtlDirectory);
}

// Ends the dialog as rejected, so a failed step cannot be retried from the same window. Both texts
// go through a single arg call, so a %1 or %2 within the file's path is not taken for a
// placeholder.
void CInstallDlg::Fail(const QString &file) {
  platform::ShowMessage(QStringLiteral("%1\r\n%2").arg(QString::fromLatin1(kFailedText), file),
                        QString::fromLatin1(kCaption), platform::Buttons::Ok, platform::Icon::Error,
                        this);
  done(QDialog::Rejected);
}

// A refusal, or a directory that cannot be made, leaves the dialog open for correction; a failure
// after that goes through Fail. Nothing here undoes the steps already done.
void CInstallDlg::accept() {
  const Entries entries = TakeEntries();
  const QString caption = QString::fromLatin1(kCaption);
  if (const auto refusal = session_.Check(entries)) {
    platform::ShowMessage(refusal->text, refusal->caption, platform::Buttons::Ok,
                          platform::Icon::None, this);
    if (refusal->focus != 0)
      platform::ui::FocusControl(this, refusal->focus);
    return;
  }
  if (!session_.MakeDirectories(entries)) {
    platform::ShowMessage(QString::fromLatin1(kCannotCreateText), caption, platform::Buttons::Ok,
                          platform::Icon::None, this);
    return;
  }
  if (const auto failed = session_.SaveUserFiles(entries))
    return Fail(*failed);
  const auto copyOne = [this](const QString &name, const QString &source,
                              const QString &destination) {
    // A new dialog for each file starts with empty progress text.
    CCopyDlg copy(this);
    return copy.Copy(name, source, destination);
  };
  if (const auto failed = session_.CopyFiles(copyOne))
    return Fail(*failed);
  if (const auto failed = session_.CreateMenuEntry())
    return Fail(*failed);

  hide();
  if (backdrop_)
    backdrop_->repaint();
  CInstallShipperDlg shipper(session_.ShipperInformation(entries.shipperNumber), backdrop_);
  // The result of exec is not looked at: the values are saved whichever way the dialog closes.
  // SaveUserFiles has already written sys.dat, so the next step saves it a second time with these
  // fields.
  shipper.exec();
  if (const auto failed = session_.SaveShipperInformation(shipper.Values()))
    return Fail(*failed);
  platform::ShowMessage(QString::fromLatin1(kCompletedText), caption, platform::Buttons::Ok,
                        platform::Icon::None, this);
  QDialog::accept();
}

} // namespace installer::ui
