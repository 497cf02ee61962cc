#pragma once
// Every delay the simulator applies goes through here, so that QRB_TIME_SCALE (or
// --time-scale) speeds a whole session up or slows it down evenly.

namespace hostsim {

// The factor from QRB_TIME_SCALE (default 1); values that are not positive give 1.
double TimeScale();
// Overrides the factor for this process (the --time-scale option).
void SetTimeScale(double factor);
// A delay in milliseconds scaled by the factor, at least 0.
int ScaledMs(double milliseconds);

} // namespace hostsim
