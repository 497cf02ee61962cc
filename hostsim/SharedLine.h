#pragma once
// Counters shared by every modem of one simulator: the telephone network.

namespace hostsim {

struct SharedLine {
  int callsPlaced = 0;
  int carrierDrops = 0;
  int lineVanishes = 0;
};

} // namespace hostsim
