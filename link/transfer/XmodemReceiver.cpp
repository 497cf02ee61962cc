// XMODEM (128-byte blocks, CRC-16 or the arithmetic checksum), XMODEM-1K (1024-byte STX
// blocks mixed with 128-byte ones) and YMODEM (batch: block 0 carries the name and size,
// an empty block 0 ends the batch). Stop-and-wait: the ACK goes out before the block is
// written, so the sender prepares the next block while we store this one.
#include "link/transfer/Crc.h"
#include "link/transfer/Receivers.h"

#include <array>
#include <cstring>

namespace hostlink::transfer {

namespace {

constexpr std::uint8_t kSoh = 0x01;
constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kEot = 0x04;
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kNak = 0x15;
constexpr std::uint8_t kCan = 0x18;
constexpr std::uint8_t kCrcPrompt = 'C';

constexpr int kStartTimeoutMs = 3000;  // between prompts while the sender has not started
constexpr int kBlockTimeoutMs = 10000; // for the next block
constexpr int kCharTimeoutMs = 1000;   // inside a block
constexpr int kQuietMs = 1000;         // a purge ends after this much silence
constexpr int kShortQuietMs = 100;     // the same after a whole block
constexpr int kCrcPrompts = 4;         // plain XMODEM falls back to the checksum after these
constexpr int kStartTries = 10;
constexpr int kMaxErrors = 10;
// Bytes that are no block start, accepted before they count as one error.
constexpr int kMaxGarbage = 2 * 1029;

enum class Event { Block, Eot, Cancelled, Bad };

struct Block {
  int number = 0;
  std::size_t size = 0;
  std::array<std::uint8_t, 1024 + 4> raw{}; // number, complement, data, check
  const std::uint8_t *Data() const { return raw.data() + 2; }
};

class XmodemReceiver {
public:
  XmodemReceiver(TransferLine &line, ReplyFileWriter &writer, XmodemVariant variant)
      : line_(line), writer_(writer), variant_(variant) {}

  int Run();

private:
  // The next event within timeoutMs: Block, Eot, Cancelled or Bad; or a negative read result.
  int Next(Event &event, int timeoutMs);
  int ReadBlockBody(std::size_t size);
  bool CheckBlock(std::size_t size);
  int Fail(int result);
  int CancelSender(int result);
  // Receives data blocks 1.. until EOT; 0 when the file ended properly.
  int ReceiveData(bool started);
  // YMODEM block 0: takes the size; false when it is the batch's empty end block.
  bool TakeHeader(const Block &block);
  int ReceiveBatch();
  void Prompt() { line_.SendByte(crc_ ? kCrcPrompt : kNak); }

  TransferLine &line_;
  ReplyFileWriter &writer_;
  XmodemVariant variant_;
  bool crc_ = true;
  // Plain XMODEM may have prompted with both 'C' and NAK: the first block then tells.
  bool modeUnsure_ = false;
  Block block_;
  std::int64_t announcedSize_ = -1;
  bool skippedGarbage_ = false; // Next passed over bytes that were no block start
  int purgeMs_ = kQuietMs;      // after a Bad event: the silence to wait for
};

int XmodemReceiver::CancelSender(int result) {
  static const std::uint8_t cancel[] = {kCan, kCan, kCan, kCan, kCan, 8, 8, 8, 8, 8};
  line_.Send(cancel, sizeof cancel);
  return result;
}

int XmodemReceiver::Fail(int result) {
  if (result == kTransferAborted || result == kTransferFailed || result == kTransferFileError ||
      result == kTransferTimedOut || result == kTransferTooLong)
    return CancelSender(result);
  return result;
}

int XmodemReceiver::ReadBlockBody(std::size_t size) {
  const std::size_t checkSize = crc_ ? 2 : 1;
  return line_.ReadExact(block_.raw.data(), 2 + size + checkSize, kCharTimeoutMs);
}

bool XmodemReceiver::CheckBlock(std::size_t size) {
  const std::uint8_t *raw = block_.raw.data();
  if ((raw[0] ^ raw[1]) != 0xFF)
    return false;
  const std::uint8_t *data = raw + 2;
  if (!crc_ || modeUnsure_) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < size; ++i)
      sum = static_cast<std::uint8_t>(sum + data[i]);
    if (sum == data[size]) {
      crc_ = false;
      modeUnsure_ = false;
      return true;
    }
    if (!modeUnsure_)
      return false;
    // The sender may have answered the 'C': one more byte makes it a CRC block.
    const int extra = line_.Get(kCharTimeoutMs);
    if (extra < 0)
      return false;
    block_.raw[2 + size + 1] = static_cast<std::uint8_t>(extra);
  }
  const std::uint16_t crc = Crc16(data, size);
  const bool good = crc == ((data[size] << 8) | data[size + 1]);
  if (good && modeUnsure_) {
    crc_ = true;
    modeUnsure_ = false;
  }
  return good;
}

