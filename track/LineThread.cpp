#include "track/LineThread.h"

#include "platform/EventPump.h"

namespace track {

namespace {
// How long one wait for the line's answer blocks before it looks again.
constexpr int kWaitTurnMs = 50;
} // namespace

LineThread::LineThread(const MakeWorker &make) : there_(std::make_unique<Mailbox>()) {
  there_->moveToThread(&thread_);
  thread_.start();
  there_->Post([this, make] {
    line_ = std::make_unique<hostlink::Line>();
    worker_ = make(*line_);
  });
}

LineThread::~LineThread() {
  Finish();
}

void LineThread::AskBatch(const QList<Ask> &batch, Done done) {
  there_->Post([this, batch, done = std::move(done)] {
    worker_->AskBatch(batch, [this, &done](BatchOutcome outcome) {
      // Read here, in the line's thread, where the link keeps them.
      const int code = worker_->FailureCode();
      const QString text = worker_->FailureText();
      here_.Post([this, done, outcome = std::move(outcome), code, text]() mutable {
        if (outcome.lineFailed) {
          failureCode_ = code;
          failureText_ = text;
        }
        done(std::move(outcome));
      });
    });
  });
}

void LineThread::Run(const std::function<void(LinkWorker &)> &task) {
  bool done = false;
  there_->Post([this, &task, &done] {
    task(*worker_);
    here_.Post([&done] { done = true; });
  });
  while (!done)
    platform::WaitForEvents(kWaitTurnMs);
}

void LineThread::Finish() {
  if (finished_)
    return;
  finished_ = true;
  there_->Call([this] {
    worker_->HangUpIfOnline();
    CHostLink::ExitHangUp(*line_);
    // The port's socket or device goes in the thread that used it.
    worker_.reset();
    line_.reset();
  });
  thread_.quit();
  thread_.wait();
  there_.reset();
}

} // namespace track
