/*
 * Shares pending_ out among the workers and passes each number's answer to sink_ in input order.
 * Run gives idle lines a batch, settles outcomes as they come and hands the answers to Deliver,
 * which holds them in held_ until Flush has emitted the earlier ones. Worker callbacks must come
 * in the thread of Run, as nothing here is locked.
 */
#include "track/TrackScheduler.h"

#include <QHash>

namespace track {

void TrackScheduler::Deliver(const Answer &answer) {
  const int position = positions_.value(answer.index, -1);
  // An index that is not part of the run gives -1 and is dropped, as is a second answer for a
  // number already held or emitted.
  if (position < nextToEmit_ || held_[static_cast<size_t>(position)])
    return;
  held_[static_cast<size_t>(position)] = std::make_unique<Answer>(answer);
  Flush();
}

void TrackScheduler::Flush() {
  while (nextToEmit_ < static_cast<int>(held_.size()) && held_[static_cast<size_t>(nextToEmit_)]) {
    std::unique_ptr<Answer> ready = std::move(held_[static_cast<size_t>(nextToEmit_)]);
    ++nextToEmit_;
    sink_(*ready);
  }
}

void TrackScheduler::Run(const std::vector<LineWorker *> &workers, const Wait &wait,
                         const Stop &stop) {
  // Input indexes may have gaps: asks 0, 2 and 5 get the places 0, 1 and 2.
  for (const Ask &ask : pending_)
    positions_.insert(ask.index, static_cast<int>(positions_.size()));
  held_.resize(static_cast<size_t>(positions_.size()));

  struct Line {
    LineWorker *worker = nullptr;
    bool busy = false;
    bool failed = false;
    QList<Ask> batch;
    std::unique_ptr<BatchOutcome> outcome;
  };
  std::vector<Line> lines(workers.size());
  for (size_t i = 0; i < workers.size(); ++i)
    lines[i].worker = workers[i];

  bool stopped = false;
  const auto settle = [&](Line &line) {
    QHash<int, const Answer *> byIndex;
    for (const Answer &answer : line.outcome->answers)
      byIndex.insert(answer.index, &answer);
    QList<Ask> again;
    for (const Ask &ask : line.batch) {
      if (const Answer *answer = byIndex.value(ask.index); answer && answer->answered)
        Deliver(*answer);
      else if (line.outcome->lineFailed)
        again << ask;
      else
        Deliver(Answer{ask.index, ask.number, false, {}});
    }
    // A failed line's numbers go first, so the output does not wait long for them.
    pending_ = again + pending_;
    line.failed = line.outcome->lineFailed;
    line.busy = false;
    line.batch.clear();
    line.outcome.reset();
  };

  for (;;) {
    bool anyBusy = false;
    bool anyAlive = false;
    for (Line &line : lines) {
      if (line.outcome)
        settle(line);
      if (line.failed)
        continue;
      anyAlive = true;
      if (!line.busy && !pending_.isEmpty() && !stopped) {
        if (stop && stop()) {
          stopped = true;
          continue;
        }
        line.batch = pending_.mid(0, kBatchSize);
        pending_.remove(0, line.batch.size());
        line.busy = true;
        Line *self = &line;
        // self stays valid, because lines is not resized and Run does not return while a line is
        // busy. The callback only stores the outcome; settle does the rest from the loop.
        line.worker->AskBatch(line.batch, [self](BatchOutcome outcome) {
          self->outcome = std::make_unique<BatchOutcome>(std::move(outcome));
        });
        if (line.outcome) // finished at once: settle before the next line is looked at
          settle(line);
      }
      anyBusy = anyBusy || line.busy;
    }
    // After a stop nothing more is handed out, but batches in progress are still waited for here.
    if (anyBusy) {
      bool ready = false;
      for (const Line &line : lines)
        ready = ready || static_cast<bool>(line.outcome);
      if (!ready && wait)
        wait();
      continue;
    }
    if (pending_.isEmpty() || stopped || !anyAlive)
      break;
  }
  // No line left to ask them, or the run was stopped.
  for (const Ask &ask : pending_)
    Deliver(Answer{ask.index, ask.number, false, {}});
  pending_.clear();
}

} // namespace track
