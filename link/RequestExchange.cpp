#include "link/RequestExchange.h"

#include "link/IdleHangUp.h"
#include "link/Line.h"
#include "link/LinkDetail.h"

#include <QFile>

#include <algorithm>

namespace hostlink {

namespace {

constexpr int kAttempts = 4; // of a request, NSPsend's and any asked again by ReadReply

} // namespace

int RequestExchange::SendControlMessage() {
  return SendDialling(true);
}

int RequestExchange::SendRequest() {
  return SendDialling(false);
}

int RequestExchange::SendDialling(bool control) {
  AnnounceFrame(control);
  if (!LineUp()) {
    ForgetLineQuiet(); // the line was busy dialling
    if (const int r = DialAndLogOn())
      return r;
  }
  return TransmitFrame(control);
}

int RequestExchange::NSPsend(const QByteArray &recordCode, const QByteArray &requestText,
                             int *hostStatus, int *replyLength) {
  cancel_ = 0;
  cause_ = LinkCause::None;
  hostlink::LineIdleTimer().NoteRequest();
  Trace("\r\nIn NSPsend");
  requestBody_ = recordCode.left(10).leftJustified(10, ' ');
  requestBody_ += requestText.left(static_cast<qsizetype>(frame::kMaxBody) - 10);
  attemptsUsed_ = 0;
  const int r = Exchange(hostStatus, replyLength);
  hostlink::LineIdleTimer().NoteRequest();
  cancel_ = 0;
  return r;
}

int RequestExchange::Exchange(int *hostStatus, int *replyLength) {
  int r = 0;
  int status = 0;
  while (attemptsUsed_ < kAttempts) {
    ++attemptsUsed_;
    if (line_.record.state < LinkStates::Online || LineLost()) {
      // A line lost while on line is prepared afresh, from a new port: the old one may
      // have gone with the line.
      line_.record.state = LinkStates::Offline;
      r = OpenPort();
      if (r != 0) {
        line_.record.state = LinkStates::Offline;
        ReportStatus(LinkStates::Offline, QStringLiteral("Modem Off-Line"));
        break;
      }
    }
    Trace("\r\nAbout To Send The Request");
    ReportStatus(line_.record.state, QStringLiteral("Sending Interactive Request"));
    DrainReply();
    readPosition_ = 0;
    receivedCount_ = 0;
    status = 0;
    sendBuffer_.fill(0);
    ForgetReceived();

    BuildHeader(frame::kTypeRequest);
    SetRequestBody(requestBody_);

    r = SendRequest();
    if (r == 0) {
      status = ReceivedHeader().status;
      if (status == 0) {
        if (replyLength)
          *replyLength = ReplyLength();
        if (ReplyLength() == 0)
          --line_.record.sendSeq;
        line_.record.state = LinkStates::ProcessingResponses;
        ReportStatus(LinkStates::ProcessingResponses, QStringLiteral(" Processing Responses "));
      } else {
        ReadErrorText();
        r = LinkCode::HostError;
      }
    }
    if (r <= LinkCode::HostError)
      break;
  }
  if (hostStatus)
    *hostStatus = status;
  return r;
}

int RequestExchange::AskAgain() {
  // The cut or damaged reply is dropped whole: none of it is handed out.
  readPosition_ = 0;
  receivedCount_ = 0;
  ForgetReceived();
  int status = 0;
  int length = 0;
  const int r = Exchange(&status, &length);
  cancel_ = 0;
  return r;
}

int RequestExchange::ReadReply(char *destination, int count, int *delivered, bool *endOfReply,
                               bool useWait, int seconds) {
  for (;;) {
    const int r = ReadReplyOnce(destination, count, delivered, endOfReply, useWait, seconds);
    const bool lostOrDamaged =
        r == LinkCode::BodyCheckFailed || r == LinkCode::LineDisconnected || r == LinkCode::Timeout;
    if (!lostOrDamaged || attemptsUsed_ >= kAttempts || requestBody_.isEmpty())
      return r;
    if (const int again = AskAgain())
      return again;
  }
}

int RequestExchange::ReadReplyOnce(char *destination, int count, int *delivered, bool *endOfReply,
                                   bool useWait, int seconds) {
  ReportStatus(line_.record.state, QString());
  if (cancel_ == 1)
    return LinkCode::Cancelled;
  if (delivered)
    *delivered = 0;
  if (endOfReply)
    *endOfReply = false;
  if (count <= 0)
    count = 0;
  const int length = ReplyLength();

  if (length > static_cast<int>(frame::kMaxBody)) {
    if (receivedCount_ >= length) {
      if (endOfReply)
        *endOfReply = true;
      return 0;
    }
    QFile file(ReplyFileNativePath());
    if (!file.open(QIODevice::ReadOnly))
      return LinkCode::ReplyFileFailed;
    const qint64 got = file.seek(readPosition_) ? file.read(destination, count) : 0;
    const int n = got > 0 ? static_cast<int>(got) : 0;
    if (delivered)
      *delivered = n;
    readPosition_ += n;
    receivedCount_ = readPosition_;
    // A file shorter than announced is all there is: its end is the reply's end.
    if (n == 0 && count > 0 && file.atEnd() && endOfReply) {
      *endOfReply = true;
      receivedCount_ = length;
    }
    return 0;
  }

  if (readPosition_ >= length) {
    if (endOfReply)
      *endOfReply = true;
    line_.record.state = LinkStates::Online;
    return 0;
  }

  // Never wait for more than the reply still owes.
  const int wanted = std::min(count, length - receivedCount_);
  if (wanted > 0) {
    int got = 0;
    const int waitSeconds = useWait ? seconds : 5;
    const int r = ReceiveBytes(receiveBuffer_.data() + frame::kHeaderSize + receivedCount_, wanted,
                               waitSeconds, &got);
    receivedCount_ += got;
    // A lost line ends the wait at once, and a whole wait without a byte while bytes are
    // still owed means the reply was cut: what arrived is never handed out as the reply.
    if (r == LinkCode::LineDisconnected || r == LinkCode::Cancelled ||
        (r == LinkCode::Timeout && got == 0))
      return r;
  }

  // The whole body is there: its check value decides whether it may be handed out.
  if (receivedCount_ == length && !bodyChecked_) {
    int got = 0;
    const int r = ReceiveBytes(receiveBuffer_.data() + frame::kHeaderSize + length,
                               static_cast<int>(frame::kCheckSize), useWait ? seconds : 5, &got);
    // Without its check value a body is not known to be whole.
    if (r != 0)
      return r;
    bodyChecked_ = true;
    feed_.FrameBody(hostlink::LineDirection::Received, receiveBuffer_.data() + frame::kHeaderSize,
                    static_cast<std::size_t>(length));
    if (!frame::BodyCheckOk(receiveBuffer_.data() + frame::kHeaderSize,
                            static_cast<std::size_t>(length)))
      bodyDamaged_ = true;
    else if (got == static_cast<int>(frame::kCheckSize))
      NoteLineQuiet(); // the whole reply is in: the next frame's pause starts now
  }
  if (bodyDamaged_)
    return LinkCode::BodyCheckFailed;

  if (receivedCount_ == 0 || readPosition_ >= receivedCount_)
    return 0;
  const int available = receivedCount_ - readPosition_;
  int n;
  if (available >= count)
    n = count;
  else if (receivedCount_ < length)
    return 0;
  else
    n = available;

  const std::uint8_t *source = receiveBuffer_.data() + frame::kHeaderSize + readPosition_;
  bool stopped = false;
  for (int i = 0; i < n; ++i) {
    if (source[i] == 0)
      stopped = true;
    const int c = stopped ? 0 : source[i];
    destination[i] = (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : ' ';
  }
  readPosition_ += n;
  if (delivered)
    *delivered = n;
  return 0;
}

} // namespace hostlink
