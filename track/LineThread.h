#pragma once
// A line worker in a thread of its own: the line, its link and the event loop its waits
// turn belong to that thread, so several lines wait on their hosts at once. Batches go to
// it, and their outcomes come back, by queued calls; the thread that made the object must
// keep handling events while a batch is out (the scheduler's wait does).
#include "link/Line.h"
#include "track/LinkWorker.h"
#include "track/Mailbox.h"
#include "track/TrackScheduler.h"

#include <QString>
#include <QThread>

#include <functional>
#include <memory>

namespace track {

class LineThread : public LineWorker {
public:
  // Makes the worker on the line, in the line's thread.
  using MakeWorker = std::function<std::unique_ptr<LinkWorker>(hostlink::Line &)>;
  // Starts the thread and has make build the worker there.
  explicit LineThread(const MakeWorker &make);
  // Finish, when it has not been called.
  ~LineThread() override;
  LineThread(const LineThread &) = delete;
  LineThread &operator=(const LineThread &) = delete;

  void AskBatch(const QList<Ask> &batch, Done done) override;
  // Runs task with the worker in the line's thread and returns once it is done, handling
  // this thread's events meanwhile.
  void Run(const std::function<void(LinkWorker &)> &task);
  // Hangs the line up, drops the worker and the line in their thread and ends it.
  void Finish();

  // The code and text of the last batch that failed on this line (0 when none did).
  int FailureCode() const { return failureCode_; }
  const QString &FailureText() const { return failureText_; }

private:
  QThread thread_;
  std::unique_ptr<Mailbox> there_; // lives in thread_
  Mailbox here_;                   // lives in the thread that made this object
  // Made, used and dropped in thread_ only.
  std::unique_ptr<hostlink::Line> line_;
  std::unique_ptr<LinkWorker> worker_;
  int failureCode_ = 0;
  QString failureText_;
  bool finished_ = false;
};

} // namespace track
