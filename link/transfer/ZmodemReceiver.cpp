// ZMODEM receiver. We offer full-duplex streaming with CRC-32 (ZRINIT with CANFDX,
// CANOVIO and CANFC32, no window), take one file, answer every sub-packet end as the
// protocol asks (ZCRCW and ZCRCQ with ZACK, ZCRCG and ZCRCE without), and recover from
// a damaged sub-packet with ZRPOS at the last good position. Our own headers are hex.
#include "link/transfer/Crc.h"
#include "link/transfer/Receivers.h"
#include "link/transfer/ZmodemCodec.h"

#include <array>
#include <cstring>
#include <vector>

namespace hostlink::transfer {

namespace {

using namespace zmodem;

constexpr int kHeaderTimeoutMs = 10000;
constexpr int kFinTimeoutMs = 3000; // after the file is complete, the sender's ZFIN
constexpr int kOverTimeoutMs = 300; // the sender's closing "OO"
constexpr int kMaxErrors = 10;
constexpr int kInitTries = 10;

class ZmodemReceiver {
public:
  ZmodemReceiver(TransferLine &line, ReplyFileWriter &writer)
      : line_(line), writer_(writer), decoder_(line) {}
  int Run();

private:
  void Send(FrameType type, std::uint32_t value) {
    lastType_ = type;
    lastValue_ = value;
    line_.Send(EncodeHexHeader(type, value));
  }
  void SendInit() { Send(FrameType::ZRINIT, kReceiverFlags << 24); }
  void Resend() { Send(lastType_, lastValue_); }
  int CancelSender(int result) {
    line_.Send(kCancelSequence.data(), kCancelSequence.size());
    return result;
  }
  int Fail(int result) {
    if (result == kTransferLineLost || result == kTransferCancelled)
      return result;
    return CancelSender(result);
  }
  // Takes the ZFILE sub-packet: false when it was damaged.
  int TakeFileInfo();
  // Reads sub-packets after a ZDATA header at our position until a header is due.
  int ReceiveData();
  int Finish();
  std::uint32_t Position() const { return static_cast<std::uint32_t>(writer_.Received()); }

