// Kermit receiver: Send-Init negotiation, then F, A, D and Z packets of one file and the
// B that ends the batch. Each packet is acknowledged (data packets not while streaming, as
// the sender may offer on a reliable line); a damaged or missing packet is NAKed, a
// repeated one answered with our last reply. The file's name is never used.
#include "link/transfer/KermitCodec.h"
#include "link/transfer/Receivers.h"

#include <string>

namespace hostlink::transfer {

namespace {

using namespace kermit;

constexpr int kInitTimeoutMs = 10000;
constexpr int kMaxErrors = 10;
constexpr int kAbortAnswerMs = 2000;

class KermitReceiver {
public:
  KermitReceiver(TransferLine &line, ReplyFileWriter &writer)
      : line_(line), writer_(writer), reader_(line) {}
  int Run();

private:
  void SendPacket(int seq, char type, const std::string &data, int blockCheck) {
    lastReply_ = EncodePacket(seq, type, reinterpret_cast<const std::uint8_t *>(data.data()),
                              data.size(), blockCheck, params_);
    line_.Send(lastReply_.data(), lastReply_.size());
  }
  void Ack(int seq, const std::string &data = {}) {
    SendPacket(seq, 'Y', data, params_.blockCheck);
  }
  void Nak(int seq) {
    const auto nak = EncodePacket(seq, 'N', nullptr, 0, params_.blockCheck, params_);
    line_.Send(nak.data(), nak.size());
  }
  // Tells the sender why we stop (an E packet), unless it stopped or the line is gone.
  int Fail(int result, const std::string &why) {
    line_.Message(why);
    if (result != kTransferLineLost && result != kTransferCancelled)
      SendPacket(expected_, 'E', why, params_.blockCheck);
    return result;
  }
  int PacketTimeoutMs() const { return started_ ? params_.timeoutSeconds * 1000 : kInitTimeoutMs; }
  int OnPacket(const Packet &packet, bool &done);

