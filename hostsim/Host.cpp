/*
 * Plays the host's side of a call as a state machine on stage_: Receive hands the client's bytes
 * to the log-on, frame or transfer code by stage. In the frame stage bytes collect in
 * frameBuffer_, ProcessFrames cuts whole frames from it, HandleFrame checks and answers them, and
 * SendReply builds the reply, works in the configured faults and sends it at once or from a timer.
 * A reply too long for one frame moves the stage to Transfer until TransferEnded brings it back.
 * StartLogOn or StartFrames must come first, since input in stage None is dropped.
 */
#include "hostsim/Host.h"

#include "hostsim/Logger.h"
#include "hostsim/TimeScale.h"
#include "hostsim/TransferRelay.h"

#include <algorithm>
#include <cstring>

namespace hostsim {

namespace {

constexpr char kHostPrompt[] = "\r\n\r\nQRB CUSTOMER INFORMATION SYSTEM\r\nPlease log-on: ";
constexpr char kReady[] = "\r\nDOZ READY\r\n";
constexpr int kPartialFrameMs = 10000;
// However small the time scale, a frame's bytes get this long to arrive.
constexpr int kPartialFrameFloorMs = 250;

// Matches the mark in either byte order, so a frame is found whichever order its sender writes.
// Four bytes must be readable at p.
bool IsMark(const char *p) {
  static const char low[4] = {0x04, 0x03, 0x02, 0x01};
  static const char high[4] = {0x01, 0x02, 0x03, 0x04};
  return std::memcmp(p, low, 4) == 0 || std::memcmp(p, high, 4) == 0;
}

} // namespace

// options and data are kept by reference, so both must outlive the host. The timer drops the whole
// buffer: otherwise the next frame's first bytes would be taken for the missing end of the broken
// one.
Host::Host(int session, const SimOptions &options, const HostData &data, QObject *parent)
    : QObject(parent), session_(session), options_(options), data_(data) {
  partialFrameTimer_.setSingleShot(true);
  connect(&partialFrameTimer_, &QTimer::timeout, this, [this] {
    Log(QStringLiteral("incomplete frame dropped after waiting: %1 bytes")
            .arg(frameBuffer_.size()));
    frameBuffer_.clear();
  });
}

void Host::Log(const QString &text) const {
  Logger::Line(session_, text);
}

void Host::Send(const QByteArray &bytes, double bytesPerSecond) {
  if (send)
    send(bytes, bytesPerSecond);
}

void Host::Shutdown() {
  partialFrameTimer_.stop();
}

// A delayed reply is not cancelled here; it finds stage None when its timer fires and sends
// nothing. Sequence numbers and discardBytes_ are left to StartFrames, and requestsAnswered_ runs
// on, so fault counts span calls.
void Host::Reset() {
  stage_ = Stage::None;
  frameBuffer_.clear();
  typed_.Clear();
  partialFrameTimer_.stop();
  replyPending_ = false;
  pendingCopy_.clear();
}

void Host::Leave() {
  stage_ = Stage::None;
}

// ---------------------------------------------------------------- log-on

void Host::StartLogOn() {
  stage_ = Stage::LogOn;
  logOnFailures_ = 0;
  typed_.Clear();
  Log(QStringLiteral("host log-on: prompting"));
  // The stage is tested again because the call may have ended or left the host during the wait.
  QTimer::singleShot(ScaledMs(500), this, [this] {
    if (stage_ == Stage::LogOn)
      Send(kHostPrompt);
  });
}

// Both sequence counters start afresh: the client's first frame is expected as 1, and the first
// reply goes out as 1.
void Host::StartFrames() {
  Send(kReady);
  stage_ = Stage::Frames;
  frameBuffer_.clear();
  discardBytes_ = 0;
  expectedSequence_ = 1;
  replySequence_ = 0;
  replyPending_ = false;
  pendingCopy_.clear();
  Log(QStringLiteral("host ready for frames"));
}

void Host::Receive(const QByteArray &bytes) {
  switch (stage_) {
  case Stage::None:
    return;
  case Stage::LogOn:
    LogOnInput(bytes);
    return;
  case Stage::Frames:
    FrameInput(bytes);
    return;
  case Stage::Transfer:
    TransferData(bytes);
    return;
  }
}

void Host::LogOnInput(const QByteArray &bytes) {
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    QByteArray line;
    if (!typed_.Take(bytes[i], &line))
      continue;
    LogOnLine(line.trimmed());
    if (stage_ != Stage::LogOn) {
      // The bytes behind the accepted host word may already be a frame, so they go back through
      // Receive, which now picks the handler of the new stage.
      Receive(bytes.mid(i + 1));
      return;
    }
  }
}

