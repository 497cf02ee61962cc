#include "profile/ui/CPortsDlg.h"

#include "link/PortProbe.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/SystemProfile.h"
#include "platform/SystemProfileWriter.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/PortAddress.h"
#include "profile/ui/DialogHelp.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace profile::ui {

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;

constexpr int kAddressLimit = 128;

constexpr ControlSpec kControls[] = {
    {-1, ControlKind::Static, "COM&1:", 8, 10, 26, 10},
    {kCtlPortBox, ControlKind::ComboEdit, "", 36, 8, 210, 80, 0, kAddressLimit},
    {kCtlPortTest, ControlKind::PushButton, "&Test", 252, 7, 40, 14},
    {-1, ControlKind::Static, "COM&2:", 8, 30, 26, 10},
    {kCtlPortBox + 1, ControlKind::ComboEdit, "", 36, 28, 210, 80, 0, kAddressLimit},
    {kCtlPortTest + 1, ControlKind::PushButton, "&Test", 252, 27, 40, 14},
    {-1, ControlKind::Static, "COM&3:", 8, 50, 26, 10},
    {kCtlPortBox + 2, ControlKind::ComboEdit, "", 36, 48, 210, 80, 0, kAddressLimit},
    {kCtlPortTest + 2, ControlKind::PushButton, "&Test", 252, 47, 40, 14},
    {-1, ControlKind::Static, "COM&4:", 8, 70, 26, 10},
    {kCtlPortBox + 3, ControlKind::ComboEdit, "", 36, 68, 210, 80, 0, kAddressLimit},
    {kCtlPortTest + 3, ControlKind::PushButton, "&Test", 252, 67, 40, 14},
    {-1, ControlKind::Static,
     "A device path (/dev/ttyUSB0) or rfc2217://host:port or "
     "tcp://host:port; empty: not installed. OK writes the system profile at once: Cancel in "
     "Communications Settings does not undo it.",
     8, 88, 284, 26, platform::ui::kNoPrefix},
    {kCtlPortResult, ControlKind::Static, "", 8, 116, 284, 18, platform::ui::kNoPrefix},
    {1, ControlKind::PushButton, "OK", 186, 136, 50, 14, platform::ui::kDefault},
    {2, ControlKind::PushButton, "Cancel", 242, 136, 50, 14},
};

constexpr platform::ui::DialogSpec kDialog{kPortsDialogId, "Ports", 300, 158, kControls};

QComboBox *PortBox(const QWidget *dialog, int index) {
  return platform::ui::ControlAs<QComboBox>(dialog, kCtlPortBox + index);
}

} // namespace

CPortsDlg::CPortsDlg(QWidget *parent, long testSpeed, const QList<platform::SerialDevice> &devices)
    : QDialog(parent), testSpeed_(testSpeed) {
  platform::ui::BuildDialog(this, kDialog);
  InstallDialogHelp(this, kPortsDialogId);
  const QList<platform::SerialPortEntry> installed = platform::InstalledSerialPorts();
  for (int i = 0; i < kPortCount; ++i) {
    QComboBox *box = PortBox(this, i);
    if (!box)
      continue;
    // The list shows what the system says of each device; the box keeps its path only.
    for (const platform::SerialDevice &device : devices)
      box->addItem(device.Label(), device.path);
    connect(box, &QComboBox::activated, box,
            [box](int item) { box->setEditText(box->itemData(item).toString()); });
    QString address;
    for (const platform::SerialPortEntry &entry : installed)
      if (entry.name.compare(QStringLiteral("COM%1").arg(i + 1), Qt::CaseInsensitive) == 0)
        address = entry.address;
    box->setEditText(address);
    // Screen readers name each box and button by its port, never by what the box holds.
    const QString port = QStringLiteral("COM%1").arg(i + 1);
    box->setAccessibleName(port);
    if (box->lineEdit() != nullptr)
      box->lineEdit()->setAccessibleName(port);
    if (auto *button = platform::ui::ControlAs<QPushButton>(this, kCtlPortTest + i)) {
      button->setAccessibleName(QStringLiteral("Test ") + port);
      connect(button, &QPushButton::clicked, this, [this, i] { TestPort(i); });
    }
  }
  if (auto *result = platform::ui::ControlAs<QLabel>(this, kCtlPortResult))
    result->setWordWrap(true);
  ShowResult(QString());
}

void CPortsDlg::ShowResult(const QString &text) {
  platform::ui::SetControlText(this, kCtlPortResult, text);
  if (QWidget *result = platform::ui::Control(this, kCtlPortResult))
    result->setAccessibleName(text.isEmpty() ? QStringLiteral("Test result") : text);
}

QString CPortsDlg::Address(int index) const {
  const QComboBox *box = PortBox(this, index);
  return box ? box->currentText().trimmed() : QString();
}

void CPortsDlg::TestPort(int index) {
  ShowResult(QStringLiteral("Testing COM%1...").arg(index + 1));
  repaint();
  hostlink::PortProbeResult result;
  {
    const platform::WaitCursor wait;
    result = hostlink::ProbePort(Address(index), testSpeed_);
  }
  ShowResult(QStringLiteral("COM%1: ").arg(index + 1) + result.message);
}

void CPortsDlg::accept() {
  QList<platform::ProfileKeyValue> values;
  for (int i = 0; i < kPortCount; ++i) {
    const QString address = Address(i);
    // The first rejected address ends the attempt with the focus in its box; nothing has been
    // written by then, not even for the ports already checked.
    if (!IsValidPortAddress(address)) {
      platform::ShowMessage(QStringLiteral("COM%1: \"%2\" is neither a device path nor a "
                                           "network address (rfc2217://host:port or "
                                           "tcp://host:port).")
                                .arg(i + 1)
                                .arg(address),
                            QStringLiteral("Error"), platform::Buttons::Ok, platform::Icon::None,
                            this);
      platform::ui::FocusControl(this, kCtlPortBox + i);
      return;
    }
    values.append({QStringLiteral("COM%1").arg(i + 1), address});
  }
  if (!platform::WriteProfileStrings(QStringLiteral("ports"), values)) {
    platform::ShowMessage(QStringLiteral("The port settings could not be saved to %1; the file "
                                         "was left as it was.")
                              .arg(platform::SystemProfilePath()),
                          QStringLiteral("Error"), platform::Buttons::Ok, platform::Icon::None,
                          this);
    return;
  }
  QDialog::accept();
}

} // namespace profile::ui
