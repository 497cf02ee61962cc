#include "profile/ui/CCommSettingsDlg.h"

#include "platform/MessageBox.h"
#include "platform/SystemProfile.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ui/CNetworkLogonDlg.h"
#include "profile/ui/CPortsDlg.h"
#include "profile/ui/DialogHelp.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include <new>
#include <utility>

namespace profile::ui {

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;

constexpr int kPhoneLimit = 20;
constexpr int kModemInitLimit = 24; // what the ModemInit line holds
constexpr int kPortNameLimit = 64;

constexpr ControlSpec kControls[] = {
    {-1, ControlKind::Static, "Primary Phone Number", 8, 9, 96, 10},
    {kCtlPrimaryPhone, ControlKind::Edit, "", 108, 7, 116, 12, 0, kPhoneLimit},
    {-1, ControlKind::Static, "Secondary Phone Number ", 8, 25, 96, 10},
    {kCtlSecondaryPhone, ControlKind::Edit, "", 108, 23, 116, 12, 0, kPhoneLimit},
    {-1, ControlKind::Static, "Com Port:", 8, 41, 96, 10},
    {kCtlComPort, ControlKind::ComboBox, "", 108, 39, 60, 60},
    {-1, ControlKind::Static, "Baud Rate:", 8, 57, 96, 10},
    {kCtlBaudRate, ControlKind::ComboBox, "", 108, 55, 60, 60},
    {-1, ControlKind::Static, "File Transfer Method:", 8, 73, 96, 10},
    {kCtlTransferMethod, ControlKind::ComboBox, "", 108, 71, 76, 70, platform::ui::kDisabled},
    {-1, ControlKind::Static, "Modem Init Characters", 8, 89, 96, 10},
    {kCtlModemInit, ControlKind::Edit, "", 108, 87, 116, 12, 0, kModemInitLimit},
    {1, ControlKind::PushButton, "OK", 118, 110, 50, 14, platform::ui::kDefault},
    {2, ControlKind::PushButton, "Cancel", 174, 110, 50, 14},
    {kCtlDebugSwitch, ControlKind::PushButton, "&D", 0, 0, 12, 12, platform::ui::kHidden},
    // Added buttons come after the original controls, so Tab keeps its path through them.
    {kCtlPorts, ControlKind::PushButton, "P&orts...", 174, 38, 50, 14},
    {kCtlNetworkLogon, ControlKind::PushButton, "&Network Log-on...", 8, 110, 76, 14},
};

constexpr platform::ui::DialogSpec kDialog{kCommSettingsDialogId, "Communications Settings", 232,
                                           132, kControls};

QComboBox *Combo(const QWidget *dialog, int id) {
  return platform::ui::ControlAs<QComboBox>(dialog, id);
}

// A decimal list index as stored, or fallback when empty, not a number or out of range.
int StoredIndex(const QByteArray &text, int count, int fallback) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok && value >= 0 && value < count ? value : fallback;
}

} // namespace

const QStringList &SpeedTexts() {
  static const QStringList texts = {QStringLiteral("1200"), QStringLiteral("2400"),
                                    QStringLiteral("9600"), QStringLiteral("14400")};
  return texts;
}

const QStringList &TransferMethodNames() {
  static const QStringList names = {QStringLiteral("KERMIT"), QStringLiteral("RUZodoV"),
                                    QStringLiteral("XMODEM-1K"), QStringLiteral("YMODEM"),
                                    QStringLiteral("ZMODEM")};
  return names;
}

CCommSettingsDlg::CCommSettingsDlg(QWidget *parent) : QDialog(parent) {
  platform::ui::BuildDialog(this, kDialog);
  Combo(this, kCtlComPort)
      ->addItems({QStringLiteral("COM 1"), QStringLiteral("COM 2"), QStringLiteral("COM 3"),
                  QStringLiteral("COM 4")});
  Combo(this, kCtlBaudRate)->addItems(SpeedTexts());
  QComboBox *transfer = Combo(this, kCtlTransferMethod);
  transfer->addItems(TransferMethodNames());
  // Black on white everywhere, but a disabled list should still look disabled.
  QPalette greyed = transfer->palette();
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
    greyed.setColor(QPalette::Disabled, role, Qt::darkGray);
  transfer->setPalette(greyed);
  // The switch has no visible button to carry its mnemonic, so the dialog carries the key.
  auto *debugKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_D), this);
  connect(debugKey, &QShortcut::activated, this, &CCommSettingsDlg::OnDebugSwitch);
  if (auto *button = platform::ui::ControlAs<QPushButton>(this, kCtlDebugSwitch))
    connect(button, &QPushButton::clicked, this, &CCommSettingsDlg::OnDebugSwitch);
  if (auto *button = platform::ui::ControlAs<QPushButton>(this, kCtlNetworkLogon))
    connect(button, &QPushButton::clicked, this, &CCommSettingsDlg::OnNetworkLogon);
  if (auto *button = platform::ui::ControlAs<QPushButton>(this, kCtlPorts))
    connect(button, &QPushButton::clicked, this, [this] {
      CPortsDlg ports(this, Combo(this, kCtlBaudRate)->currentText().toLong());
      ports.exec();
    });
  InstallDialogHelp(this, kCommSettingsDialogId);
  FillBoxes();
}

