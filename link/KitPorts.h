#pragma once
// The two ports behind the kit interface: a serial device (real DTR and carrier
// detect; a pseudo-terminal has no modem lines and reports its carrier as on) and an
// RFC 2217 network serial server (DTR by SET-CONTROL, carrier by NOTIFY-MODEMSTATE).
// Both: 8 data bits, no parity, 1 stop bit, no flow control, input queue of
// kit::kQueueSize bytes.

#include "link/CommKit.h"

#include <QString>

#include <memory>

namespace kit {

// Opens a serial device by path. Status() < 0 when it failed.
std::unique_ptr<CommPort> OpenSerialDevicePort(const QString &devicePath, long speed);

// Connects to an RFC 2217 server, negotiates the options, sets the speed, 8N1 and no
// flow control, and asks for carrier notifications. Status() < 0 when it failed.
std::unique_ptr<CommPort> OpenRfc2217Port(const QString &host, quint16 port, long speed);

// "rfc2217://host:port" opens an RFC 2217 port, anything else a serial device.
std::unique_ptr<CommPort> OpenPortTarget(const QString &target, long speed);

// The system profile's entry for COM<portNumber> (1-based): the [ports] key, or
// without a [ports] section the n-th serial port the system reports. Empty when the
// port is not installed.
QString LookUpPortTarget(int portNumber);

} // namespace kit
