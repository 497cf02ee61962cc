// A peer that floods the line after CONNECT (NULs, random bytes with their stray telnet
// commands, or a telnet option storm: IAC DO without end, read back or never read), for 30
// seconds per port type (QRB_BENCH_FLOOD_SECONDS for another length),
// while the link waits for a text that never comes, as in a log-on. Reports the peak
// resident size of the whole process for each port type: it must stay flat (well below
// 64 MiB) however fast the peer sends. The peer is a child process, so its own buffers do
// not count. Run at QRB_TIME_SCALE=1.
#include "bench/link_support.h"
#include "bench/peak_memory.h"
#include "link/KitPorts.h"
#include "link/Line.h"
#include "link/transfer/FdPort.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int FloodSeconds() {
  const int seconds = qEnvironmentVariableIntValue("QRB_BENCH_FLOOD_SECONDS");
  return seconds > 0 ? seconds : 30;
}

using bench::PeakRssMiB;
using bench::ResetPeakRss;

enum class Pattern { Zeros, Random, OptionStorm };

// IAC DO for every option but those the line runs on (binary, suppress go-ahead, com port).
std::vector<unsigned char> OptionStormBlock() {
  std::vector<unsigned char> block;
  unsigned char option = 0;
  while (block.size() + 3 <= 64 * 1024) {
    do
      ++option;
    while (option == 0 || option == 3 || option == 44 || option == 255);
    block.insert(block.end(), {255, 253, option});
  }
  return block;
}

// Writes to fd as fast as it can until killed.
[[noreturn]] void Flood(int fd, Pattern pattern) {
  std::vector<unsigned char> block =
      pattern == Pattern::OptionStorm ? OptionStormBlock() : std::vector<unsigned char>(64 * 1024);
  std::mt19937 generator(7);
  for (;;) {
    if (pattern == Pattern::Random)
      for (auto &b : block)
        b = static_cast<unsigned char>(generator());
    if (::write(fd, block.data(), block.size()) < 0)
      _exit(0);
  }
}

// Reads and drops everything on fd until the other end goes.
[[noreturn]] void Swallow(int fd) {
  char buffer[64 * 1024];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
  _exit(0);
}

// A child that accepts one connection on a loopback port and floods it (and, when told,
// reads what the client sends back); its pid.
pid_t StartSocketFlooder(quint16 *port, Pattern pattern, bool readsBack) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
  ::listen(listener, 1);
  ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
  *port = ntohs(addr.sin_port);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (readsBack && ::fork() == 0)
      Swallow(fd);
    Flood(fd, pattern);
  }
  ::close(listener);
  return pid;
}

void StopChild(pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

enum class Kind {
  Rfc2217Zeros,
  Rfc2217Random,
  TcpZeros,
  PtyZeros,
  Rfc2217OptionStormRead,
  Rfc2217OptionStormUnread
};

void BM_FloodedLine(benchmark::State &state) {
  const auto kind = static_cast<Kind>(state.range(0));
  static const char *const labels[] = {"rfc2217 NULs",
                                       "rfc2217 random bytes",
                                       "tcp raw NULs",
                                       "pseudo-terminal NULs",
                                       "rfc2217 IAC DO storm, answers read",
                                       "rfc2217 IAC DO storm, answers never read"};
  state.SetLabel(labels[state.range(0)]);
  linkbench::BenchTree tree;
  for (auto _ : state) {
    pid_t child = -1;
    QString target;
    int master = -1;
    if (kind == Kind::PtyZeros) {
      std::string path;
      master = hostlink::OpenRawPseudoTerminal(path);
      target = QString::fromStdString(path);
    } else {
      quint16 port = 0;
      const bool storm =
          kind == Kind::Rfc2217OptionStormRead || kind == Kind::Rfc2217OptionStormUnread;
      const Pattern pattern = storm                         ? Pattern::OptionStorm
                              : kind == Kind::Rfc2217Random ? Pattern::Random
                                                            : Pattern::Zeros;
      child = StartSocketFlooder(&port, pattern, kind == Kind::Rfc2217OptionStormRead);
      const char *scheme = kind == Kind::TcpZeros ? "tcp" : "rfc2217";
      target = QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(port);
    }
    ResetPeakRss();
    SetLinkPort(hostlink::OpenPortTarget(target, 2400));
    if (kind == Kind::PtyZeros) {
      child = ::fork();
      if (child == 0)
        Flood(master, Pattern::Zeros);
    }
    if (!LinkPort() || LinkPort()->Status() < 0) {
      state.SkipWithError("the port did not open");
      StopChild(child);
      break;
    }
    ApplicationLinkState().state = LinkStates::Online;
    linkbench::QuietLink link;
    const int r = link.WaitFor(nullptr, "DOZ READY", FloodSeconds());
    state.counters["peak_rss_MiB"] = PeakRssMiB();
    state.counters["wait_result"] = r;
    StopChild(child);
    ResetLinkState();
    if (master >= 0)
      ::close(master);
  }
}

BENCHMARK(BM_FloodedLine)
    ->DenseRange(int(Kind::Rfc2217Zeros), int(Kind::Rfc2217OptionStormUnread))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

QRB_LINK_BENCHMARK_MAIN()
