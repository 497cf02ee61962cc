#pragma once
// Facts about the machine for the About box.
#include <QString>

#include <optional>

namespace platform {

// Memory available to programs in bytes (MemAvailable); nothing when it cannot be read.
std::optional<quint64> FreeMemoryBytes();

// True when the processor has a floating-point unit.
bool CoprocessorPresent();

// Free space in bytes available to this user on the file system holding the native path;
// nothing when it cannot be queried (missing path, no medium).
std::optional<quint64> FreeDiskBytes(const QString &nativePath);

} // namespace platform