  TransferLine &line_;
  ReplyFileWriter &writer_;
  Decoder decoder_;
  FrameType lastType_ = FrameType::ZRINIT;
  std::uint32_t lastValue_ = 0;
  std::vector<std::uint8_t> packet_ = std::vector<std::uint8_t>(kMaxSubpacket);
  bool haveFile_ = false;
  std::int64_t announcedSize_ = -1;
  int errors_ = 0;
};

int ZmodemReceiver::TakeFileInfo() {
  std::size_t length = 0;
  int end = 0;
  const int r = decoder_.ReadSubpacket(packet_.data(), packet_.size(), length, end);
  if (r < 0)
    return r;
  if (r != kGood)
    return r;
  announcedSize_ = ParseFileSize(packet_.data(), length);
  return kGood;
}

int ZmodemReceiver::ReceiveData() {
  for (;;) {
    std::size_t length = 0;
    int end = 0;
    const int r = decoder_.ReadSubpacket(packet_.data(), packet_.size(), length, end);
    if (r == kAborted || r == kLineLost)
      return r;
    if (r == kCancelledBySender)
      return r;
    if (r != kGood) {
      // Damaged, over-long or cut short: ask for the data again from the last good byte.
      if (++errors_ > kMaxErrors)
        return kTransferFailed;
      line_.DropPending();
      Send(FrameType::ZRPOS, Position());
      return kGood;
    }
    if (!writer_.Write(packet_.data(), length)) {
      line_.Message(writer_.ErrorText());
      return FailureForWrite(writer_);
    }
    if (length > 0)
      errors_ = 0;
    line_.Progress(static_cast<long>(writer_.Received()));
    switch (end) {
    case kZcrcw:
      Send(FrameType::ZACK, Position());
      return kGood;
    case kZcrcq:
      Send(FrameType::ZACK, Position());
      break;
    case kZcrce:
      return kGood;
    default: // ZCRCG: more follows at once
      break;
    }
  }
}

int ZmodemReceiver::Finish() {
  // The file is whole; the rest of the session is courtesy, so a sender whose closing
  // frames get lost does not hold us up.
  for (int tries = 0; tries < 3; ++tries) {
    Header header;
    const int r = decoder_.ReadHeader(header, kFinTimeoutMs);
    if (r == kTimedOut) {
      Resend();
      continue;
    }
    if (r < 0 || r == kCancelledBySender)
      return kTransferOk;
    if (r != kGood)
      continue;
    switch (header.type) {
    case FrameType::ZFIN: {
      Send(FrameType::ZFIN, 0);
      for (int got = 0; got < 2;) {
        const int c = line_.Get(kOverTimeoutMs);
        if (c < 0)
          break;
        if (c == 'O')
          ++got;
      }
      return kTransferOk;
    }
    case FrameType::ZFILE:
      // One file is the reply; any further ones are skipped.
      {
        std::size_t length = 0;
        int end = 0;
        decoder_.ReadSubpacket(packet_.data(), packet_.size(), length, end);
        Send(FrameType::ZSKIP, 0);
        break;
      }
    case FrameType::ZEOF:
    case FrameType::ZRQINIT:
      SendInit();
      break;
    default:
      break;
    }
  }
  return kTransferOk;
}

int ZmodemReceiver::Run() {
  line_.Send("rz\r");
  SendInit();
  int initTries = 0;
  for (;;) {
    Header header;
    const int r = decoder_.ReadHeader(header, kHeaderTimeoutMs);
    if (r == kAborted || r == kLineLost)
      return Fail(FailureForRead(r));
    if (r == kCancelledBySender) {
      line_.Message("Cancelled by the sender");
      return kTransferCancelled;
    }
    if (r == kTimedOut || r != kGood) {
      if (r == kTimedOut && !haveFile_ && ++initTries >= kInitTries)
        return Fail(kTransferTimedOut);
      if (++errors_ > kMaxErrors + (haveFile_ ? 0 : kInitTries))
        return Fail(r == kTimedOut ? kTransferTimedOut : kTransferFailed);
      if (haveFile_)
        Send(FrameType::ZRPOS, Position());
      else
        Resend();
      continue;
    }
    switch (header.type) {
    case FrameType::ZRQINIT:
      if (!haveFile_)
        SendInit();
      break;
    case FrameType::ZSINIT: {
      std::size_t length = 0;
      int end = 0;
      const int s = decoder_.ReadSubpacket(packet_.data(), kMaxAttention, length, end);
      if (s == kAborted || s == kLineLost)
        return Fail(FailureForRead(s));
      if (s == kGood)
        Send(FrameType::ZACK, 1);
      else
        Send(FrameType::ZNAK, 0);
      break;
    }
    case FrameType::ZFILE: {
      if (haveFile_ && writer_.Received() > 0) {
        Send(FrameType::ZRPOS, Position());
        break;
      }
      const int s = TakeFileInfo();
      if (s == kAborted || s == kLineLost)
        return Fail(FailureForRead(s));
      if (s != kGood) {
        if (++errors_ > kMaxErrors)
          return Fail(kTransferFailed);
        Send(FrameType::ZNAK, 0);
        break;
      }
      haveFile_ = true;
      Send(FrameType::ZRPOS, 0);
      break;
    }
    case FrameType::ZDATA: {
      if (!haveFile_) {
        SendInit();
        break;
      }
      if (header.value != Position()) {
        if (++errors_ > kMaxErrors)
          return Fail(kTransferFailed);
        line_.DropPending();
        Send(FrameType::ZRPOS, Position());
        break;
      }
      const int s = ReceiveData();
      if (s == kAborted || s == kLineLost)
        return Fail(FailureForRead(s));
      if (s == kCancelledBySender) {
        line_.Message("Cancelled by the sender");
        return kTransferCancelled;
      }
      if (s < 0)
        return Fail(s);
      break;
    }
    case FrameType::ZEOF:
      if (!haveFile_ || header.value != Position())
        break; // a stale ZEOF: the sender goes back to our ZRPOS
      if (announcedSize_ >= 0 && writer_.Received() < announcedSize_) {
        line_.Message("The file is shorter than announced");
        return Fail(kTransferFailed);
      }
      SendInit();
      return Finish();
    case FrameType::ZFIN:
      Send(FrameType::ZFIN, 0);
      line_.Message("The sender sent no file");
      return kTransferFailed;
    case FrameType::ZNAK:
      Resend();
      break;
    case FrameType::ZCHALLENGE:
      Send(FrameType::ZACK, header.value);
      break;
    case FrameType::ZFREECNT:
      Send(FrameType::ZACK, 0xFFFFFFFFu);
      break;
    case FrameType::ZCOMMAND:
      // A reply never comes as a command, and we run none.
      line_.Message("The sender asked to run a command");
      return Fail(kTransferFailed);
    case FrameType::ZABORT:
    case FrameType::ZFERR:
    case FrameType::ZCAN:
      Send(FrameType::ZFIN, 0);
      line_.Message("Cancelled by the sender");
      return kTransferCancelled;
    default:
      break;
    }
  }
}

} // namespace

int ReceiveZmodem(TransferLine &line, ReplyFileWriter &writer) {
  ZmodemReceiver receiver(line, writer);
  return receiver.Run();
}

} // namespace hostlink::transfer
