#pragma once
// The program's string table: the About box's value formats and words.
#include <QString>

namespace app {

inline constexpr int kStrMemoryFree = 1930;
inline constexpr int kStrDiskFree = 1940;
inline constexpr int kStrUnavailable = 1950;
inline constexpr int kStrNotPresent = 1960;
inline constexpr int kStrPresent = 1970;

// The string numbered id; empty for an unknown number.
QString LoadString(int id);

// A "%lu KB Free" format filled with a count of kilobytes.
QString FormatKilobytes(int formatId, quint64 kilobytes);

} // namespace app
