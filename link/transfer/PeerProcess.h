#pragma once
// Starts a peer program (a real sender or receiver) on given descriptors, for the tests,
// the transfer benchmark and qrb-receive. The child runs in its own process group and is
// killed with it, so no sender outlives its test.
#include <string>
#include <vector>

#include <sys/types.h>

namespace hostlink {

class PeerProcess {
public:
  PeerProcess() = default;
  ~PeerProcess() { Kill(); }
  PeerProcess(const PeerProcess &) = delete;
  PeerProcess &operator=(const PeerProcess &) = delete;

  // Runs argv (argv[0] found on PATH) in directory (empty: ours) with stdin and stdout on
  // the descriptors (-1: /dev/null) and stderr to errorPath (empty: /dev/null).
  bool Start(const std::vector<std::string> &argv, int stdinFd, int stdoutFd,
             const std::string &directory = {}, const std::string &errorPath = {});
  // The exit status once it ended within timeoutMs, else -1 (it keeps running).
  int Wait(int timeoutMs);
  bool Running();
  void Kill();
  pid_t Pid() const { return pid_; }

private:
  pid_t pid_ = -1;
  int status_ = -1;
};

} // namespace hostlink
