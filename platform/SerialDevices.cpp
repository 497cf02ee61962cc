/*
 * Turns each port that Qt's serial port enumeration reports into a SerialDevice, and formats a
 * device as one line of text.
 */
#include "platform/SerialDevices.h"

#include <QSerialPortInfo>

namespace platform {

QString SerialDevice::Label() const {
  QString label = path;
  if (!description.isEmpty())
    label += QStringLiteral(" - ") + description;
  if (vendorId >= 0 && productId >= 0)
    label += QStringLiteral(" (USB %1:%2)")
                 .arg(vendorId, 4, 16, QLatin1Char('0'))
                 .arg(productId, 4, 16, QLatin1Char('0'));
  return label;
}

QList<SerialDevice> DetectedSerialDevices() {
  QList<SerialDevice> devices;
  for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
    SerialDevice device;
    device.path = info.systemLocation();
    device.description = info.description();
    // Both ids are taken or neither, so a port that reports just one keeps -1 in both fields and
    // Label() leaves out the USB part.
    if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
      device.vendorId = info.vendorIdentifier();
      device.productId = info.productIdentifier();
    }
    devices << device;
  }
  return devices;
}

} // namespace platform
