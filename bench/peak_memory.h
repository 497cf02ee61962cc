#pragma once
// The peak resident size of the whole process, from /proc, and its reset.
#include <fstream>
#include <string>

namespace bench {

inline void ResetPeakRss() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Peak resident size since the last reset, in MiB.
inline double PeakRssMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

} // namespace bench
