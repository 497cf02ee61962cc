/*
 * Holds one process-wide delay factor, read from the environment on first use and replaceable
 * later, and scales delays with it.
 */
#include "hostsim/TimeScale.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cmath>

namespace hostsim {

namespace {

double FromEnvironment() {
  bool ok = false;
  const double value = qEnvironmentVariable("QRB_TIME_SCALE").toDouble(&ok);
  return ok && value > 0 ? value : 1.0;
}

double &Factor() {
  static double factor = FromEnvironment();
  return factor;
}

} // namespace

double TimeScale() {
  return Factor();
}

void SetTimeScale(double factor) {
  if (factor > 0)
    Factor() = factor;
}

int ScaledMs(double milliseconds) {
  const double scaled = milliseconds * Factor();
  // The negated test also turns NaN into 0.
  if (!(scaled > 0))
    return 0;
  // Capped below the int limit before converting; 250 ms at factor 0.5 gives 125.
  return scaled > 2e9 ? 2000000000 : static_cast<int>(std::lround(scaled));
}

} // namespace hostsim
