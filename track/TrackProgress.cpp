/*
 * Draws a text bar on standard error. Step counts one number as done, and Draw rewrites the same
 * terminal line from the clock started in the constructor, until Finish wipes it.
 */
#include "track/TrackProgress.h"

#include <cstdio>

namespace track {

QByteArray ProgressLine(int done, int total, qint64 elapsedMs, int width) {
  // With done 40, total 100, width 30 and 60000 ms: 40 * 30 / 100 = 12 marks, 40.0 replies/min,
  // and 60 * 60000 / 40 / 1000 = 90 seconds, shown as 1:30. A total of 0 gives a full bar.
  const int filled =
      total > 0 ? static_cast<int>(static_cast<qint64>(done) * width / total) : width;
  QByteArray line = "[" + QByteArray(filled, '#') + QByteArray(width - filled, ' ') + "] ";
  line += QByteArray::number(done) + '/' + QByteArray::number(total);
  if (done > 0 && elapsedMs > 0) {
    const double perMinute = done * 60000.0 / static_cast<double>(elapsedMs);
    line += "  " + QByteArray::number(perMinute, 'f', 1) + " replies/min";
    const qint64 leftSeconds = (total - done) * elapsedMs / done / 1000;
    line += "  " + QByteArray::number(leftSeconds / 60) + ':' +
            QByteArray::number(leftSeconds % 60).rightJustified(2, '0') + " left";
  }
  return line;
}

TrackProgress::TrackProgress(int total, bool shown) : total_(total), shown_(shown) {
  clock_.start();
  if (shown_)
    Draw();
}

void TrackProgress::Step() {
  ++done_;
  // A redraw at most ten times a second, and always the last one.
  if (shown_ && (clock_.elapsed() - lastDrawn_ >= 100 || done_ == total_))
    Draw();
}

void TrackProgress::Draw() {
  lastDrawn_ = clock_.elapsed();
  const QByteArray line = "\r" + ProgressLine(done_, total_, lastDrawn_) + "\033[K";
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
  std::fflush(stderr);
}

void TrackProgress::Finish() {
  if (!shown_)
    return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}

} // namespace track
