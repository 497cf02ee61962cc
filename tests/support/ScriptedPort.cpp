/*
 * Plays the far end of a line in memory. The test schedules bytes and carrier changes as events on
 * the platform clock; Advance moves those now due into the read buffer and the carrier state, and
 * reads, waits and carrier queries call it first. Writes are recorded with their ticks and can
 * schedule replies through the rules and the hook. The port shares with the line only a slot
 * holding the line's address, which the line's destructor empties, so either may go first.
 */
#include "tests/support/ScriptedPort.h"

#include "platform/Clock.h"

#include <QThread>

#include <algorithm>

namespace testsupport {

namespace {

// Calls that reach the line load the slot afresh, since the line may have gone since the last one.
// With a null slot reads find nothing, writes fail and the carrier is off.
class ScriptedPort : public hostlink::CommPort {
public:
  ScriptedPort(std::shared_ptr<ScriptedLine *> line, int status, std::string error)
      : line_(std::move(line)), status_(status), error_(std::move(error)) {}
  int Status() const override { return status_; }
  std::string ErrorText() const override { return error_; }
  int SetSpeed(long bitsPerSecond) override {
    if (ScriptedLine *l = *line_)
      l->SetSpeed(bitsPerSecond);
    return 0;
  }
  void SetDtr(bool on) override {
    if (ScriptedLine *l = *line_)
      l->MarkDtr(on);
  }
  int WriteChar(std::uint8_t c, int) override { return Write(QByteArray(1, static_cast<char>(c))); }
  int WriteBlock(const std::uint8_t *data, std::size_t count, int) override {
    return Write(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(count)));
  }
  int ReadChar() override {
    ScriptedLine *l = *line_;
    const int c = l ? l->Read() : -1;
    return c < 0 ? hostlink::kNoInput : c;
  }
  bool WaitForInput(int timeoutMs) override {
    ScriptedLine *l = *line_;
    return l && l->WaitForInput(timeoutMs);
  }
  bool Carrier() override {
    ScriptedLine *l = *line_;
    return l && l->CarrierNow();
  }
  void FlushOutput() override {}
  void DrainInput() override {
    if (ScriptedLine *l = *line_)
      l->DropInput();
  }
  int WriteText(const std::string &text, int ending) override {
    QByteArray bytes = QByteArray::fromStdString(text);
    // -1 appends CR LF, a positive value appends that one character (13 gives a bare CR), and 0
    // appends nothing.
    if (ending == -1)
      bytes += "\r\n";
    else if (ending > 0)
      bytes += static_cast<char>(ending);
    return Write(bytes);
  }
  void Close() override {
    if (ScriptedLine *l = *line_) {
      l->MarkDtr(false);
      l->MarkClosed();
    }
  }

private:
  int Write(const QByteArray &bytes) {
    ScriptedLine *l = *line_;
    if (!l || status_ < 0)
      return -1;
    l->Write(bytes);
    return 0;
  }

  std::shared_ptr<ScriptedLine *> line_;
  int status_;
  std::string error_;
};

} // namespace

qint64 ScriptedLine::Now() {
  return platform::TickMs();
}

void ScriptedLine::Feed(const QByteArray &bytes, qint64 delayMs) {
  const Event event{Now() + delayMs, bytes, -1};
  // upper_bound places the event after others of the same tick, so two feeds due at 500 are read
  // in the order they were made.
  auto at = std::upper_bound(events_.begin(), events_.end(), event.tickMs,
                             [](qint64 tick, const Event &e) { return tick < e.tickMs; });
  events_.insert(at, event);
}

void ScriptedLine::SetCarrier(bool on, qint64 delayMs) {
  const Event event{Now() + delayMs, QByteArray(), on ? 1 : 0};
  auto at = std::upper_bound(events_.begin(), events_.end(), event.tickMs,
                             [](qint64 tick, const Event &e) { return tick < e.tickMs; });
  events_.insert(at, event);
}

void ScriptedLine::Respond(const QByteArray &trigger, const QByteArray &reply, qint64 delayMs,
                           int times) {
  rules_.append(Rule{trigger, reply, delayMs, times});
}

std::unique_ptr<hostlink::CommPort> ScriptedLine::MakePort(int openStatus, std::string errorText) {
  if (openStatus >= 0)
    MarkOpened(speed_);
  return std::make_unique<ScriptedPort>(self_, openStatus, std::move(errorText));
}

QByteArray ScriptedLine::Written() const {
  return written_;
}

qsizetype ScriptedLine::Pending() const {
  qsizetype n = ready_.size() - readPos_;
  for (const Event &e : events_)
    n += e.bytes.size();
  return n;
}

void ScriptedLine::Advance() {
  const qint64 now = Now();
  while (!events_.empty() && events_.front().tickMs <= now) {
    const Event &e = events_.front();
    if (e.carrier >= 0)
      carrier_ = e.carrier == 1;
    ready_ += e.bytes;
    events_.pop_front();
  }
}

bool ScriptedLine::CarrierNow() {
  Advance();
  return carrier_;
}

int ScriptedLine::Read() {
  Advance();
  if (readPos_ >= ready_.size())
    return -1;
  const int c = static_cast<unsigned char>(ready_.at(readPos_++));
  if (readPos_ == ready_.size()) {
    ready_.clear();
    readPos_ = 0;
  }
  return c;
}

void ScriptedLine::Write(const QByteArray &bytes) {
  written_ += bytes;
  writes_.append(ScriptedWrite{Now(), bytes});
  // The match is against everything written so far, so a trigger split over two writes fires on
  // the second. A times of 0 marks a spent rule; a negative one is never counted down.
  for (Rule &rule : rules_) {
    if (rule.times == 0 || !written_.endsWith(rule.trigger))
      continue;
    if (rule.times > 0)
      --rule.times;
    Feed(rule.reply, rule.delayMs);
  }
  if (hook_)
    hook_(*this, bytes);
}

bool ScriptedLine::WaitForInput(int timeoutMs) {
  Advance();
  if (readPos_ < ready_.size())
    return true;
  if (platform::ManualClock *clock = platform::InstalledManualClock()) {
    // Waiting is a jump here: at tick 1000 with a timeout of 50, an event at 1020 moves the clock
    // to 1020, and with none before 1050 it moves to 1050. A timeout of 0 still advances one tick,
    // so a polling loop can't stand still.
    qint64 until = clock->NowMs() + std::max(timeoutMs, 1);
    if (!events_.empty())
      until = std::min(until, std::max(events_.front().tickMs, clock->NowMs()));
    clock->SetTickMs(until);
  } else {
    // On the real clock one call sleeps 5 ms at most, so false may come before timeoutMs is over.
    QThread::msleep(static_cast<unsigned long>(std::clamp(timeoutMs, 1, 5)));
  }
  Advance();
  return readPos_ < ready_.size();
}

void ScriptedLine::DropInput() {
  Advance();
  ready_.clear();
  readPos_ = 0;
}

void ScriptedLine::MarkDtr(bool on) {
  dtr_.append({Now(), on});
}

} // namespace testsupport
