#pragma once
// A line typed at a terminal dialogue, one character at a time: carriage return
// ends it, backspace and DEL take one back, line feeds and NULs do not count, and
// it stops growing at 200 characters.

#include <QByteArray>

namespace hostsim {

class TypedLine {
public:
  // True when c ended the line; the line (untrimmed) is then in *line.
  bool Take(char c, QByteArray *line);
  void Clear() { buffer_.clear(); }

private:
  QByteArray buffer_;
};

} // namespace hostsim
