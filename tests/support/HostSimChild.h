#pragma once
// qrb-hostsim as a child process of a test or benchmark: started with the caller's
// arguments, its address taken from the line it prints, killed when the object goes.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

class HostSimChild {
public:
  HostSimChild() = default;
  ~HostSimChild() { Stop(); }
  HostSimChild(const HostSimChild &) = delete;
  HostSimChild &operator=(const HostSimChild &) = delete;

  // Starts the simulator; true once it names its address ("RFC2217 a:p" or "PTY path")
  // within timeoutMs.
  bool Start(const QStringList &arguments, int timeoutMs = 10000);
  // Kills a running simulator and waits for it to go.
  void Stop();

  // The system-profile address: "rfc2217://a:p" or the pseudo-terminal's path.
  QString Target() const { return target_; }
  // The RFC 2217 port, or 0.
  quint16 Port() const { return port_; }
  // The process itself, to set its channels before Start or to read its output.
  QProcess &Process() { return process_; }

private:
  QProcess process_;
  QString target_;
  quint16 port_ = 0;
};

} // namespace testsupport
