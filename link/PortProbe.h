#pragma once
// A quick look at a port: open it through the kit, send "AT", read what comes back for a
// short while, close it again. Used by the Ports dialog's Test button, so the user sees in
// plain words whether a modem answers on the address given.
#include <QString>

namespace hostlink {

struct PortProbeResult {
  bool opened = false;
  bool answered = false;
  QString answer;  // what the modem sent, its lines joined by blanks
  QString message; // one sentence for the user
};

// The sentence for a port where nothing answered "AT"; port names it for the user.
QString NoModemAnswerText(const QString &port);

// Deadline in milliseconds of the scaled clock.
PortProbeResult ProbePort(const QString &target, long speed = 9600, int answerWaitMs = 2000);

} // namespace hostlink