void Host::LogOnLine(const QByteArray &line) {
  Log(QStringLiteral("host log-on: host word %1").arg(Logger::Printable(line)));
  if (line.toUpper() == options_.hostWord.toUpper().toLatin1()) {
    Log(QStringLiteral("host log-on: accepted"));
    StartFrames();
    return;
  }
  // Two wrong words bring the prompt again, the third refuses. StartLogOn clears the count, so
  // each direct call gets its own three tries.
  if (++logOnFailures_ >= 3) {
    Send("\r\nLOG-ON REFUSED\r\n");
    if (hangUpWhenSent)
      hangUpWhenSent(QStringLiteral("three wrong host words"));
    return;
  }
  Send("\r\nINVALID HOST NAME");
  Send(kHostPrompt);
}

// ---------------------------------------------------------------- transfer

void Host::TransferData(const QByteArray &bytes) {
  // A frame from the client means its receiver is done, whatever the sender thinks.
  transferScan_.append(bytes);
  for (qsizetype i = 0;
       i + static_cast<qsizetype>(hostlink::frame::kHeaderSize) <= transferScan_.size(); ++i) {
    const char *p = transferScan_.constData() + i;
    // The mark alone could turn up in transfer data, so the check value must fit too: the CRC over
    // a whole header, its own check included, comes to zero.
    if (IsMark(p) && hostlink::frame::Crc16(reinterpret_cast<const std::uint8_t *>(p),
                                            hostlink::frame::kHeaderSize) == 0) {
      const QByteArray rest = transferScan_.mid(i);
      // stopTransfer has to lead to TransferEnded before it returns. ProcessFrames works only in
      // stage Frames, and a later TransferEnded would clear the frame just put in the buffer.
      if (stopTransfer)
        stopTransfer(QStringLiteral("client sent a frame"));
      FrameInput(rest);
      return;
    }
  }
  // The kept tail lets a header split over two deliveries still be found, so it must never be
  // shorter than kHeaderSize - 1 bytes.
  if (transferScan_.size() > 128)
    transferScan_.remove(0, transferScan_.size() - 64);
  if (transferInput)
    transferInput(bytes);
}

// Does nothing outside a transfer, so a relay that ends after Leave or Reset cannot bring the
// frame stage back.
void Host::TransferEnded() {
  if (stage_ == Stage::Transfer) {
    stage_ = Stage::Frames;
    frameBuffer_.clear();
    replyPending_ = false;
  }
}

// ---------------------------------------------------------------- frames

void Host::FrameInput(const QByteArray &bytes) {
  if (bytes.isEmpty())
    return;
  frameBuffer_.append(bytes);
  // Past 64 KiB the oldest bytes go, and ProcessFrames finds its place again at the next mark.
  if (frameBuffer_.size() > 64 * 1024)
    frameBuffer_.remove(0, frameBuffer_.size() - 64 * 1024);
  // While a delayed reply is pending, input only collects; the reply's timer calls ProcessFrames
  // afterwards.
  if (!replyPending_)
    ProcessFrames();
}