  TransferLine &line_;
  ReplyFileWriter &writer_;
  PacketReader reader_;
  Parameters params_;
  std::vector<std::uint8_t> lastReply_;
  std::vector<std::uint8_t> decoded_;
  int expected_ = 0;
  bool started_ = false; // Send-Init done
  bool haveFile_ = false;
  bool fileDone_ = false;
  std::int64_t announcedSize_ = -1;
};

int KermitReceiver::OnPacket(const Packet &packet, bool &done) {
  switch (packet.type) {
  case 'S':
  case 'I': {
    // Streaming has no recovery: only a line known to lose nothing may carry it.
    const Agreement agreement = Negotiate(ParseSendInit(packet.data), line_.ReliableLine());
    // Our answer still goes out with check 1; the agreed settings hold from the next packet.
    Parameters answerTo = params_;
    answerTo.eol = agreement.agreed.eol;
    answerTo.padCount = agreement.agreed.padCount;
    answerTo.padChar = agreement.agreed.padChar;
    params_ = answerTo;
    SendPacket(packet.seq, 'Y', std::string(agreement.ackData.begin(), agreement.ackData.end()), 1);
    params_ = agreement.agreed;
    started_ = true;
    if (packet.type == 'S')
      expected_ = (expected_ + 1) & 63;
    return kTransferOk;
  }
  case 'F':
  case 'X':
    if (!started_)
      return Fail(kTransferFailed, "File header before Send-Init");
    if (fileDone_) {
      // One file is the reply; it is complete, so the rest of the batch is refused.
      Fail(kTransferFailed, "Only one file is accepted");
      done = true;
      return kTransferOk;
    }
    haveFile_ = true;
    Ack(packet.seq);
    break;
  case 'A':
    if (!haveFile_)
      return Fail(kTransferFailed, "Attributes before a file header");
    announcedSize_ = AttributeLength(packet.data);
    Ack(packet.seq, "Y");
    break;
  case 'D': {
    if (!haveFile_ || fileDone_)
      return Fail(kTransferFailed, "Data outside a file");
    decoded_.clear();
    if (!DecodeData(packet.data, params_, decoded_))
      return Fail(kTransferFailed, "Malformed data packet");
    // Stored before it is acknowledged: a packet we cannot keep is answered with our
    // E packet instead, which the sender then sees in place of the ACK it waits for.
    if (!writer_.Write(decoded_.data(), decoded_.size()))
      return Fail(FailureForWrite(writer_), writer_.ErrorText());
    if (!params_.streaming)
      Ack(packet.seq);
    line_.Progress(static_cast<long>(writer_.Kept()));
    break;
  }
  case 'Z':
    if (!haveFile_)
      return Fail(kTransferFailed, "End of file without a file");
    if (!packet.data.empty() && packet.data[0] == 'D') {
      Ack(packet.seq);
      line_.Message("The sender discarded the file");
      return kTransferCancelled;
    }
    if (announcedSize_ >= 0 && writer_.Kept() < announcedSize_)
      return Fail(kTransferFailed, "The file is shorter than announced");
    Ack(packet.seq);
    fileDone_ = true;
    break;
  case 'B':
    Ack(packet.seq);
    if (!fileDone_) {
      line_.Message("The sender sent no file");
      return kTransferFailed;
    }
    done = true;
    return kTransferOk;
  case 'E':
    line_.Message("The sender stopped: " + std::string(packet.data.begin(), packet.data.end()));
    return kTransferCancelled;
  default:
    return Fail(kTransferFailed, std::string("Unexpected packet type ") + packet.type);
  }
  expected_ = (expected_ + 1) & 63;
  return kTransferOk;
}

int KermitReceiver::Run() {
  int errors = 0;
  for (;;) {
    // Kermit senders pause about a second before their Send-Init (time to escape back to
    // the local program); a NAK meanwhile only makes them send it twice.
    line_.SetTimeoutFloor(started_ ? 200 : 2500);
    Packet packet;
    const int r = reader_.Read(packet, params_.blockCheck, PacketTimeoutMs());
    if (r == kAborted) {
      // Senders clear their input before they wait for an answer, so the E packet goes
      // out as the answer to the packet that is on its way.
      line_.StopWatchingAbort();
      reader_.Read(packet, params_.blockCheck, kAbortAnswerMs);
      return Fail(kTransferAborted, "Transfer cancelled");
    }
    if (r == kLineLost) {
      if (fileDone_)
        return kTransferOk; // the sender left before its closing B: the file is whole
      return Fail(kTransferLineLost, "Line lost");
    }
    if (r == kTimedOut || r == kBadPacket) {
      // The file is complete: the closing B is a courtesy we need not wait long for.
      if (fileDone_ && r == kTimedOut)
        return kTransferOk;
      if (++errors > kMaxErrors)
        return Fail(r == kTimedOut ? kTransferTimedOut : kTransferFailed, "Too many retries");
      Nak(expected_);
      continue;
    }
    if (packet.seq != expected_) {
      const bool previous = packet.seq == ((expected_ + 63) & 63);
      if (previous && !(params_.streaming && packet.type == 'D')) {
        // Our answer was lost: repeat it.
        line_.Send(lastReply_.data(), lastReply_.size());
      } else if (!previous) {
        if (params_.streaming && started_)
          return Fail(kTransferFailed, "Packet lost while streaming");
        if (++errors > kMaxErrors)
          return Fail(kTransferFailed, "Too many retries");
        Nak(expected_);
      }
      continue;
    }
    bool done = false;
    const int result = OnPacket(packet, done);
    if (result != kTransferOk || done)
      return result;
    errors = 0;
  }
}

} // namespace

int ReceiveKermit(TransferLine &line, ReplyFileWriter &writer) {
  KermitReceiver receiver(line, writer);
  return receiver.Run();
}

} // namespace hostlink::transfer
