#include "link/transfer/TransferLine.h"

#include "platform/base/Tick.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hostlink::transfer {

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
// A wait turn sleeps on the device at most this long before polling abort and idle.
constexpr int kTurnRealMs = 10;
constexpr int kQuietFloorRealMs = 30;
} // namespace

TransferLine::TransferLine(CommPort &port, const TransferCallbacks &callbacks,
                           const TransferOptions &options, ProtocolNumber protocol)
    : port_(port), callbacks_(callbacks),
      abortEnabled_(options.abortKey != 0 || options.option1006), protocol_(protocol),
      buffer_(kBufferSize) {}

std::int64_t TransferLine::Now() {
  return platform::TickMs();
}

std::int64_t TransferLine::DeadlineAfter(int timeoutMs, int floorRealMs) const {
  const auto floorMs = static_cast<std::int64_t>(std::ceil(floorRealMs / platform::TimeScale()));
  return Now() + std::max<std::int64_t>(timeoutMs, floorMs);
}

bool TransferLine::AbortRequested() {
  return abortEnabled_ && callbacks_.abortRequested && callbacks_.abortRequested();
}

void TransferLine::Message(const std::string &text) const {
  if (callbacks_.message)
    callbacks_.message(text);
}

void TransferLine::Progress(long byteCount) const {
  if (callbacks_.progress)
    callbacks_.progress(protocol_, Direction::Receive, byteCount);
}

int TransferLine::WaitTurn(std::int64_t deadline, bool justRead) {
  if (pos_ > 0 && pos_ == end_)
    pos_ = end_ = 0;
  for (;; justRead = false) {
    if (justRead) {
      // The caller's read found nothing: straight to the idle turn and the wait.
    } else if (end_ < buffer_.size()) {
      const std::size_t got = port_.ReadBlock(buffer_.data() + end_, buffer_.size() - end_);
      if (got > 0) {
        end_ += got;
        return 0;
      }
    } else if (pos_ < end_) {
      return 0;
    }
    if (callbacks_.idle)
      callbacks_.idle();
    if (AbortRequested())
      return kAborted;
    if (port_.Status() < 0 || !port_.Carrier())
      return kLineLost;
    const std::int64_t left = deadline - Now();
    if (left <= 0)
      return kTimedOut;
    const auto realLeft = platform::RealMs(left);
    port_.WaitForInput(static_cast<int>(std::clamp<std::int64_t>(realLeft, 1, kTurnRealMs)));
  }
}

int TransferLine::Fill(int timeoutMs) {
  if (pos_ < end_)
    return 0;
  pos_ = end_ = 0;
  // Right after our answer the line is empty: a read now would only find nothing, so the
  // first syscall is the sleep until the sender's next bytes arrive.
  if (answered_) {
    answered_ = false;
    const auto realMs = platform::RealMs(timeoutMs);
    port_.WaitForInput(static_cast<int>(std::clamp<std::int64_t>(realMs, 1, kTurnRealMs)));
  }
  // Fast path: a port that has input waiting needs no deadline and no idle turn.
  const std::size_t got = port_.ReadBlock(buffer_.data(), buffer_.size());
  if (got > 0) {
    end_ = got;
    // A sender that never pauses must still let the window run and the abort key work.
    if (++fastFills_ % 16 == 0) {
      if (callbacks_.idle)
        callbacks_.idle();
      if (AbortRequested())
        return kAborted;
    }
    return 0;
  }
  return WaitTurn(DeadlineAfter(timeoutMs), true);
}

int TransferLine::GetSlow(int timeoutMs) {
  const int r = Fill(timeoutMs);
  if (r < 0)
    return r;
  return buffer_[pos_++];
}

int TransferLine::ReadExact(std::uint8_t *dest, std::size_t count, int timeoutMs) {
  while (count > 0) {
    if (pos_ == end_) {
      const int r = Fill(timeoutMs);
      if (r < 0)
        return r;
    }
    const std::size_t take = std::min(count, end_ - pos_);
    std::memcpy(dest, buffer_.data() + pos_, take);
    pos_ += take;
    dest += take;
    count -= take;
  }
  return 0;
}

int TransferLine::Purge(int quietMs, int maxMs) {
  const std::int64_t giveUp = DeadlineAfter(maxMs);
  for (;;) {
    pos_ = end_ = 0;
    // Silence is silence at any time scale: a short floor keeps recovery quick in tests.
    const int r = WaitTurn(std::min(DeadlineAfter(quietMs, kQuietFloorRealMs), giveUp));
    if (r == kTimedOut)
      return 0;
    if (r < 0)
      return r;
    if (Now() >= giveUp) {
      pos_ = end_ = 0;
      return 0;
    }
  }
}

void TransferLine::DropPending() {
  pos_ = end_ = 0;
  while (port_.ReadBlock(buffer_.data(), buffer_.size()) > 0) {
  }
}

bool TransferLine::Send(const std::uint8_t *data, std::size_t count) {
  answered_ = pos_ == end_;
  return count == 0 || port_.WriteBlock(data, count) == 0;
}

} // namespace hostlink::transfer
