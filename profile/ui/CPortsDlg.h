#pragma once
// Ports: what COM1 to COM4 stand for. Each box takes a detected serial device from its
// list, a device path typed by hand or a network serial server address; Test opens that
// port, sends "AT" and shows the modem's answer or the error. OK writes the [ports]
// section of the system profile at once, keeping everything else in it; the dialog says
// so, as Cancel in Communications Settings does not undo it.
#include "platform/SerialDevices.h"

#include <QDialog>

namespace profile::ui {

inline constexpr int kPortsDialogId = 1668;
inline constexpr int kCtlPortBox = 3001;  // 3001..3004: COM1..COM4
inline constexpr int kCtlPortTest = 3011; // 3011..3014
inline constexpr int kCtlPortResult = 3020;
inline constexpr int kPortCount = 4;

class CPortsDlg : public QDialog {
  Q_OBJECT
public:
  explicit CPortsDlg(
      QWidget *parent = nullptr, long testSpeed = 2400,
      const QList<platform::SerialDevice> &devices = platform::DetectedSerialDevices());

  // The address in COM<index + 1>'s box.
  QString Address(int index) const;
  // Tests COM<index + 1>'s address and shows the outcome.
  void TestPort(int index);

public slots:
  void accept() override;

private:
  // The result line, also what a screen reader reads of it.
  void ShowResult(const QString &text);
  long testSpeed_;
};

} // namespace profile::ui
