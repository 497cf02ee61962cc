/*
 * Turns the link's traffic into timed, readable entries for the attached observer. Characters from
 * the modem gather in pending_ until a CR, an LF or a flush ends the line, while other events
 * flush first, so that entries come out in the order things happened. A received frame header with
 * a body to come is held in heldHeader_ and joined to that body. Bytes pass through the password
 * mask before they are made printable, and Emit hands over the finished entry.
 */
#include "link/LineMonitor.h"

#include "link/frame/Frame.h"

#include <utility>

#include <algorithm>

namespace hostlink {

namespace {
constexpr qsizetype kMaxPending = 512; // a modem line longer than this is handed on in parts
} // namespace

QString LineEntry::Formatted() const {
  const char mark = direction == LineDirection::Sent       ? '>'
                    : direction == LineDirection::Received ? '<'
                                                           : '-';
  // The text goes in last, so a %1 within it stays as it is instead of being filled by a later
  // arg.
  return QStringLiteral("%1:%2:%3.%4 %5 %6")
      .arg(time.hour, 2, 10, QLatin1Char('0'))
      .arg(time.minute, 2, 10, QLatin1Char('0'))
      .arg(time.second, 2, 10, QLatin1Char('0'))
      .arg(time.hundredths, 2, 10, QLatin1Char('0'))
      .arg(QLatin1Char(mark))
      .arg(text);
}

LineObserver *SetLineObserver(LineObserver *observer) {
  LineObserver *previous = detail::attachedObserver;
  detail::attachedObserver = observer;
  return previous;
}

QString PrintableLine(const QByteArray &bytes, qsizetype maxBytes) {
  QString out;
  const qsizetype shown = std::min(bytes.size(), maxBytes);
  for (qsizetype i = 0; i < shown; ++i) {
    // As a plain char, a byte from 0x80 up could be negative; unsigned, 0xE9 comes out as <E9>.
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r')
      out += QStringLiteral("<CR>");
    else if (c == '\n')
      out += QStringLiteral("<LF>");
    else if (c >= 0x20 && c < 0x7f)
      out += QLatin1Char(static_cast<char>(c));
    else
      out += QStringLiteral("<%1>").arg(c, 2, 16, QLatin1Char('0')).toUpper();
  }
  if (shown < bytes.size())
    out += QStringLiteral("...");
  return out;
}

void LineFeed::Emit(LineDirection direction, const QString &text) {
  // Tested again here because Flush reaches this point without asking LineWatched.
  if (LineObserver *observer = detail::attachedObserver)
    observer->OnLineEntry({platform::CurrentTimeOfDay(), direction, text});
}

void LineFeed::SendWatched(const QByteArray &bytes) {
  Flush();
  QByteArray text = MaskSecret(bytes, secret_);
  // A command's own line end says nothing; a line end sent alone is shown.
  qsizetype end = text.size();
  while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n'))
    --end;
  if (end > 0)
    text.truncate(end);
  Emit(LineDirection::Sent, PrintableLine(text));
}

void LineFeed::ReceiveWatched(char c) {
  // Of a CR LF pair the CR hands the line on; the LF then finds nothing pending and makes no
  // entry.
  if (c == '\r' || c == '\n') {
    EndPending(true);
    return;
  }
  pending_ += c;
  if (pending_.size() >= kMaxPending)
    Flush();
}

void LineFeed::FrameWatched(LineDirection direction, const std::uint8_t *data, std::size_t size) {
  Flush();
  if (size < frame::kHeaderSize) {
    const QByteArray bytes = MaskSecret(
        QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)), secret_);
    Emit(direction, QStringLiteral("Frame, %1 bytes: %2").arg(size).arg(PrintableLine(bytes, 80)));
    return;
  }
  const auto word = [data](std::size_t offset) {
    return frame::ReadWord(data + offset, frame::ByteOrder::LowFirst);
  };
  QString text = QStringLiteral("Frame type %1, sequence %2, length %3, status %4")
                     .arg(word(frame::kOffType))
                     .arg(word(frame::kOffSequence))
                     .arg(word(frame::kOffLength))
                     .arg(word(frame::kOffStatus));
  // A received header alone waits for its body, so that the frame takes one line.
  if (direction == LineDirection::Received && size == frame::kHeaderSize &&
      word(frame::kOffLength) > 0) {
    heldHeader_ = text;
    return;
  }
  // The smaller of the stated length and what arrived: bytes after the body are left out, and a
  // length too large cannot read past data.
  const std::size_t body =
      std::min<std::size_t>(word(frame::kOffLength), size - frame::kHeaderSize);
  if (body > 0) {
    const QByteArray bytes =
        MaskSecret(QByteArray(reinterpret_cast<const char *>(data + frame::kHeaderSize),
                              static_cast<qsizetype>(body)),
                   secret_);
    text += QStringLiteral(": ") + PrintableLine(bytes, 80);
  }
  Emit(direction, text);
}

void LineFeed::FrameBodyWatched(LineDirection direction, const std::uint8_t *data,
                                std::size_t size) {
  // Taken before Flush, which would otherwise emit the waiting header as an entry of its own.
  const QString header = std::exchange(heldHeader_, QString());
  Flush();
  const QByteArray bytes = MaskSecret(
      QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)), secret_);
  if (!header.isEmpty()) {
    Emit(direction, header + QStringLiteral(": ") + PrintableLine(bytes, 80));
    return;
  }
  Emit(direction,
       QStringLiteral("Frame body, %1 bytes: %2").arg(size).arg(PrintableLine(bytes, 80)));
}

void LineFeed::NoteWatched(const QString &text) {
  Flush();
  Emit(LineDirection::Note, text);
}

void LineFeed::EndPending(bool atLineEnd) {
  if (!heldHeader_.isEmpty()) // a header whose body did not come
    Emit(LineDirection::Received, std::exchange(heldHeader_, QString()));
  if (pending_.isEmpty()) {
    // A line end also ends a password begun in the part before; a flush with nothing pending
    // leaves the count alone.
    if (atLineEnd)
      secretCarried_ = 0;
    return;
  }
  QByteArray line = MaskSecret(pending_, secret_);
  pending_.clear();
  if (!secret_.isEmpty()) {
    // The rest of a password cut at the end of the part before.
    if (secretCarried_ > 0) {
      // With the secret ABCD, a part ending in AB leaves secretCarried_ at 2; if the next part
      // begins with CD, those two are masked here.
      const QByteArray rest = secret_.mid(secretCarried_);
      const qsizetype n = std::min(rest.size(), line.size());
      if (line.startsWith(rest.left(n)))
        line.replace(0, n, QByteArray(n, '*'));
    }
    secretCarried_ = 0;
    if (!atLineEnd) {
      // MaskSecret has dealt with the whole password, so only shorter starts are tried, the
      // longest first, to mask as much as could belong to it.
      for (qsizetype n = std::min(line.size(), secret_.size() - 1); n > 0; --n) {
        if (line.endsWith(secret_.left(n))) {
          line.replace(line.size() - n, n, QByteArray(n, '*'));
          secretCarried_ = n;
          break;
        }
      }
    }
  }
  Emit(LineDirection::Received, PrintableLine(line, kMaxPending));
}

} // namespace hostlink
