#pragma once
// The line monitor's feed: what the link says to the modem and the host, one entry per
// command, modem answer or frame, with its direction and time. One observer at a time
// watches (the monitor window while it is open); with none attached every call returns at
// once, so the link pays one pointer test for it.
//
// The link calls Sent for every text it writes, Received for every character read while
// it talks to the modem (a line ends at CR or LF) and Frame for every framed message in
// either direction. The network password is shown as asterisks, as in the trace.
#include "platform/Clock.h"
#include "platform/SecretMask.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace hostlink {

enum class LineDirection { Sent, Received, Note };

struct LineEntry {
  platform::TimeOfDay time;
  LineDirection direction = LineDirection::Note;
  QString text;
  // "10:42:07.12 > ATDT5551234": time, ">" sent, "<" received, "-" a note, then the text.
  QString Formatted() const;
};

class LineObserver {
public:
  virtual ~LineObserver() = default;
  virtual void OnLineEntry(const LineEntry &entry) = 0;
};

namespace detail {
inline LineObserver *attachedObserver = nullptr;
} // namespace detail

// The observer now attached, or null.
inline LineObserver *CurrentLineObserver() {
  return detail::attachedObserver;
}
// True while an observer watches; the link tests this before building what it would feed.
inline bool LineWatched() {
  return detail::attachedObserver != nullptr;
}
// Attaches an observer (null detaches); returns the one attached before.
LineObserver *SetLineObserver(LineObserver *observer);

// Every occurrence of secret in bytes as asterisks of the same length; bytes unchanged
// when the secret is empty.
inline QByteArray MaskSecret(const QByteArray &bytes, const QByteArray &secret) {
  return platform::MaskSecret<QByteArray>(bytes, secret);
}

// Bytes as a monitor line: printable characters as they are, CR and LF as <CR> and <LF>,
// any other byte as <hh>; at most maxBytes bytes, then "...".
QString PrintableLine(const QByteArray &bytes, qsizetype maxBytes = 160);

// What one link object tells the monitor.
// Each call is one pointer test while nobody watches.
class LineFeed {
public:
  void SetSecret(const QByteArray &secret) { secret_ = secret; }
  void Sent(const QByteArray &bytes) {
    if (LineWatched())
      SendWatched(bytes);
  }
  void Received(char c) {
    if (LineWatched())
      ReceiveWatched(c);
  }
  // A framed message that starts with its header: its type, sequence, length and status
  // words, then its body as text. Shorter data is shown byte by byte.
  void Frame(LineDirection direction, const std::uint8_t *data, std::size_t size) {
    if (LineWatched())
      FrameWatched(direction, data, size);
  }
  // The body of a received frame, once it is all there.
  void FrameBody(LineDirection direction, const std::uint8_t *data, std::size_t size) {
    if (LineWatched())
      FrameBodyWatched(direction, data, size);
  }
  void Note(const QString &text) {
    if (LineWatched())
      NoteWatched(text);
  }
  // Hands on a modem line still being read (at a time-out or a hang-up).
  void Flush() { EndPending(false); }
  // Characters read but not yet handed on; empty while no observer is attached.
  const QByteArray &Pending() const { return pending_; }

private:
  void SendWatched(const QByteArray &bytes);
  void ReceiveWatched(char c);
  void FrameWatched(LineDirection direction, const std::uint8_t *data, std::size_t size);
  void FrameBodyWatched(LineDirection direction, const std::uint8_t *data, std::size_t size);
  void NoteWatched(const QString &text);
  // Hands on the pending characters. A line cut short (not at its end) may stop inside
  // the password: its last characters that could start it are masked, and the rest of
  // the password is masked where the next part begins.
  void EndPending(bool atLineEnd);
  void Emit(LineDirection direction, const QString &text);
  QByteArray secret_;
  QByteArray pending_;
  QString heldHeader_;          // a received frame's header, waiting for its body
  qsizetype secretCarried_ = 0; // password characters masked at the end of the part before
};

} // namespace hostlink
