#pragma once
// Facts about the machine for the About box.
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// Memory available to programs in bytes (MemAvailable); nothing when it cannot be read.
std::optional<quint64> FreeMemoryBytes();

// True when the processor has a floating-point unit.
bool CoprocessorPresent();

// Free space in bytes available to this user on the file system holding the native path;
// nothing when it cannot be queried (missing path, no medium). Counted in 64 bits.
std::optional<quint64> FreeDiskBytes(const QString &nativePath);

// The query behind FreeDiskBytes (statvfs unless replaced); tests install their own.
using FreeDiskQuery = std::function<std::optional<quint64>(const QString &nativePath)>;
// Installs query (an empty one restores statvfs); returns the previous one.
FreeDiskQuery SetFreeDiskQuery(FreeDiskQuery query);

} // namespace platform