int XmodemReceiver::Next(Event &event, int timeoutMs) {
  int garbage = 0;
  skippedGarbage_ = false;
  for (;;) {
    // Garbage followed by silence is a block that went wrong: no need to wait the full
    // time-out before asking for it again.
    const int c = line_.Get(garbage > 0 ? kCharTimeoutMs : timeoutMs);
    if (c == kTimedOut && garbage > 0) {
      event = Event::Bad;
      purgeMs_ = 0;
      return 0;
    }
    if (c < 0)
      return c;
    switch (c) {
    case kSoh:
    case kStx: {
      const std::size_t size = c == kSoh ? 128 : 1024;
      const int r = ReadBlockBody(size);
      if (r == kAborted || r == kLineLost)
        return r;
      if (r < 0 || !CheckBlock(size)) {
        // A whole block with a bad check leaves the sender waiting: little to purge. A
        // block cut short ended in silence: nothing to purge.
        event = Event::Bad;
        purgeMs_ = r < 0 ? 0 : kShortQuietMs;
        return 0;
      }
      block_.number = block_.raw[0];
      block_.size = size;
      event = Event::Block;
      return 0;
    }
    case kEot:
      event = Event::Eot;
      return 0;
    case kCan: {
      // Two in a row cancel; a lone one is line noise.
      const int next = line_.Get(kCharTimeoutMs);
      if (next == kCan) {
        event = Event::Cancelled;
        return 0;
      }
      if (next == kAborted || next == kLineLost)
        return next;
      if (next >= 0)
        line_.Unget();
      break;
    }
    default:
      break;
    }
    skippedGarbage_ = true;
    if (++garbage > kMaxGarbage) {
      event = Event::Bad;
      purgeMs_ = kQuietMs;
      return 0;
    }
  }
}

int XmodemReceiver::ReceiveData(bool started) {
  int expected = 1;
  int errors = 0;
  int startTries = 0;
  bool eotSeen = false;
  for (;;) {
    Event event{};
    const int r = Next(event, started ? kBlockTimeoutMs : kStartTimeoutMs);
    if (r == kAborted || r == kLineLost)
      return Fail(FailureForRead(r));
    if (r == kTimedOut) {
      if (!started && !eotSeen) {
        if (++startTries >= kStartTries)
          return Fail(kTransferTimedOut);
        if (variant_ == XmodemVariant::Xmodem && crc_ && startTries >= kCrcPrompts) {
          crc_ = false;
          modeUnsure_ = true;
        }
        Prompt();
        continue;
      }
      if (++errors > kMaxErrors)
        return Fail(kTransferTimedOut);
      line_.SendByte(kNak);
      continue;
    }
    switch (event) {
    case Event::Cancelled:
      line_.Message("Cancelled by the sender");
      return kTransferCancelled;
    case Event::Bad: {
      eotSeen = false;
      if (++errors > kMaxErrors)
        return Fail(kTransferFailed);
      const int p = purgeMs_ > 0 ? line_.Purge(purgeMs_) : 0;
      if (p < 0)
        return Fail(FailureForRead(p));
      if (started)
        line_.SendByte(kNak);
      else
        Prompt();
      continue;
    }
    case Event::Eot:
      // An EOT could be a damaged block start or noise: it counts once the sender repeats
      // it right after our NAK.
      if (!eotSeen || skippedGarbage_) {
        eotSeen = true;
        line_.SendByte(kNak);
        continue;
      }
      line_.SendByte(kAck);
      return kTransferOk;
    case Event::Block:
      break;
    }
    eotSeen = false;
    if (block_.number == (expected & 0xFF)) {
      line_.SendByte(kAck);
      started = true;
      errors = 0;
      ++expected;
      if (!writer_.Write(block_.Data(), block_.size)) {
        line_.Message(writer_.ErrorText());
        return Fail(FailureForWrite(writer_));
      }
      line_.Progress(static_cast<long>(writer_.Kept()));
    } else if (block_.number == ((expected - 1) & 0xFF)) {
      // Our ACK was lost and the sender repeated the block; YMODEM's block 0 is answered
      // with a new prompt as well, since the sender waits for one.
      line_.SendByte(kAck);
      if (expected == 1 && variant_ == XmodemVariant::Ymodem)
        Prompt();
    } else {
      line_.Message("Block out of sequence");
      return Fail(kTransferFailed);
    }
  }
}

