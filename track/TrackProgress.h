#pragma once
// The progress bar on standard error: numbers done of all, replies per minute and the time
// left, redrawn in place; nothing at all when standard error is not a terminal.
#include <QByteArray>
#include <QElapsedTimer>

namespace track {

// One line of the bar for done of total after elapsedMs; width is the bar's own.
QByteArray ProgressLine(int done, int total, qint64 elapsedMs, int width = 30);

class TrackProgress {
public:
  TrackProgress(int total, bool shown);
  void Step();
  // Clears the bar's line.
  void Finish();

private:
  void Draw();
  int total_;
  int done_ = 0;
  bool shown_;
  qint64 lastDrawn_ = -1000;
  QElapsedTimer clock_;
};

} // namespace track
