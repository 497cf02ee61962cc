/*
 * Spawns a child with redirected standard streams, polls for its end and kills its whole process
 * group. Start first kills any child still held. Wait and Kill set pid_ back to -1 once the child
 * is reaped, so a stale pid is not signalled. Running is a Wait with no time-out, so it can reap
 * the child too; the exit status then stays in status_ for a later Wait.
 */
#include "link/transfer/PeerProcess.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace hostlink {

bool PeerProcess::Start(const std::vector<std::string> &argv, int stdinFd, int stdoutFd,
                        const std::string &directory, const std::string &errorPath) {
  Kill();
  std::vector<char *> args;
  for (const std::string &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdinFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdoutFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errorPath.empty() ? "/dev/null" : errorPath.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  // File actions run in the order added, so a relative errorPath is opened against our directory,
  // before the child changes to its own.
  if (!directory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Group 0 means a new group whose id is the child's pid, which lets Kill signal -pid_.
  posix_spawnattr_setpgroup(&attributes, 0);
  // The child starts with default signal handling, whatever the test process ignores.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  const int r = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (r != 0)
    return false;
  pid_ = pid;
  status_ = -1;
  return true;
}

int PeerProcess::Wait(int timeoutMs) {
  if (pid_ < 0)
    return status_;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      // Death by signal becomes 128 plus its number: SIGKILL, 9, gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (done < 0 && errno == ECHILD) {
      pid_ = -1;
      return status_;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative: from 1.9 s to 2.1 s is 1000 - 800 = 200 ms.
    const long long elapsed =
        (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsed >= timeoutMs)
      return -1;
    usleep(2000);
  }
}

bool PeerProcess::Running() {
  return pid_ >= 0 && Wait(0) < 0;
}

void PeerProcess::Kill() {
  if (pid_ < 0)
    return;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  int status = 0;
  // Reaps the killed child so no zombie stays. status_ is left at -1, which a later Wait returns.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

} // namespace hostlink