void CCommSettingsDlg::FillBoxes() {
  if (settings_.PrimaryPhone().isEmpty())
    settings_.SetField(CommField::PrimaryPhone, CommFieldDefault(CommField::PrimaryPhone));
  platform::ui::SetControlText(this, kCtlPrimaryPhone, settings_.Text(CommField::PrimaryPhone));
  QString secondary = settings_.Text(CommField::SecondaryPhone);
  if (secondary.isEmpty())
    secondary = QString::fromLatin1(CommFieldDefault(CommField::SecondaryPhone));
  platform::ui::SetControlText(this, kCtlSecondaryPhone, secondary);
  Combo(this, kCtlComPort)->setCurrentIndex(StoredIndex(settings_.PortIndex(), 4, 0));
  QString init = settings_.Text(CommField::ModemInit);
  if (init.isEmpty())
    init = QString::fromLatin1(kDefaultModemInit);
  platform::ui::SetControlText(this, kCtlModemInit, init);
  const int speed = static_cast<int>(SpeedTexts().indexOf(settings_.Text(CommField::Speed)));
  Combo(this, kCtlBaudRate)->setCurrentIndex(speed < 0 ? 1 : speed);
  Combo(this, kCtlTransferMethod)->setCurrentIndex(StoredIndex(settings_.TransferMethod(), 5, 1));
}

void CCommSettingsDlg::accept() {
  const QString primary = platform::ui::ControlText(this, kCtlPrimaryPhone);
  const QString secondary = platform::ui::ControlText(this, kCtlSecondaryPhone);
  const QString init = platform::ui::ControlText(this, kCtlModemInit);
  const int port = Combo(this, kCtlComPort)->currentIndex();
  const int speed = Combo(this, kCtlBaudRate)->currentIndex();
  const int transfer = Combo(this, kCtlTransferMethod)->currentIndex();
  // Settings without both numbers are never stored; the clerk is told and keeps the dialog.
  for (const auto &[box, text] : {std::pair{kCtlPrimaryPhone, kEmptyPrimaryPhoneText},
                                  std::pair{kCtlSecondaryPhone, kEmptySecondaryPhoneText}}) {
    if (!platform::ui::ControlText(this, box).isEmpty())
      continue;
    platform::ShowMessage(QString::fromLatin1(text), platform::kDefaultCaption,
                          platform::Buttons::Ok, platform::Icon::None, this);
    platform::ui::FocusControl(this, box);
    return;
  }
  QDialog::accept();

  settings_.SetText(CommField::PrimaryPhone, primary);
  settings_.SetText(CommField::SecondaryPhone, secondary);
  settings_.SetText(CommField::ModemInit, init);
  settings_.SetText(CommField::TransferMethod, QString::number(std::max(transfer, 0)));
  settings_.SetText(CommField::Speed, SpeedTexts().value(speed, SpeedTexts()[1]));
  settings_.SetText(CommField::PortIndex, QString::number(std::max(port, 0)));
  // The telephone numbers get no default here: an empty one means nothing is written.
  for (CommField field : {CommField::AccessMethod, CommField::HostName, CommField::ModemInit,
                          CommField::TransferMethod})
    if (settings_.Field(field).isEmpty())
      settings_.SetField(field, CommFieldDefault(field));
  settings_.Save();
}

void CCommSettingsDlg::OnDebugSwitch() {
  const int port = std::max(Combo(this, kCtlComPort)->currentIndex(), 0);
  const QString speed = Combo(this, kCtlBaudRate)->currentText();
  const QString key = QStringLiteral("COM%1:").arg(port + 1);
  // The profile names ports "COMn"; a "COMn:" entry is honoured too.
  QString value = platform::ProfileString(QStringLiteral("ports"), key);
  if (value.isEmpty())
    value = platform::SerialPortAddress(port);
  value.truncate(kPortNameLimit);
  if (value.isEmpty()) {
    platform::ShowMessage(QString::fromLatin1(kPortNotInstalledText), platform::kDefaultCaption,
                          platform::Buttons::Ok, platform::Icon::None, this);
    return;
  }
  SetDebugMode(!DebugMode());
  const QString text =
      QStringLiteral("Debug Is ") + QLatin1String(DebugMode() ? "ENABLED" : "DISABLED") +
      QStringLiteral("\r\nWindows Port Settings Are: ") + value +
      QStringLiteral("\r\nVelantra Port Settings Are: ") + speed + QStringLiteral(",n,8,1,x");
  platform::ShowMessage(text, platform::kDefaultCaption, platform::Buttons::Ok,
                        platform::Icon::None, this);
}

void CCommSettingsDlg::OnNetworkLogon() {
  OpenNetworkLogOn(this);
}

} // namespace profile::ui
