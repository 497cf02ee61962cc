/*
 * Stands in for a port that could not be made, holding just the reason and answering each
 * operation with a failure or nothing. Callers get a CommPort whose Status and ErrorText they can
 * test, not a null pointer.
 */
#include "link/PortDetail.h"

namespace hostlink::detail {

namespace {

// A port that failed before it could be made.
class FailedPort : public CommPort {
public:
  explicit FailedPort(std::string reason) : reason_(std::move(reason)) {}
  int Status() const override { return kFailed; }
  std::string ErrorText() const override { return reason_; }
  int SetSpeed(long) override { return kFailed; }
  void SetDtr(bool) override {}
  int WriteChar(std::uint8_t, int) override { return kFailed; }
  int WriteBlock(const std::uint8_t *, std::size_t, int) override { return kFailed; }
  int ReadChar() override { return kNoInput; }
  // Sleeps out the time-out so that a loop waiting for input does not spin.
  bool WaitForInput(int timeoutMs) override {
    SleepMs(timeoutMs);
    return false;
  }
  bool Carrier() override { return false; }
  void FlushOutput() override {}
  void DrainInput() override {}
  int WriteText(const std::string &, int) override { return kFailed; }
  void Close() override {}

private:
  std::string reason_;
};

} // namespace

std::unique_ptr<CommPort> MakeFailedPort(std::string reason) {
  return std::make_unique<FailedPort>(std::move(reason));
}

} // namespace hostlink::detail
