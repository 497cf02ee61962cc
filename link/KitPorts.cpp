/*
 * Turns a port address and its settings into a CommPort. OpenPortTarget reads the address and goes
 * on to the RFC 2217, raw TCP or serial device function, each of which has the port made by a
 * detail:: function and passes it through WithCarrierRule. Settings come from the caller or, in
 * the shorter overload, from the system profile by way of FromProfile. An address that cannot be
 * split still yields a port, a failed one carrying the text from OpenFailureText.
 */
#include "link/KitPorts.h"

#include "link/PortDetail.h"
#include "platform/SystemProfile.h"

namespace hostlink {

namespace {

// Room for the kit's text after "Error opening com port: " and before the closing "\n".
constexpr std::size_t kOpenTextRoom = 80 - 24 - 1;

// Takes over the port and hands back either the same one or a wrapper that owns it. A port that
// already failed is returned unwrapped, so the caller sees its failure directly.
std::unique_ptr<CommPort> WithCarrierRule(std::unique_ptr<CommPort> port,
                                          const PortSettings &settings) {
  if (!settings.ignoreCarrier || port->Status() < 0)
    return port;
  return detail::MakeModemLineCarrierPort(std::move(port));
}

PortSettings FromProfile(const platform::SerialPortOptions &options) {
  PortSettings settings;
  settings.hardwareFlow = options.hardwareFlow;
  settings.ignoreCarrier = options.ignoreCarrier;
  settings.reliable = options.reliable;
  return settings;
}

// host and port of "scheme://host:port" (a numeric IPv6 host in brackets); false when bad.
bool SplitAddress(const QString &rest, QString *host, quint16 *port) {
  // The last colon is the separator because an IPv6 host has colons of its own: "[::1]:2217" gives
  // host "::1" and port 2217. A missing or leading colon leaves ok false.
  const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
  bool ok = false;
  const uint number = colon > 0 ? rest.mid(colon + 1).toUInt(&ok) : 0;
  // The range test keeps the later cast to quint16 from losing digits. Up to here neither output
  // has been written.
  if (!ok || number == 0 || number > 65535)
    return false;
  *host = rest.left(colon);
  if (host->startsWith(QLatin1Char('[')) && host->endsWith(QLatin1Char(']')))
    *host = host->mid(1, host->size() - 2);
  *port = static_cast<quint16>(number);
  // Catches "[]:23", whose host is empty only once the brackets are gone.
  return !host->isEmpty();
}

} // namespace

std::string OpenFailureText(const QString &device, OpenFailure kind, const std::string &detail) {
  std::string why;
  switch (kind) {
  case OpenFailure::NotFound:
    why = "no such device";
    break;
  case OpenFailure::NoPermission:
    why =
        "permission denied (join group " + (detail.empty() ? std::string("dialout") : detail) + ")";
    break;
  case OpenFailure::Locked:
    why = "in use by " + (detail.empty() ? std::string("another program") : detail);
    break;
  case OpenFailure::Other:
    why = detail.empty() ? std::string("cannot open") : detail;
    break;
  }
  // The reason and its fix matter most: a long path gives way, keeping its end.
  std::string path = device.toStdString();
  // The 2 is for the ": " between path and reason. With "no such device" (14 characters) the path
  // gets 55 - 14 - 2 = 39, so a longer one becomes "..." and its last 36 characters. Comparing
  // before subtracting keeps the unsigned result from wrapping when the reason alone fills the
  // room.
  const std::size_t room = kOpenTextRoom > why.size() + 2 ? kOpenTextRoom - why.size() - 2 : 0;
  if (path.size() > room && room > 3)
    path = "..." + path.substr(path.size() - (room - 3));
  return path + ": " + why;
}

std::unique_ptr<CommPort> OpenSerialDevicePort(const QString &devicePath, long speed,
                                               const PortSettings &settings) {
  return WithCarrierRule(detail::MakeSerialDevicePort(devicePath, speed, settings), settings);
}

std::unique_ptr<CommPort> OpenRfc2217Port(const QString &host, quint16 port, long speed,
                                          const PortSettings &settings) {
  const QString target = QStringLiteral("rfc2217://%1:%2").arg(host).arg(port);
  return WithCarrierRule(detail::MakeRfc2217Port(target, host, port, speed, settings), settings);
}

std::unique_ptr<CommPort> OpenTcpRawPort(const QString &host, quint16 port,
                                         const PortSettings &settings) {
  const QString target = QStringLiteral("tcp://%1:%2").arg(host).arg(port);
  return WithCarrierRule(detail::MakeTcpRawPort(target, host, port, settings), settings);
}

std::unique_ptr<CommPort> OpenPortTarget(const QString &target, long speed,
                                         const PortSettings &settings) {
  for (const QLatin1String scheme : {QLatin1String("rfc2217://"), QLatin1String("tcp://")}) {
    if (!target.startsWith(scheme, Qt::CaseInsensitive))
      continue;
    QString host;
    quint16 port = 0;
    if (!SplitAddress(target.mid(scheme.size()), &host, &port))
      return detail::MakeFailedPort(
          OpenFailureText(target, OpenFailure::Other, "bad network serial address"));
    if (scheme == QLatin1String("tcp://"))
      return OpenTcpRawPort(host, port, settings);
    return OpenRfc2217Port(host, port, speed, settings);
  }
  return OpenSerialDevicePort(target, speed, settings);
}

std::unique_ptr<CommPort> OpenPortTarget(const QString &target, long speed) {
  return OpenPortTarget(target, speed, FromProfile(platform::SerialPortOptionsForAddress(target)));
}

QString LookUpPortTarget(int portNumber) {
  // COM numbers start at 1, the profile's index at 0: COM1 asks for entry 0.
  return platform::SerialPortAddress(portNumber - 1);
}

PortSettings LookUpPortSettings(int portNumber) {
  return FromProfile(platform::SerialPortOptionsFor(portNumber - 1));
}

std::string PortNotInstalledHint(int portNumber) {
  return QStringLiteral("Choose a device for COM%1 in Communications Settings, Ports... (it is "
                        "kept in [ports] of %2)")
      .arg(portNumber)
      .arg(platform::SystemProfilePath())
      .toStdString();
}

} // namespace hostlink
