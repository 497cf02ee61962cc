#pragma once
// The serial devices the system reports now, for the Ports dialog's list.
#include <QList>
#include <QString>

namespace platform {

struct SerialDevice {
  QString path;        // "/dev/ttyUSB0"
  QString description; // the driver's or the device's own words; may be empty
  int vendorId = -1;   // USB vendor and product, -1 when not a USB device
  int productId = -1;
  // "/dev/ttyUSB0 - FT232R USB UART (USB 0403:6001)"
  QString Label() const;
};

QList<SerialDevice> DetectedSerialDevices();

} // namespace platform