// Takes frames until the buffer holds no whole one, a reply is pending or the stage changes. Each
// pass either removes bytes or returns, which is what ends the loop.
void Host::ProcessFrames() {
  using namespace hostlink::frame;
  while (!replyPending_ && stage_ == Stage::Frames) {
    // The rest of a refused body may come in several deliveries. With 5000 bytes to drop and 1000
    // in the buffer, 4000 stay owed to later calls.
    if (discardBytes_ > 0) {
      const qsizetype n = std::min<qsizetype>(discardBytes_, frameBuffer_.size());
      frameBuffer_.remove(0, n);
      discardBytes_ -= n;
      if (discardBytes_ > 0)
        return;
    }
    // Resynchronise on the byte-order mark; anything before it is line garbage.
    const qsizetype size = frameBuffer_.size();
    qsizetype start = 0;
    while (start + 4 <= size && !IsMark(frameBuffer_.constData() + start))
      ++start;
    // With no mark in sight the last three bytes stay, as they may begin one: of 10 such bytes, 7
    // are dropped.
    const qsizetype garbage = start + 4 <= size ? start : std::max<qsizetype>(0, size - 3);
    if (garbage > 0) {
      Log(QStringLiteral("ignored %1 bytes outside frames: %2")
              .arg(garbage)
              .arg(Logger::Printable(frameBuffer_.left(garbage), 40)));
      frameBuffer_.remove(0, garbage);
    }
    if (frameBuffer_.size() < 4)
      return;
    if (frameBuffer_.size() < static_cast<qsizetype>(kHeaderSize)) {
      if (!frameBuffer_.isEmpty())
        partialFrameTimer_.start(std::max(ScaledMs(kPartialFrameMs), kPartialFrameFloorMs));
      return;
    }
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(frameBuffer_.constData());
    Header h;
    ByteOrder order;
    if (!DecodeHeader(bytes, h, &order)) {
      Log(QStringLiteral("frame header check value wrong: ignored"));
      // Only the mark is removed, not a header's length, so a real frame that starts within these
      // bytes is still found.
      frameBuffer_.remove(0, 4);
      continue;
    }
    if (h.bodyLength > kMaxBody) {
      Log(QStringLiteral("frame announces %1 body bytes, above %2: refused")
              .arg(h.bodyLength)
              .arg(kMaxBody));
      frameBuffer_.remove(0, static_cast<qsizetype>(kHeaderSize));
      discardBytes_ = h.bodyLength + static_cast<long>(kCheckSize);
      SendHostError(h, QStringLiteral("MESSAGE TOO LONG - %1 BYTES").arg(h.bodyLength));
      continue;
    }
    // A frame without a body carries no body check value either, so it ends with its header.
    const qsizetype total =
        static_cast<qsizetype>(kHeaderSize) + (h.bodyLength ? h.bodyLength + kCheckSize : 0);
    if (frameBuffer_.size() < total) {
      partialFrameTimer_.start(std::max(ScaledMs(kPartialFrameMs), kPartialFrameFloorMs));
      return;
    }
    partialFrameTimer_.stop();
    QByteArray body;
    if (h.bodyLength) {
      // A damaged body gets no answer and leaves expectedSequence_ alone, so the client can send
      // the frame again under the same number.
      if (!BodyCheckOk(bytes + kHeaderSize, h.bodyLength)) {
        Log(QStringLiteral("frame seq %1: body check value wrong: ignored").arg(h.sequence));
        frameBuffer_.remove(0, total);
        continue;
      }
      body = frameBuffer_.mid(static_cast<qsizetype>(kHeaderSize), h.bodyLength);
    }
    // Removed before it is handled; otherwise the pass that follows a delayed reply would find the
    // same frame again.
    frameBuffer_.remove(0, total);
    HandleFrame(h, order, body);
  }
}

// A negative count means every request, 0 none, and 2 the first two. Within one reply the answer
// stays the same because SendReply raises requestsAnswered_ only after its last test.
bool Host::FaultApplies(int count) const {
  return count < 0 || requestsAnswered_ < count;
}

