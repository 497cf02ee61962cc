#pragma once
// When to hang up a line nobody uses: after a number of minutes without a request (0 means
// never). The clock is the scaled tick, so QRB_TIME_SCALE shortens it and tests use the
// manual clock. The owner calls NoteRequest for every request sent and polls Due while
// the line is up; it runs the ordinary hang-up when Due says so.
#include <QString>
#include <QtGlobal>

#include <atomic>

namespace hostlink {

class IdleHangUpTimer {
public:
  static constexpr int kDefaultMinutes = 5;
  explicit IdleHangUpTimer(int minutes = kDefaultMinutes);

  // Negative values count as 0 (never).
  void SetMinutes(int minutes);
  int Minutes() const { return minutes_; }
  // A request was sent, or the line has just come up.
  void NoteRequest();
  // Milliseconds left before the hang-up; -1 when it never comes.
  qint64 MsLeft() const;
  // True once the line has been idle for the whole time.
  bool Due() const { return MsLeft() == 0; }
  // For the status line: "Hangs up in 4 min if idle", "Hangs up in 30 s if idle", or
  // empty when it never hangs up.
  QString StatusText() const;

private:
  int minutes_;
  std::atomic<qint64> lastRequestMs_; // lines in threads of their own note requests too
};

// The timer of the program's one line; every request sent notes itself here.
IdleHangUpTimer &LineIdleTimer();

} // namespace hostlink
