#pragma once
// A kit port driven by a script, for unit tests of the link and the receivers: bytes
// that become readable at given ticks, carrier changes, and answers to what is written.
// Its state lives in a ScriptedLine that the test owns, so it outlives the port object
// (the link closes and drops its port on hang-up). Under a platform::ManualClock an idle
// WaitForInput moves the clock to the next scripted event, so waits run at once.
#include "link/CommKit.h"

#include <QByteArray>
#include <QList>

#include <deque>
#include <functional>
#include <memory>

namespace testsupport {

struct ScriptedWrite {
  qint64 tickMs = 0;
  QByteArray bytes;
};

class ScriptedLine {
public:
  ScriptedLine() = default;
  // A port that outlives its line behaves as a dead device.
  ~ScriptedLine() { *self_ = nullptr; }
  ScriptedLine(const ScriptedLine &) = delete;
  ScriptedLine &operator=(const ScriptedLine &) = delete;

  // Bytes that become readable delayMs after now (the clock's tick).
  void Feed(const QByteArray &bytes, qint64 delayMs = 0);
  // The carrier changes delayMs after now.
  void SetCarrier(bool on, qint64 delayMs = 0);
  // When the bytes written so far end with trigger, feeds reply delayMs later. A rule
  // with times > 0 fires that often; -1 for ever.
  void Respond(const QByteArray &trigger, const QByteArray &reply, qint64 delayMs = 0,
               int times = -1);
  // Arbitrary reaction to every write (after the rules).
  void OnWrite(std::function<void(ScriptedLine &, const QByteArray &written)> hook) {
    hook_ = std::move(hook);
  }

  // A new port object over this line. openStatus < 0 makes a port that failed to open.
  std::unique_ptr<hostlink::CommPort> MakePort(int openStatus = 0, std::string errorText = {});

  QByteArray Written() const;
  const QList<ScriptedWrite> &Writes() const { return writes_; }
  // DTR changes with their ticks: (tick, on).
  const QList<QPair<qint64, bool>> &DtrChanges() const { return dtr_; }
  bool Closed() const { return closed_; }
  int Opens() const { return opens_; }
  long Speed() const { return speed_; }
  // Bytes still unread, scheduled or due.
  qsizetype Pending() const;

  // Port side.
  void Advance();
  bool CarrierNow();
  int Read();
  void Write(const QByteArray &bytes);
  bool WaitForInput(int timeoutMs);
  void DropInput();
  void MarkDtr(bool on);
  void MarkClosed() { closed_ = true; }
  void MarkOpened(long speed) {
    ++opens_;
    speed_ = speed;
    closed_ = false;
  }
  void SetSpeed(long speed) { speed_ = speed; }

private:
  struct Event {
    qint64 tickMs;
    QByteArray bytes;
    int carrier; // -1 none, 0 off, 1 on
  };
  struct Rule {
    QByteArray trigger;
    QByteArray reply;
    qint64 delayMs;
    int times;
  };
  static qint64 Now();

  std::shared_ptr<ScriptedLine *> self_ = std::make_shared<ScriptedLine *>(this);
  std::deque<Event> events_; // sorted by tick
  QByteArray ready_;
  qsizetype readPos_ = 0;
  bool carrier_ = true;
  QList<Rule> rules_;
  std::function<void(ScriptedLine &, const QByteArray &)> hook_;
  QByteArray written_;
  QList<ScriptedWrite> writes_;
  QList<QPair<qint64, bool>> dtr_;
  bool closed_ = false;
  int opens_ = 0;
  long speed_ = 0;
};

} // namespace testsupport
