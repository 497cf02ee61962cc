#pragma once
// A kit port over POSIX file descriptors: a pseudo-terminal, a pipe pair or a socket.
// The tests, the transfer benchmark and qrb-receive use it to reach real senders. It has
// no modem lines: the carrier is on until the other side closes.
#include "link/CommKit.h"

#include <string>
#include <vector>

namespace hostlink {

class FdPort : public CommPort {
public:
  // Reads readFd and writes writeFd (the same descriptor for a terminal or a socket);
  // both are made non-blocking. With ownsFds the port closes them.
  FdPort(int readFd, int writeFd, bool ownsFds);
  ~FdPort() override;
  FdPort(const FdPort &) = delete;
  FdPort &operator=(const FdPort &) = delete;

  int Status() const override { return status_; }
  std::string ErrorText() const override { return error_; }
  int SetSpeed(long bitsPerSecond) override;
  void SetDtr(bool) override {}
  int WriteChar(std::uint8_t c, int timeoutMs = 500) override;
  int WriteBlock(const std::uint8_t *data, std::size_t count, int timeoutMs = 4000) override;
  int ReadChar() override;
  std::size_t ReadBlock(std::uint8_t *dest, std::size_t maxCount) override;
  bool WaitForInput(int timeoutMs) override;
  bool Carrier() override { return !hungUp_ || head_ < tail_; }
  void FlushOutput() override;
  void DrainInput() override;
  int WriteText(const std::string &text, int ending) override;
  void Close() override;
  // A pair on one machine loses nothing; a caller that knows so may let Kermit stream.
  bool ReliableLine() const override { return reliable_; }
  void SetReliableLine(bool reliable) { reliable_ = reliable; }

private:
  std::size_t ReadRaw(std::uint8_t *dest, std::size_t maxCount);

  int readFd_;
  int writeFd_;
  bool ownsFds_;
  int status_ = 0;
  std::string error_;
  bool hungUp_ = false;
  bool writesToSocket_ = false;
  std::vector<std::uint8_t> buffer_;
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
  bool reliable_ = false;
};

// Opens a pseudo-terminal pair in raw mode (8 bits, no echo, no flow control): the
// master descriptor, with the slave's path in slavePath; -1 on failure.
int OpenRawPseudoTerminal(std::string &slavePath);

} // namespace hostlink
