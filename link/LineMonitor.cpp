#include "link/LineMonitor.h"

namespace hostlink {

namespace {
LineObserver *attached = nullptr;
constexpr qsizetype kMaxPending = 512; // a modem line longer than this is handed on in parts
} // namespace

QString LineEntry::Formatted() const {
  const char mark = direction == LineDirection::Sent       ? '>'
                    : direction == LineDirection::Received ? '<'
                                                           : '-';
  return QStringLiteral("%1:%2:%3.%4 %5 %6")
      .arg(time.hour, 2, 10, QLatin1Char('0'))
      .arg(time.minute, 2, 10, QLatin1Char('0'))
      .arg(time.second, 2, 10, QLatin1Char('0'))
      .arg(time.hundredths, 2, 10, QLatin1Char('0'))
      .arg(QLatin1Char(mark))
      .arg(text);
}

LineObserver *CurrentLineObserver() {
  return attached;
}

LineObserver *SetLineObserver(LineObserver *observer) {
  LineObserver *previous = attached;
  attached = observer;
  return previous;
}

QByteArray MaskSecret(const QByteArray &bytes, const QByteArray &secret) {
  if (secret.isEmpty() || !bytes.contains(secret))
    return bytes;
  QByteArray masked = bytes;
  masked.replace(secret, QByteArray(secret.size(), '*'));
  return masked;
}

QString PrintableLine(const QByteArray &bytes, qsizetype maxBytes) {
  QString out;
  const qsizetype shown = std::min(bytes.size(), maxBytes);
  for (qsizetype i = 0; i < shown; ++i) {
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
  if (LineObserver *observer = attached)
    observer->OnLineEntry({platform::CurrentTimeOfDay(), direction, text});
}

void LineFeed::Sent(const QByteArray &bytes) {
  if (!attached)
    return;
  Flush();
  QByteArray text = MaskSecret(bytes, secret_);
  // A command's own line end says nothing; other control bytes stay visible.
  while (text.endsWith('\r') || text.endsWith('\n'))
    text.chop(1);
  Emit(LineDirection::Sent, PrintableLine(text));
}

void LineFeed::Received(char c) {
  if (!attached)
    return;
  if (c == '\r' || c == '\n') {
    Flush();
    return;
  }
  pending_ += c;
  if (pending_.size() >= kMaxPending)
    Flush();
}

void LineFeed::Frame(LineDirection direction, const std::uint8_t *data, std::size_t size) {
  if (!attached)
    return;
  Flush();
  const QByteArray bytes = MaskSecret(
      QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)), secret_);
  Emit(direction, QStringLiteral("Frame, %1 bytes: %2").arg(size).arg(PrintableLine(bytes, 80)));
}

void LineFeed::Note(const QString &text) {
  if (!attached)
    return;
  Flush();
  Emit(LineDirection::Note, text);
}

void LineFeed::Flush() {
  if (pending_.isEmpty())
    return;
  const QByteArray line = MaskSecret(pending_, secret_);
  pending_.clear();
  Emit(LineDirection::Received, PrintableLine(line, kMaxPending));
}

} // namespace hostlink
