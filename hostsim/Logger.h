#pragma once
// The exchange log: one line per event, time-stamped and tagged with the
// session. The network password never appears in it: every occurrence is
// written as asterisks, whichever part of the simulator logs it.

#include <QString>

namespace hostsim {

class Logger {
public:
  // path "-" logs to standard error; an empty path and no verbose logs nothing.
  static bool Open(const QString &path, bool verbose);
  static void SetSecret(const QString &secret);
  static bool Enabled();
  static void Line(int session, const QString &text);
  // Bytes for the log: printable ASCII as is, the rest as <hh>, at most limit bytes.
  static QString Printable(const QByteArray &bytes, int limit = 120);
  static QString Masked(QString text);
};

} // namespace hostsim