bool XmodemReceiver::TakeHeader(const Block &block) {
  const std::uint8_t *data = block.Data();
  if (data[0] == 0)
    return false;
  const auto *nameEnd = static_cast<const std::uint8_t *>(std::memchr(data, 0, block.size));
  announcedSize_ = -1;
  if (!nameEnd)
    return true;
  std::int64_t size = 0;
  bool digits = false;
  for (const std::uint8_t *p = nameEnd + 1; p < data + block.size && *p >= '0' && *p <= '9'; ++p) {
    if (size > (std::int64_t{1} << 50))
      return true; // absurd: treat as no size
    size = size * 10 + (*p - '0');
    digits = true;
  }
  if (digits) {
    announcedSize_ = size;
    writer_.SetLimit(size);
  }
  return true;
}

int XmodemReceiver::ReceiveBatch() {
  // Block 0 of the file.
  int tries = 0;
  int errors = 0;
  for (;;) {
    Event event{};
    const int r = Next(event, kStartTimeoutMs);
    if (r == kAborted || r == kLineLost)
      return Fail(FailureForRead(r));
    if (r == kTimedOut) {
      if (++tries >= kStartTries)
        return Fail(kTransferTimedOut);
      Prompt();
      continue;
    }
    if (event == Event::Cancelled)
      return kTransferCancelled;
    if (event == Event::Block && block_.number == 0)
      break;
    if (++errors > kMaxErrors)
      return Fail(kTransferFailed);
    if (event == Event::Eot) {
      line_.SendByte(kAck); // a sender finishing a batch we never saw
      continue;
    }
    const int p = purgeMs_ > 0 ? line_.Purge(purgeMs_) : 0;
    if (p < 0)
      return Fail(FailureForRead(p));
    Prompt();
  }
  if (!TakeHeader(block_)) {
    line_.SendByte(kAck);
    line_.Message("The sender sent no file");
    return kTransferFailed;
  }
  line_.SendByte(kAck);
  Prompt();
  const int r = ReceiveData(false);
  if (r != kTransferOk)
    return r;
  if (announcedSize_ >= 0 && writer_.Received() < announcedSize_) {
    line_.Message("The file is shorter than announced");
    return Fail(kTransferFailed);
  }
  // The file is complete; the batch's end block is a courtesy we wait for briefly.
  Prompt();
  for (int endTries = 0; endTries < 2; ++endTries) {
    Event event{};
    const int e = Next(event, kStartTimeoutMs);
    if (e == kAborted || e == kLineLost || event == Event::Cancelled)
      return kTransferOk;
    if (e == kTimedOut) {
      Prompt();
      continue;
    }
    if (event == Event::Eot) {
      line_.SendByte(kAck); // the sender repeats its EOT: our ACK was lost
      continue;
    }
    if (event == Event::Block && block_.number == 0) {
      if (block_.Data()[0] == 0) {
        line_.SendByte(kAck);
      } else {
        CancelSender(0); // one file is all a reply needs
      }
      return kTransferOk;
    }
    if (event == Event::Bad) {
      line_.Purge(kQuietMs);
      Prompt();
    }
  }
  return kTransferOk;
}

int XmodemReceiver::Run() {
  Prompt();
  if (variant_ == XmodemVariant::Ymodem)
    return ReceiveBatch();
  return ReceiveData(false);
}

} // namespace

int ReceiveXmodem(TransferLine &line, ReplyFileWriter &writer, XmodemVariant variant) {
  XmodemReceiver receiver(line, writer, variant);
  return receiver.Run();
}

} // namespace hostlink::transfer
