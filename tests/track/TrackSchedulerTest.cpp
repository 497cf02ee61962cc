#include "track/TrackScheduler.h"

#include <gtest/gtest.h>

#include <deque>

namespace track {
namespace {

// A line that answers every number it is given, or fails after answering `failAfter` of
// them; `deferred` lines finish only when the scheduler waits, in the order of `finishOrder`.
class FakeLine : public LineWorker {
public:
  explicit FakeLine(int id, int failAfter = -1) : id_(id), failAfter_(failAfter) {}
  void AskBatch(const QList<Ask> &batch, Done done) override {
    batchSizes << static_cast<int>(batch.size());
    BatchOutcome outcome;
    for (const Ask &ask : batch) {
      if (failAfter_ >= 0 && answered_ >= failAfter_) {
        outcome.lineFailed = true;
        break;
      }
      ++answered_;
      outcome.answers << Answer{ask.index, ask.number, true, "line " + QByteArray::number(id_)};
    }
    if (deferred)
      pending.emplace_back(std::move(done), std::move(outcome));
    else
      done(std::move(outcome));
  }
  // Finishes the oldest batch still open; false when none is.
  bool FinishOne() {
    if (pending.empty())
      return false;
    auto [done, outcome] = std::move(pending.front());
    pending.pop_front();
    done(std::move(outcome));
    return true;
  }
  bool deferred = false;
  QList<int> batchSizes;
  std::deque<std::pair<Done, BatchOutcome>> pending;

private:
  int id_;
  int failAfter_;
  int answered_ = 0;
};

QList<Ask> Numbers(int count) {
  QList<Ask> asks;
  for (int i = 0; i < count; ++i)
    asks << Ask{i * 2, "N" + QByteArray::number(i)}; // input indices with gaps (refused lines)
  return asks;
}

struct Emitted {
  QList<int> indices;
  int answered = 0;
  QList<QByteArray> bodies;
};

TrackScheduler::Sink Into(Emitted &out) {
  return [&out](const Answer &answer) {
    out.indices << answer.index;
    out.answered += answer.answered;
    out.bodies << answer.body;
  };
}

void ExpectInputOrder(const Emitted &out, int count) {
  ASSERT_EQ(out.indices.size(), count);
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(out.indices[i], i * 2) << "row " << i;
}

TEST(TrackScheduler, OneLineTakesBatchesOfTwentyInOrder) {
  FakeLine line(1);
  Emitted out;
  TrackScheduler scheduler(Numbers(45), Into(out));
  scheduler.Run({&line});
  EXPECT_EQ(line.batchSizes, (QList<int>{20, 20, 5}));
  ExpectInputOrder(out, 45);
  EXPECT_EQ(out.answered, 45);
}

// Three lines finish their batches out of order; the rows still come in input order, and
// the numbers are shared out while the first batches are still open.
TEST(TrackScheduler, SeveralLinesShareTheNumbersAndKeepTheOrder) {
  FakeLine a(1), b(2), c(3);
  for (FakeLine *line : {&a, &b, &c})
    line->deferred = true;
  Emitted out;
  TrackScheduler scheduler(Numbers(130), Into(out));
  int turn = 0;
  scheduler.Run({&a, &b, &c}, [&] {
    // c, then b, then a: the latest batch ends first.
    FakeLine *order[] = {&c, &b, &a};
    for (int k = 0; k < 3; ++k)
      if (order[(turn + k) % 3]->FinishOne())
        break;
    ++turn;
  });
  ExpectInputOrder(out, 130);
  EXPECT_EQ(out.answered, 130);
  EXPECT_EQ(a.batchSizes.size() + b.batchSizes.size() + c.batchSizes.size(), 7);
  EXPECT_FALSE(a.batchSizes.isEmpty());
  EXPECT_FALSE(b.batchSizes.isEmpty());
  EXPECT_FALSE(c.batchSizes.isEmpty());
}

// A line that fails hands back what it did not answer: another line asks it; with no line
// left, it is reported as not answered. Nothing answered is lost either way.
TEST(TrackScheduler, AFailedLineHandsBackItsNumbers) {
  struct Case {
    const char *name;
    int lines;
    int expectAnswered;
  } cases[] = {{"another line takes over", 2, 50}, {"no line left", 1, 25}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FakeLine failing(1, 25);
    FakeLine healthy(2);
    std::vector<LineWorker *> workers{&failing};
    if (c.lines == 2)
      workers.push_back(&healthy);
    Emitted out;
    TrackScheduler scheduler(Numbers(50), Into(out));
    scheduler.Run(workers);
    ExpectInputOrder(out, 50);
    EXPECT_EQ(out.answered, c.expectAnswered);
    // Its first batch, answered before it failed, stays as it came.
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(out.bodies[i], "line 1") << "row " << i;
  }
}

TEST(TrackScheduler, AStopReportsTheRestAsNotAnswered) {
  FakeLine line(1);
  Emitted out;
  int batches = 0;
  TrackScheduler scheduler(Numbers(70), Into(out));
  scheduler.Run({&line}, {}, [&] { return ++batches > 2; });
  ExpectInputOrder(out, 70);
  EXPECT_EQ(out.answered, 40);
}

} // namespace
} // namespace track
