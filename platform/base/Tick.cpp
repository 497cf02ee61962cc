/*
 * Turns steady-clock time into scaled ticks and scaled waits back into real ones, through one
 * factor read once from the environment. An installed manual tick replaces the clock reading but
 * leaves the factor in force.
 */
#include "platform/base/Tick.h"

#include "platform/base/Decimal.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {
ManualTick *manualTick = nullptr;

using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point StartTime() {
  static const SteadyClock::time_point start = SteadyClock::now();
  return start;
}

// Started with the program, so the first tick is near zero.
[[maybe_unused]] const bool startTaken = (StartTime(), true);
} // namespace

double TimeScale() {
  static const double scale = [] {
    const char *text = std::getenv("QRB_TIME_SCALE");
    const std::optional<double> value = text ? ParseDecimal<double>(text) : std::nullopt;
    // from_chars also parses "inf" and "nan"; both end up as 1 here.
    return value && *value > 0 && std::isfinite(*value) ? *value : 1.0;
  }();
  return scale;
}

long long RealMs(long long ms) {
  if (ms <= 0)
    return 0;
  const long long real = std::llround(static_cast<double>(ms) * TimeScale());
  // At scale 0.01, 20 ms gives 0.2, rounds to 0 and is raised to 1.
  return real < 1 ? 1 : real;
}

long long TickMs() {
  if (manualTick)
    return manualTick->NowMs();
  const std::chrono::duration<double, std::milli> elapsed = SteadyClock::now() - StartTime();
  // At scale 0.01, 5 real ms count as 500.
  return static_cast<long long>(elapsed.count() / TimeScale());
}

ManualTick::ManualTick(long long startMs) : previous_(manualTick), nowMs_(startMs) {
  manualTick = this;
}

// Instances nest, so they must go in reverse order of creation; otherwise manualTick would point
// to a destroyed one.
ManualTick::~ManualTick() {
  manualTick = previous_;
}

ManualTick *InstalledManualTick() {
  return manualTick;
}

} // namespace platform
