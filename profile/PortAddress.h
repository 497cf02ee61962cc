#pragma once
// What a COM port may stand for in the system profile: nothing (not installed), a device
// path ("/dev/ttyUSB0"), or a network serial server, "rfc2217://host:port" or
// "tcp://host:port" (raw mode), with a port from 1 to 65535.
#include <QString>

namespace profile {

bool IsValidPortAddress(const QString &address);

} // namespace profile