void Host::HandleFrame(const hostlink::frame::Header &h, hostlink::frame::ByteOrder order,
                       const QByteArray &body) {
  using namespace hostlink::frame;
  const std::string user(h.userId.begin(), h.userId.end());
  Log(QStringLiteral("frame in: seq %1 type %2 length %3 dial attempts %4 method %5 user '%6' "
                     "order %7 body %8")
          .arg(h.sequence)
          .arg(h.type)
          .arg(h.bodyLength)
          .arg(h.dialAttempts)
          .arg(h.accessMethod >= 32 && h.accessMethod < 127 ? QString(QLatin1Char(h.accessMethod))
                                                            : QStringLiteral("?"))
          .arg(Logger::Printable(QByteArray(user.data(), 16), 16))
          .arg(order == ByteOrder::LowFirst ? QStringLiteral("low first")
                                            : QStringLiteral("high first"))
          .arg(Logger::Printable(body, 90)));
  // Tested before the sequence, so a frame with a bad user ID does not use up its number. The
  // check value covers the first eight characters; an all-blank ID is refused even if its check
  // fits.
  const auto check = UserIdCheck(std::string_view(user).substr(0, 8));
  if (check != h.userIdCheck || user.find_first_not_of(' ') == std::string::npos) {
    Log(QStringLiteral("user ID check wrong"));
    SendHostError(h, QStringLiteral("INVALID USER ID"));
    return;
  }
  bool repeat = false;
  // After frame 5 the host expects 6: another 5 is a repeat, 6 is new, 8 is refused. Sequence 0 is
  // taken at any time and makes 1 the next number. The casts let 65535 wrap to 0.
  if (h.sequence == expectedSequence_ || h.sequence == 0) {
    expectedSequence_ = static_cast<std::uint16_t>(h.sequence + 1);
  } else if (h.sequence == static_cast<std::uint16_t>(expectedSequence_ - 1)) {
    repeat = true;
  } else {
    Log(QStringLiteral("sequence %1 out of order (expected %2)")
            .arg(h.sequence)
            .arg(expectedSequence_));
    SendHostError(h, QStringLiteral("MESSAGE OUT OF SEQUENCE"));
    return;
  }
  // A repeat answers again under the number the client may have missed.
  const std::uint16_t sequence = repeat && replySequence_ != 0
                                     ? replySequence_
                                     : static_cast<std::uint16_t>(replySequence_ + 1);
  replySequence_ = sequence;
  if (h.type == kTypeAccessMethod) {
    std::string answer(2, '\0');
    WriteWord(reinterpret_cast<std::uint8_t *>(answer.data()), 1,
              options_.otherByteOrder ? ByteOrder::HighFirst : ByteOrder::LowFirst);
    answer.push_back(options_.accessMethodAnswer);
    Log(QStringLiteral("access method request: answering %1")
            .arg(QLatin1Char(options_.accessMethodAnswer)));
    SendReply(h, sequence, {0, answer}, false);
    return;
  }
  if (h.type != kTypeRequest) {
    SendReply(h, sequence, {kStatusErrorText, "INVALID MESSAGE TYPE"}, false);
    return;
  }
  // A repeated request is looked up anew, as no earlier answer is stored, and it counts again
  // towards the faults.
  HostAnswer answer =
      data_.Answer(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
  if (FaultApplies(options_.hostError)) {
    answer = {kStatusErrorText, options_.hostErrorText.toStdString()};
  } else if (FaultApplies(options_.emptyReply)) {
    answer.body.clear();
  }
  SendReply(h, sequence, answer, true);
}

// An error uses up a reply number of its own and goes out without faults or delay, because
// isRequest is false.
void Host::SendHostError(const hostlink::frame::Header &request, const QString &text) {
  replySequence_ = static_cast<std::uint16_t>(replySequence_ + 1);
  SendReply(request, replySequence_, {hostlink::frame::kStatusErrorText, text.toStdString()},
            false);
}

// The reply echoes the request's type, dial attempts, access method and user ID. Its byte order
// comes from the options, not from the order the client used.
void Host::SendReply(const hostlink::frame::Header &request, std::uint16_t sequence,
                     const HostAnswer &answer, bool isRequest) {
  using namespace hostlink::frame;
  Header h;
  h.sequence = sequence;
  h.type = request.type;
  h.dialAttempts = request.dialAttempts;
  h.accessMethod = request.accessMethod;
  h.status = answer.status;
  h.userId = request.userId;
  h.userIdCheck = request.userIdCheck;
  const ByteOrder order = options_.otherByteOrder ? ByteOrder::HighFirst : ByteOrder::LowFirst;
  const bool faulty = isRequest;
  // Counted before this reply is: the first N replies come late.
  const bool late = faulty && FaultApplies(options_.lateReply);
  // At most one of these applies, the first that does: reply 3 goes out as 10, 2 or 0. Only the
  // header changes; replySequence_ keeps the true number, so later replies count on correctly.
  if (faulty && FaultApplies(options_.wrongSequence))
    h.sequence = static_cast<std::uint16_t>(sequence + 7);
  else if (faulty && FaultApplies(options_.repeatSequence))
    h.sequence = static_cast<std::uint16_t>(sequence - 1);
  else if (faulty && FaultApplies(options_.zeroSequence))
    h.sequence = 0;
  const bool longReply = answer.body.size() > kMaxBody;
  QByteArray bytes;
  // Only the header goes out as a frame here; the body follows by transfer. The length field holds
  // 16 bits, so 70000 bytes are announced as 65535.
  if (longReply) {
    h.bodyLength = static_cast<std::uint16_t>(std::min<std::size_t>(answer.body.size(), 0xFFFF));
    bytes.resize(static_cast<qsizetype>(kHeaderSize));
    EncodeHeader(h, order, reinterpret_cast<std::uint8_t *>(bytes.data()));
  } else {
    const auto frameBytes = EncodeFrame(h, answer.body, order);
    bytes = QByteArray(reinterpret_cast<const char *>(frameBytes.data()),
                       static_cast<qsizetype>(frameBytes.size()));
  }
  if (faulty && FaultApplies(options_.damageHeader))
    bytes[static_cast<qsizetype>(kOffHeaderCheck)] ^= 0x5A;
  if (faulty && !longReply && !answer.body.empty() && FaultApplies(options_.damageBody))
    bytes[bytes.size() - 1] ^= 0x5A;
  bool cut = false;
  // Negative means no cut, and no count limits this fault. With a 100-byte body and truncateReply
  // 40, the header and 40 bytes remain; truncateFill adds 60 NULs.
  if (faulty && !longReply && options_.truncateReply >= 0 &&
      bytes.size() > static_cast<qsizetype>(kHeaderSize) + options_.truncateReply) {
    cut = true;
    const qsizetype keep = static_cast<qsizetype>(kHeaderSize) + options_.truncateReply;
    // Filled: the body's full length arrives, its missing part as NULs, but no check value.
    const qsizetype filled = static_cast<qsizetype>(kHeaderSize + answer.body.size());
    bytes.truncate(keep);
    if (options_.truncateFill)
      bytes.append(QByteArray(filled - keep, '\0'));
  }
  // The copy of the last reply goes first, just ahead of this one: after the client's
  // next request, when it can no longer be swept away with the line's leftovers.
  const QByteArray thisReply = bytes;
  // thisReply was set aside before the old copy is put in front, so a stored copy holds one reply,
  // with its faults, and does not grow from reply to reply.
  if (!pendingCopy_.isEmpty()) {
    Log(QStringLiteral("sending a copy of the last reply again"));
    bytes.prepend(pendingCopy_);
    pendingCopy_.clear();
  }
  if (faulty && FaultApplies(options_.duplicateReply))
    pendingCopy_ = thisReply;
  const bool hangUpAfter = cut && options_.truncateClose;
  if (isRequest)
    ++requestsAnswered_;
  Log(QStringLiteral("frame out: seq %1 type %2 status %3 length %4%5 body %6")
          .arg(h.sequence)
          .arg(h.type)
          .arg(h.status)
          .arg(answer.body.size())
          .arg(longReply ? QStringLiteral(" (by %1)")
                               .arg(TransferRelay::ProtocolName(options_.transferProtocol))
                         : QString())
          .arg(Logger::Printable(QByteArray::fromStdString(answer.body.substr(0, 90)), 90)));
  const std::string body = answer.body;
  // Captures by value, as it may run from a timer long after SendReply has returned. The stage
  // test drops a reply whose call has ended or left the host meanwhile.
  auto send = [this, bytes, longReply, body, hangUpAfter](bool resume) {
    replyPending_ = false;
    if (stage_ != Stage::Frames)
      return;
    // Dividing by the time scale speeds the line up as waits shrink: 300 gives 30 bytes a second
    // at scale 1 and 300 at scale 0.1.
    const double rate = options_.slowReplyBps > 0 ? options_.slowReplyBps / 10.0 / TimeScale() : 0;
    Send(bytes, rate);
    if (hangUpAfter && hangUpWhenSent) {
      hangUpWhenSent(QStringLiteral("the reply was cut"));
      return;
    }
    if (longReply) {
      // Set before startTransfer, so that whatever the client sends from then on reaches
      // TransferData.
      stage_ = Stage::Transfer;
      transferScan_.clear();
      if (startTransfer)
        startTransfer(body);
    } else if (resume)
      ProcessFrames();
  };
  const int delayMs = options_.replyDelayMs + (late ? options_.lateReplyDelayMs : 0);
  if (late)
    Log(QStringLiteral("answering seq %1 late, after %2 ms").arg(h.sequence).arg(delayMs));
  // Only answers to requests are delayed. The timer passes true because no ProcessFrames loop is
  // running by then; the direct call passes false, as the loop that led here goes on by itself.
  if (isRequest && delayMs > 0) {
    replyPending_ = true;
    QTimer::singleShot(ScaledMs(delayMs), this, [send] { send(true); });
  } else {
    send(false);
  }
}

} // namespace hostsim
