#pragma once
// The ports behind the kit interface, one file each (SerialDevicePort, Rfc2217Port,
// TcpRawPort over SocketPort, ModemLineCarrierPort, FailedPort): a serial device (real DTR and
// carrier detect; a pseudo-terminal has no modem lines and reports its carrier as on while it is
// there), an RFC 2217 network serial server (DTR by SET-CONTROL, carrier by NOTIFY-MODEMSTATE) and
// a network serial server in raw mode (the carrier follows the connection). All: 8 data bits, no
// parity, 1 stop bit, flow control as set, input queue of hostlink::kQueueSize bytes. Every port
// bounds what it buffers, so a sender that floods the line is held back by the operating system's
// flow control instead of filling memory. A device that hangs up or fails to read, and a connection
// that closes, are a lost line: the carrier reads as off, Status() as a failure and IsOpen() as
// false from then on.

#include "link/CommKit.h"

#include <QString>

#include <memory>
#include <string>

namespace hostlink {

// What the system profile says about one port besides its address.
struct PortSettings {
  bool hardwareFlow = false;  // RTS/CTS flow control
  bool ignoreCarrier = false; // no carrier-detect line: the modem's CONNECT and NO CARRIER tell
  bool reliable = false;      // the line loses no bytes: Kermit may stream on it
};

// Opens a serial device by path. Status() < 0 when it failed.
std::unique_ptr<CommPort> OpenSerialDevicePort(const QString &devicePath, long speed,
                                               const PortSettings &settings = {});

// Connects to an RFC 2217 server, negotiates the options, sets the speed, 8N1 and the flow
// control, and asks for carrier notifications. Status() < 0 when it failed.
std::unique_ptr<CommPort> OpenRfc2217Port(const QString &host, quint16 port, long speed,
                                          const PortSettings &settings = {});

// Connects to a network serial server in raw mode: bytes as they are, no line control.
std::unique_ptr<CommPort> OpenTcpRawPort(const QString &host, quint16 port,
                                         const PortSettings &settings = {});

// "rfc2217://host:port" opens an RFC 2217 port, "tcp://host:port" a raw one, anything else
// a serial device. Without settings, those of the system profile's port with that address.
std::unique_ptr<CommPort> OpenPortTarget(const QString &target, long speed,
                                         const PortSettings &settings);
std::unique_ptr<CommPort> OpenPortTarget(const QString &target, long speed);

// The system profile's entry for COM<portNumber> (1-based): the [ports] key, or
// without a [ports] section the n-th serial port the system reports. Empty when the
// port is not installed.
QString LookUpPortTarget(int portNumber);
// The settings of COM<portNumber> in the system profile (all off when none are given).
PortSettings LookUpPortSettings(int portNumber);
// A second line for "Selected Port Not Installed In Windows": the port and the system
// profile file where ports are mapped.
std::string PortNotInstalledHint(int portNumber);

// Why a device did not open, as the text after "Error opening com port: ": the device,
// what went wrong and the likely fix, short enough for the link's 80-character message.
// detail: the group for NoPermission, the holding program for Locked, the reason for Other.
enum class OpenFailure { NotFound, NoPermission, Locked, Other };
std::string OpenFailureText(const QString &device, OpenFailure kind, const std::string &detail);

} // namespace hostlink
