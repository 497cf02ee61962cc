#pragma once
// A kit port over memory, for unit tests and the fuzzers: input is what the test fed,
// output is collected. A wait with no input left advances the installed manual clock
// (platform::ManualClock) instead of sleeping, so time-outs pass at once; an optional
// responder sees every write and may feed the answer, as a scripted sender.
#include "link/CommKit.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hostlink {

class MemoryPort : public CommPort {
public:
  void Feed(const std::uint8_t *data, std::size_t count) {
    input_.insert(input_.end(), data, data + count);
  }
  void Feed(std::string_view text) {
    Feed(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
  }
  void Feed(const std::vector<std::uint8_t> &bytes) { Feed(bytes.data(), bytes.size()); }
  const std::vector<std::uint8_t> &Written() const { return written_; }
  std::size_t PendingInput() const { return input_.size(); }
  void SetCarrier(bool on) { carrier_ = on; }
  // Called after every write with the bytes written.
  std::function<void(MemoryPort &, const std::uint8_t *, std::size_t)> onWrite;
  // Called when a wait finds no input; it may feed more.
  std::function<void(MemoryPort &)> onStarved;

  int Status() const override { return 0; }
  std::string ErrorText() const override { return {}; }
  int SetSpeed(long) override { return 0; }
  void SetDtr(bool) override {}
  int WriteChar(std::uint8_t c, int timeoutMs = 500) override {
    return WriteBlock(&c, 1, timeoutMs);
  }
  int WriteBlock(const std::uint8_t *data, std::size_t count, int timeoutMs = 4000) override;
  int ReadChar() override;
  std::size_t ReadBlock(std::uint8_t *dest, std::size_t maxCount) override;
  bool WaitForInput(int timeoutMs) override;
  bool Carrier() override { return carrier_; }
  void FlushOutput() override {}
  void DrainInput() override { input_.clear(); }
  int WriteText(const std::string &text, int ending) override;
  void Close() override {}

private:
  void PassLineTime(std::size_t bytes);

  std::deque<std::uint8_t> input_;
  std::size_t bytesOnLine_ = 0;
  std::vector<std::uint8_t> written_;
  bool carrier_ = true;
};

} // namespace hostlink
