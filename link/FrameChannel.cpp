#include "link/FrameChannel.h"

#include "link/KitPorts.h"
#include "link/Line.h"
#include "link/LinkDetail.h"
#include "link/LinkProfile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QFile>

#include <algorithm>
#include <string_view>
#include <vector>

namespace hostlink {

namespace {

constexpr std::uint16_t kMaxLineBody = frame::kMaxBody;

} // namespace

FrameChannel::FrameChannel(QObject *owner, Line &line) : CharChannel(owner, line) {
  // Built from the current user as it is now; empty (nothing opens) for an unsafe ID.
  replyFilePath_ = line.Profile().ReplyFilePath();
}

int FrameChannel::OpenPort() {
  if (line_.record.state < LinkStates::Online)
    ForgetReceived();
  return CharChannel::OpenPort();
}

QString FrameChannel::ReplyFileNativePath() const {
  return replyFilePath_.isEmpty() ? QString() : platform::ResolvePath(replyFilePath_);
}

void FrameChannel::ForgetReceived() {
  receiveBuffer_.fill(0);
  received_ = frame::Header{};
}

frame::Header FrameChannel::SentHeader() const {
  frame::Header header;
  frame::DecodeHeader(sendBuffer_.data(),
                      header); // its check value is written on sending
  return header;
}

int FrameChannel::ReplyLength() const {
  return received_.bodyLength;
}

void FrameChannel::BuildHeader(std::uint16_t type) {
  frame::Header header;
  header.type = type;
  header.sequence = line_.record.sendSeq;
  header.userId = line_.record.userId16;
  header.userIdCheck = line_.record.userIdCheck;
  frame::EncodeHeader(header, frame::ByteOrder::LowFirst, sendBuffer_.data());
}

void FrameChannel::SetRequestBody(const QByteArray &body) {
  frame::Header header = SentHeader();
  header.bodyLength = static_cast<std::uint16_t>(std::min<qsizetype>(body.size(), kMaxLineBody));
  frame::EncodeHeader(header, frame::ByteOrder::LowFirst, sendBuffer_.data());
  std::copy(body.constData(), body.constData() + header.bodyLength,
            sendBuffer_.data() + frame::kHeaderSize);
}

void FrameChannel::NoteLineQuiet() {
  quietSinceMs_ = platform::TickMs();
}

void FrameChannel::PauseBeforeFrame(int ms) {
  const qint64 quietMs = quietSinceMs_ < 0 ? 0 : platform::TickMs() - quietSinceMs_;
  quietSinceMs_ = -1;
  if (ms > quietMs)
    Delay(static_cast<int>(ms - quietMs));
}

void FrameChannel::AnnounceFrame(bool control) {
  if (control)
    ReportStatus(line_.record.state, QStringLiteral("Receiving Message From QRB"));
  else if (verbose_)
    ReportStatus(line_.record.state, QStringLiteral("Sending Request To QRB"));
}

bool FrameChannel::LineUp() {
  if (LineLost() && line_.record.state >= LinkStates::Online)
    line_.record.state = LinkStates::Offline;
  return line_.record.state >= LinkStates::Online;
}

int FrameChannel::SendFrame(bool control) {
  AnnounceFrame(control);
  // The request that dialled tries again: dialling from here would start a log-on over
  // from inside the log-on.
  if (!LineUp())
    return LinkCode::LineDisconnected;
  return TransmitFrame(control);
}

int FrameChannel::TransmitFrame(bool control) {
  frame::Header header = SentHeader();
  header.dialAttempts = line_.record.dialAttempts;
  header.sequence = line_.record.sendSeq;
  header.accessMethod = line_.record.activeAccessMethod;
  const std::size_t bodyLength = std::min<std::size_t>(header.bodyLength, frame::kMaxBody);
  const std::vector<std::uint8_t> wire = frame::EncodeFrame(
      header,
      std::string_view(reinterpret_cast<const char *>(sendBuffer_.data() + frame::kHeaderSize),
                       bodyLength),
      frame::ByteOrder::LowFirst);
  std::copy(wire.begin(), wire.end(), sendBuffer_.begin());
  const std::uint8_t *h = sendBuffer_.data();
  const std::size_t frameSize = wire.size();

  const long speed = detail::LeadingNumber(line_.record.settings.speed);
  PauseBeforeFrame(speed > 0 ? static_cast<int>(9600 / speed) * 250 : 0);

  if (CommPort *port = line_.Port())
    port->DrainInput();
  if (LineLost() && line_.record.state >= LinkStates::Online)
    return LinkCode::LineDisconnected;

  if (control && verbose_)
    ReportStatus(line_.record.state, QStringLiteral("Sending Request To QRB"));
  feed_.Frame(hostlink::LineDirection::Sent, h, frameSize);
  WriteToPort(QByteArray(reinterpret_cast<const char *>(h), static_cast<qsizetype>(frameSize)));
  if (cancel_ == 1)
    return LinkCode::Cancelled;

  int r;
  if (control) {
    if (verbose_)
      ReportStatus(line_.record.state, QStringLiteral("Waiting For Acknowledgement"));
    r = ReceiveMessage();
    // The first body word of an answer in the other byte order is swapped too.
    if (r == 0 && receivedOrder_ != frame::ByteOrder::LowFirst && ReplyLength() >= 2)
      std::swap(receiveBuffer_[frame::kHeaderSize], receiveBuffer_[frame::kHeaderSize + 1]);
  } else {
    r = ReceiveReplyHeader();
  }
  if (r != 0)
    return r;
  if (received_.status == frame::kStatusErrorText) {
    ReadErrorText();
    return LinkCode::HostError;
  }
  ++line_.record.sendSeq;
  if (!control)
    ++line_.record.recvSeq;
  return 0;
}

// Reads and checks a header; the words are brought to this client's byte order in place.
// Late answers to requests sent again are read whole and dropped on the way.
int FrameChannel::ReceiveHeader() {
  for (;;) {
    if (const int r =
            ReceiveBytes(receiveBuffer_.data(), static_cast<int>(frame::kHeaderSize), 120)) {
      // The request goes again; the host may still answer this one as well.
      if (r == LinkCode::Timeout && line_.record.lateAnswers < 0xFFFF)
        ++line_.record.lateAnswers;
      return r;
    }
    if (!frame::DecodeHeader(receiveBuffer_.data(), received_, &receivedOrder_))
      return LinkCode::HeaderCheckFailed;
    if (hostlink::LineWatched()) {
      // The line monitor reads header words in this client's order.
      std::array<std::uint8_t, frame::kHeaderSize> shown{};
      frame::EncodeHeader(received_, frame::ByteOrder::LowFirst, shown.data());
      feed_.Frame(hostlink::LineDirection::Received, shown.data(), shown.size());
    }
    const bool late = IsLateAnswer();
    if (late || IsCopyOfTakenAnswer()) {
      feed_.Note(late ? QStringLiteral("A late answer to a request sent again: dropped")
                      : QStringLiteral("A second copy of an answer already taken: dropped"));
      if (late)
        --line_.record.lateAnswers;
      if (const int r = DiscardBody())
        return r;
      continue;
    }
    const std::uint16_t sequence = received_.sequence;
    const std::uint16_t expected = line_.record.recvSeq;
    if (sequence != expected && sequence != static_cast<std::uint16_t>(expected - 1) &&
        sequence != 0)
      return LinkCode::BadSequence;
    line_.record.answered = true;
    line_.record.lastAnswerSeq = sequence;
    line_.record.lastAnsweredSendSeq = SentSequence();
    line_.record.lastAnswerCheck = ReceivedHeaderCheck();
    return 0;
  }
}

bool FrameChannel::IsLateAnswer() const {
  if (line_.record.lateAnswers == 0)
    return false;
  const std::uint16_t sentType = SentHeader().type;
  if (received_.type != sentType)
    return true;
  // A host that numbers nothing (0) cannot be told apart by number.
  const std::uint16_t sequence = received_.sequence;
  return line_.record.answered && sequence != 0 && sequence == line_.record.lastAnswerSeq;
}

std::uint16_t FrameChannel::SentSequence() const {
  return SentHeader().sequence;
}

std::uint16_t FrameChannel::ReceivedHeaderCheck() const {
  return static_cast<std::uint16_t>(receiveBuffer_[frame::kOffHeaderCheck] << 8 |
                                    receiveBuffer_[frame::kOffHeaderCheck + 1]);
}

bool FrameChannel::IsCopyOfTakenAnswer() const {
  // A copy repeats the whole header: the same number alone may be a host that numbers
  // one below.
  const std::uint16_t sequence = received_.sequence;
  if (!line_.record.answered || sequence == 0 || sequence != line_.record.lastAnswerSeq ||
      ReceivedHeaderCheck() != line_.record.lastAnswerCheck)
    return false;
  // A request sent again under the number already answered (after an empty reply) is
  // answered under that number again: that repeat is the one asked for.
  return SentSequence() != line_.record.lastAnsweredSendSeq;
}

int FrameChannel::DiscardBody() {
  const int length = received_.bodyLength;
  if (length == 0)
    return 0;
  if (length > static_cast<int>(frame::kMaxBody))
    return ReceiveReplyFile();
  return ReceiveBytes(receiveBuffer_.data() + frame::kHeaderSize,
                      length + static_cast<int>(frame::kCheckSize), 120);
}

int FrameChannel::ReceiveMessage() {
  if (const int r = ReceiveHeader())
    return r;
  const std::uint16_t length = received_.bodyLength;
  if (length == 0) {
    ++line_.record.recvSeq;
    return 0;
  }
  if (LineLost())
    return LinkCode::LineDisconnected;
  if (length > frame::kMaxBody) {
    if (const int r = ReceiveReplyFile())
      return r;
  } else {
    if (const int r = ReceiveBytes(receiveBuffer_.data() + frame::kHeaderSize,
                                   length + static_cast<int>(frame::kCheckSize), 120))
      return r;
    receivedCount_ = length;
    feed_.FrameBody(hostlink::LineDirection::Received, receiveBuffer_.data() + frame::kHeaderSize,
                    length);
    if (!frame::BodyCheckOk(receiveBuffer_.data() + frame::kHeaderSize, length))
      return LinkCode::BodyCheckFailed;
  }
  ++line_.record.recvSeq;
  return 0;
}

int FrameChannel::ReceiveReplyHeader() {
  readPosition_ = 0;
  receivedCount_ = 0;
  bodyChecked_ = false;
  bodyDamaged_ = false;
  line_.record.state = LinkStates::ProcessingResponses;
  ReportStatus(LinkStates::ProcessingResponses, QStringLiteral("Receiving Responses From QRB"));
  if (const int r = ReceiveHeader())
    return r;
  if (received_.bodyLength > frame::kMaxBody)
    return ReceiveReplyFile();
  return 0;
}

void FrameChannel::ReadErrorText() {
  const int length = received_.bodyLength;
  QByteArray text;
  if (length > static_cast<int>(frame::kMaxBody)) {
    // The body came as a file.
    QFile file(ReplyFileNativePath());
    if (file.open(QIODevice::ReadOnly))
      text = file.read(detail::kMaxErrorText);
  } else {
    const int have = std::clamp(receivedCount_, 0, length);
    int got = 0;
    // Whatever of the text arrives is shown; got says how much.
    if (have < length)
      static_cast<void>(
          ReceiveBytes(receiveBuffer_.data() + frame::kHeaderSize + have, length - have, 10, &got));
    receivedCount_ = have + got;
    feed_.FrameBody(hostlink::LineDirection::Received, receiveBuffer_.data() + frame::kHeaderSize,
                    static_cast<std::size_t>(receivedCount_));
    text = QByteArray(reinterpret_cast<const char *>(receiveBuffer_.data() + frame::kHeaderSize),
                      receivedCount_);
  }
  const qsizetype zero = text.indexOf('\0');
  if (zero >= 0)
    text.truncate(zero);
  SetHostErrorText(text.left(detail::kMaxErrorText));
}

// ---------------------------------------------------------------- dialling and log-on

void FrameChannel::DrainReply() {
  const int length = ReplyLength();
  // A reply that came as a file has nothing left on the line.
  if (length > static_cast<int>(frame::kMaxBody) || receivedCount_ >= length)
    return;
  ReportStatus(line_.record.state, QStringLiteral("Cleaning Up Receive Buffer"));
  const int missing = std::min(length, static_cast<int>(detail::kBodyCapacity)) - receivedCount_;
  // Only clearing the line: what does not come is not waited for again.
  if (missing > 0)
    static_cast<void>(
        ReceiveBytes(receiveBuffer_.data() + frame::kHeaderSize + receivedCount_, missing, 10));
  ForgetLineQuiet(); // the rest of that reply was still coming: the pause starts again
}

int FrameChannel::ReceiveReplyFile() {
  const int method = static_cast<int>(detail::LeadingNumber(line_.record.settings.transferMethod));
  const QString target = ReplyFileNativePath();
  // A file left from an earlier reply must never be read as this one.
  QFile::remove(target);
  CommPort *port = line_.Port();
  if (method < 0 || method > 4 || !port)
    return 0;

  hostlink::TransferCallbacks callbacks;
  callbacks.message = [this](const std::string &message) {
    ReportStatus(LinkStates::Transferring, QString::fromStdString(message));
  };
  callbacks.progress = [this](hostlink::ProtocolNumber protocol, hostlink::Direction direction,
                              long byteCount) {
    const long count = byteCount < 0 ? 0 : byteCount;
    if (count <= 0 || count == lastProgressCount_)
      return;
    lastProgressCount_ = count;
    ReportStatus(LinkStates::Transferring,
                 QStringLiteral("%1: %2 Byte Count ->%3")
                     .arg(QString::fromLatin1(hostlink::ProtocolName(protocol)),
                          direction == hostlink::Direction::Send ? QStringLiteral("Send")
                                                                 : QStringLiteral("Receive"))
                     .arg(count));
  };
  callbacks.idle = [this] { PumpOneMessage(); };
  callbacks.abortRequested = [this] { return cancel_ == 1; };
  std::string storageReason;
  callbacks.storageFailed = [&storageReason](const std::string &reason) { storageReason = reason; };
  const int options[] = {1006, 1007, 27, 0};
  hostlink::TransferOptions transferOptions = hostlink::TransferOptions::FromList(options);
  transferOptions.announcedLength = received_.bodyLength;
  feed_.Note(QStringLiteral("Receiving the reply as a file, protocol %1").arg(method));
  const int r =
      hostlink::ReceiveFile(*port, method, target.toStdString(), callbacks, transferOptions);
  feed_.Note(r < 0 ? QStringLiteral("File transfer failed")
                   : QStringLiteral("File transfer ended"));
  // The line did its part; asking again would fill the same disk.
  if (r < 0 && !storageReason.empty()) {
    cause_ = LinkCause::ReplyNotSaved;
    SetHostErrorText("The reply could not be saved in .\\" + replyFilePath_.toLatin1() + ":");
    SetErrorDetail(LinkCode::HostError, QString::fromStdString(storageReason));
    return LinkCode::HostError;
  }
  return r < 0 ? LinkCode::TransferFailed : 0;
}

} // namespace hostlink
