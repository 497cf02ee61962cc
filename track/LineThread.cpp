#include "track/LineThread.h"

#include "platform/EventPump.h"

namespace track {

namespace {
// How long one wait for the line's answer blocks before it looks again.
constexpr int kWaitTurnMs = 50;
} // namespace

LineThread::LineThread(const MakeWorker &make) : there_(std::make_unique<QObject>()) {
  there_->moveToThread(&thread_);
  thread_.start();
  Post([this, make] {
    line_ = std::make_unique<hostlink::Line>();
    worker_ = make(*line_);
  });
}

LineThread::~LineThread() {
  Finish();
}

void LineThread::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(there_.get(), std::move(task), Qt::QueuedConnection);
}

void LineThread::AskBatch(const QList<Ask> &batch, Done done) {
  Post([this, batch, done = std::move(done)] {
    worker_->AskBatch(batch, [this, &done](BatchOutcome outcome) {
      // Read here, in the line's thread, where the link keeps them.
      const int code = worker_->FailureCode();
      const QString text = worker_->FailureText();
      QMetaObject::invokeMethod(
          &here_,
          [this, done, outcome = std::move(outcome), code, text]() mutable {
            if (outcome.lineFailed) {
              failureCode_ = code;
              failureText_ = text;
            }
            done(std::move(outcome));
          },
          Qt::QueuedConnection);
    });
  });
}

void LineThread::Run(const std::function<void(LinkWorker &)> &task) {
  bool done = false;
  Post([this, &task, &done] {
    task(*worker_);
    QMetaObject::invokeMethod(
        &here_, [&done] { done = true; }, Qt::QueuedConnection);
  });
  while (!done)
    platform::WaitForEvents(kWaitTurnMs);
}

void LineThread::Finish() {
  if (finished_)
    return;
  finished_ = true;
  Post([this] {
    worker_->HangUpIfOnline();
    CHostLink::ExitHangUp(*line_);
    // The port's socket or device goes in the thread that used it.
    worker_.reset();
    line_.reset();
    QThread::currentThread()->quit();
  });
  thread_.wait();
  there_.reset();
}

} // namespace track
