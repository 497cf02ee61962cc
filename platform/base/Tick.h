#pragma once
// The program's tick without Qt, for the receivers and the programs that run them alone: one
// monotonic clock from the start of the program, sped up by QRB_TIME_SCALE (0.01 makes every
// delay and deadline a hundred times shorter). platform/Clock.h adds the time of day, the date
// and the pauses; its ManualClock is the manual tick that tests install.
//
// Counts are long long, the type of qint64, so that callers on either side mix them freely.

namespace platform {

// Milliseconds since the program started, on the scaled clock.
long long TickMs();

// The factor from QRB_TIME_SCALE (default 1, bad or non-positive values count as 1).
double TimeScale();
// Real milliseconds that ms of scaled time take (at least 1 for any positive ms).
long long RealMs(long long ms);

// A tick that only moves when told. While one is installed, TickMs reads it. Only
// ManualClock derives from it, so that a test clock is always a whole one.
class ManualTick {
public:
  ManualTick(const ManualTick &) = delete;
  ManualTick &operator=(const ManualTick &) = delete;

  // Moves the tick forward by ms.
  void Advance(long long ms) { nowMs_ += ms; }
  void SetTickMs(long long ms) { nowMs_ = ms; }
  long long NowMs() const { return nowMs_; }
  // Total of every pause asked for while installed.
  long long DelayedMs() const { return delayedMs_; }
  void AddDelayed(long long ms) { delayedMs_ += ms; }

protected:
  explicit ManualTick(long long startMs);
  ~ManualTick();

private:
  ManualTick *previous_ = nullptr;
  long long nowMs_ = 0;
  long long delayedMs_ = 0;
};

// The installed manual tick, or null.
ManualTick *InstalledManualTick();

} // namespace platform
