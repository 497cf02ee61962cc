#pragma once
// The receivers' side of the port. Input is taken from the port in blocks into one
// buffer, so the parsers look at bytes without a call per character. Every wait turn
// calls the idle callback, watches the abort key and the carrier, and sleeps on the
// device. Time-outs are on the scaled clock (QRB_TIME_SCALE), with a floor in real time
// so that a small scale never makes a live peer look dead.
#include "link/CommKit.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hostlink::transfer {

// Results of the reads besides a byte 0..255.
constexpr int kTimedOut = -1;
constexpr int kAborted = -2;  // the abort key was pressed
constexpr int kLineLost = -3; // carrier dropped or the port failed

class TransferLine {
public:
  TransferLine(CommPort &port, const TransferCallbacks &callbacks, const TransferOptions &options,
               ProtocolNumber protocol);

  // The next byte within timeoutMs of scaled time, or kTimedOut, kAborted, kLineLost.
  int Get(int timeoutMs) {
    if (pos_ < end_)
      return buffer_[pos_++];
    return GetSlow(timeoutMs);
  }
  // Waits until input is buffered: 0, or a negative result as Get gives.
  int Fill(int timeoutMs);
  // The bytes already buffered, for parsers that scan in bulk; Consume drops them.
  std::span<const std::uint8_t> Buffered() const { return {buffer_.data() + pos_, end_ - pos_}; }
  void Consume(std::size_t count) { pos_ += count < end_ - pos_ ? count : end_ - pos_; }
  // Reads exactly count bytes, each within timeoutMs of the one before: 0, or negative.
  int ReadExact(std::uint8_t *dest, std::size_t count, int timeoutMs);
  // Puts back the byte just read by Get.
  void Unget() {
    if (pos_ > 0)
      --pos_;
  }
  // Reads and drops input until the line has been quiet for quietMs (at most maxMs);
  // 0, or kAborted / kLineLost.
  int Purge(int quietMs, int maxMs = 10000);
  // Drops what is buffered and what the port holds now, without waiting.
  void DropPending();

  bool Send(const std::uint8_t *data, std::size_t count);
  bool Send(std::string_view text) {
    return Send(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
  }
  bool SendByte(std::uint8_t c) { return Send(&c, 1); }

  bool ReliableLine() const { return port_.ReliableLine(); }
  // True once the abort key was pressed (only when the options name one).
  bool AbortRequested();
  // After an abort the receiver may still read (to answer the sender at the right moment).
  void StopWatchingAbort() { abortEnabled_ = false; }
  void Message(const std::string &text) const;
  void Progress(long byteCount) const;

  // The shortest time-out in real milliseconds (200 unless set): a sender known to pause
  // before it starts needs a higher floor when QRB_TIME_SCALE is small.
  void SetTimeoutFloor(int realMs) { floorRealMs_ = realMs; }
  // A deadline on the scaled tick, timeoutMs from now (never shorter than the floor).
  std::int64_t DeadlineAfter(int timeoutMs) const { return DeadlineAfter(timeoutMs, floorRealMs_); }
  std::int64_t DeadlineAfter(int timeoutMs, int floorRealMs) const;
  static std::int64_t Now();

private:
  int GetSlow(int timeoutMs);
  // Wait turns until the deadline: 0 when input was buffered, else negative. justRead
  // skips the first read when the caller has just found the port empty.
  int WaitTurn(std::int64_t deadline, bool justRead = false);

  CommPort &port_;
  const TransferCallbacks &callbacks_;
  bool abortEnabled_;
  ProtocolNumber protocol_;
  std::vector<std::uint8_t> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  unsigned fastFills_ = 0;
  bool answered_ = false; // we sent with nothing buffered: the next fill waits first
  int floorRealMs_ = 200;
};

} // namespace hostlink::transfer
