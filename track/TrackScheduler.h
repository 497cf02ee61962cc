#pragma once
// Hands the numbers of a run to the lines that ask them, in batches of twenty, and gives
// back what came of every number in the order of the input, however the batches finish.
// A line that fails hands its unanswered numbers back; they go to the next line that is
// free, and when no line is left they are reported as not answered.
//
// The scheduler runs in one thread: a worker may finish a batch before Ask returns (a
// blocking line) or later, from that thread's event loop (a line in a thread of its own,
// whose outcome comes back as an event).
#include <QByteArray>
#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

namespace track {

inline constexpr int kBatchSize = 20;

// One number to ask, with its place in the input.
struct Ask {
  int index = 0;
  QByteArray number;
};

// What one number came to.
struct Answer {
  int index = 0;
  QByteArray number;
  bool answered = false;
  QByteArray body;          // the reply's record body, when answered
  bool fromHistory = false; // answered from the tracking history, without asking the host
};

struct BatchOutcome {
  // Answers for the numbers that were answered; the rest count as not answered.
  QList<Answer> answers;
  // True when the line failed: this worker takes no more batches.
  bool lineFailed = false;
};

class LineWorker {
public:
  virtual ~LineWorker() = default;
  using Done = std::function<void(BatchOutcome)>;
  // Starts asking the batch; done is called exactly once.
  virtual void AskBatch(const QList<Ask> &batch, Done done) = 0;
};

class TrackScheduler {
public:
  // Called with every number's answer, in input order.
  using Sink = std::function<void(const Answer &)>;
  // Blocks until events arrive (the event loop's wait); used while every line is busy.
  using Wait = std::function<void()>;
  // Called before handing out each batch; true stops the run: nothing more is asked and
  // the numbers not yet asked are reported as not answered.
  using Stop = std::function<bool()>;

  TrackScheduler(QList<Ask> asks, Sink sink) : pending_(std::move(asks)), sink_(std::move(sink)) {}

  // Runs every number through the workers; returns when each has an answer.
  void Run(const std::vector<LineWorker *> &workers, const Wait &wait = {}, const Stop &stop = {});

private:
  void Deliver(const Answer &answer);
  void Flush();

  QList<Ask> pending_;
  Sink sink_;
  int nextToEmit_ = 0;
  std::vector<std::unique_ptr<Answer>> held_; // by input index, until earlier ones are out
  QHash<int, int> positions_;                 // input index -> place in the output
};

} // namespace track
