#pragma once
// Small pieces shared by the layers of the host link, inside the link only.

#include "link/frame/Frame.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace hostlink::detail {

constexpr int kMaxErrorText = 80;
constexpr std::size_t kBodyCapacity = frame::kBufferSize - frame::kHeaderSize; // body + check

inline QString Latin1(const QByteArray &bytes) {
  return QString::fromLatin1(bytes);
}

// C's atoi: leading blanks, a sign, then digits; 0 when there are none.
inline long LeadingNumber(const QByteArray &text) {
  return std::atol(text.constData());
}

// Held while a link wait lets window events through (see LinkReport::Busy).
class EventsLetThrough {
public:
  EventsLetThrough();
  ~EventsLetThrough();
  EventsLetThrough(const EventsLetThrough &) = delete;
  EventsLetThrough &operator=(const EventsLetThrough &) = delete;
};

} // namespace hostlink::detail
