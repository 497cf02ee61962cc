#include "link/transfer/MemoryPort.h"

#include "platform/base/Tick.h"

#include <algorithm>
#include <cmath>

namespace hostlink {

int MemoryPort::WriteBlock(const std::uint8_t *data, std::size_t count, int) {
  written_.insert(written_.end(), data, data + count);
  // Runs after the bytes are stored, so the responder finds them in Written() and can feed its
  // answer at once.
  if (onWrite)
    onWrite(*this, data, count);
  return 0;
}

int MemoryPort::ReadChar() {
  if (input_.empty())
    return kNoInput;
  PassLineTime(1);
  const std::uint8_t c = input_.front();
  input_.pop_front();
  return c;
}

void MemoryPort::PassLineTime(std::size_t bytes) {
  // Bytes take time on a line (about 11.5 a millisecond at 115200 bps), so a sender that
  // never stops still runs into deadlines.
  platform::ManualTick *clock = platform::InstalledManualTick();
  if (!clock)
    return;
  bytesOnLine_ += bytes;
  const std::size_t realMs = bytesOnLine_ / 12;
  bytesOnLine_ %= 12;
  if (realMs > 0)
    clock->Advance(std::llround(static_cast<double>(realMs) / platform::TimeScale()));
}

std::size_t MemoryPort::ReadBlock(std::uint8_t *dest, std::size_t maxCount) {
  const std::size_t count = std::min(maxCount, input_.size());
  PassLineTime(count);
  std::copy_n(input_.begin(), count, dest);
  input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(count));
  return count;
}

bool MemoryPort::WaitForInput(int timeoutMs) {
  if (input_.empty() && onStarved)
    onStarved(*this);
  if (!input_.empty())
    return true;
  if (platform::ManualTick *clock = platform::InstalledManualTick())
    clock->Advance(
        std::max<long long>(1, std::llround(std::max(1, timeoutMs) / platform::TimeScale())));
  return false;
}

int MemoryPort::WriteText(const std::string &text, int ending) {
  const std::string out = WithEnding(text, ending);
  return WriteBlock(reinterpret_cast<const std::uint8_t *>(out.data()), out.size());
}

} // namespace hostlink
