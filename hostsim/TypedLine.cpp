/*
 * Collects characters until a carriage return hands the line over; a backspace on an empty buffer
 * changes nothing.
 */
#include "hostsim/TypedLine.h"

namespace hostsim {

bool TypedLine::Take(char c, QByteArray *line) {
  if (c == '\r') {
    *line = buffer_;
    buffer_.clear();
    return true;
  }
  if (c == '\n' || c == 0)
    return false;
  if (c == 8 || c == 127)
    buffer_.chop(1);
  else if (buffer_.size() < 200)
    buffer_.append(c);
  return false;
}

} // namespace hostsim
