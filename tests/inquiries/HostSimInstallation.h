#pragma once
// A private installation talking to a private qrb-hostsim: a temporary directory with a
// signed-in user (sys.dat, log.fil, TMP), a system profile whose COM1 is the simulator, and
// the simulator itself on a free loopback port. Everything goes away with the object.
#include "tests/support/HostSimChild.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace inquirytest {

inline constexpr char kUserId[] = "NTEST";
inline constexpr char kShipperNumber[] = "A1B2C3";

class HostSimInstallation {
public:
  HostSimInstallation();
  ~HostSimInstallation();
  HostSimInstallation(const HostSimInstallation &) = delete;
  HostSimInstallation &operator=(const HostSimInstallation &) = delete;

  // Writes the user's files (transfer method 0..4) and starts the simulator with extra
  // arguments. False when the simulator did not come up.
  bool Start(const QStringList &simulatorArguments = {}, int transferMethod = 1);
  QString Error() const { return error_; }
  // How the user's files say to call (P the primary number, S the packet network); before Start.
  void SetAccessMethod(const QByteArray &method) { accessMethod_ = method; }

  // The bytes of the user's response file.
  QByteArray ResponseFile() const;
  QString Directory() const { return dir_.path(); }
  QString SimulatorLog() const;
  // Stops the simulator: the line goes away under a client that uses it.
  void StopSimulator() { simulator_.Stop(); }
  // The simulator's address as the system profile's COM1 names it.
  QString SimulatorTarget() const { return simulator_.Target(); }

private:
  QTemporaryDir dir_;
  testsupport::HostSimChild simulator_;
  QString previousDirectory_;
  QByteArray previousSystemIni_;
  QString error_;
  QByteArray accessMethod_ = "P";
};

// Calls step every few milliseconds while the event loop runs (inside modal loops and the
// batch's waits too) until it returns true or the object goes away.
class Poller {
public:
  explicit Poller(std::function<bool()> step);
  ~Poller();
  Poller(const Poller &) = delete;
  Poller &operator=(const Poller &) = delete;

private:
  struct Impl;
  Impl *impl_;
};

// Runs the event loop until done() or timeoutMs (real time) passes; true when done.
bool PumpUntil(const std::function<bool()> &done, int timeoutMs = 20000);

} // namespace inquirytest
