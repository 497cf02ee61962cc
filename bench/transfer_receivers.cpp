// Our receivers against the peers' own receivers, 10 MiB of random bytes from the same
// real sender over a pseudo-terminal pair (sender on the slave, receiver on the master).
// scripts/bench-transfer.sh prints the ratio of times per protocol. Plain XMODEM is left
// out: rx with 128-byte blocks crawls on a pseudo-terminal (its flushes cost it a time-out
// per block), so it gives no baseline worth the minutes.
#include "link/CommKit.h"
#include "link/transfer/FdPort.h"
#include "link/transfer/PeerProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kFileSize = 10 * 1024 * 1024;

struct Protocol {
  const char *name;
  std::vector<std::string> sender;
  int method;
  std::vector<std::string> peerReceiver;
  const char *peerFile; // what the peer's receiver writes
};

const std::vector<Protocol> &Protocols() {
  static const std::vector<Protocol> protocols = {
      {"xmodem1k", {"sx", "-k", "-q", "source.bin"}, 2, {"rx", "-q", "peer.bin"}, "peer.bin"},
      {"ymodem", {"sb", "-k", "-q", "source.bin"}, 3, {"rb", "-q"}, "source.bin"},
      {"zmodem", {"sz", "-q", "source.bin"}, 4, {"rz", "-q", "-y"}, "source.bin"},
      {"kermit",
       {"gkermit", "-q", "-i", "-s", "source.bin"},
       0,
       {"gkermit", "-q", "-i", "-r"},
       "source.bin"},
  };
  return protocols;
}

// A private directory with the file to send, removed at exit.
struct Workspace {
  std::string sendDir;
  std::string receiveDir;
  Workspace() {
    char a[] = "/tmp/bench_transfer_send.XXXXXX";
    char b[] = "/tmp/bench_transfer_receive.XXXXXX";
    sendDir = mkdtemp(a);
    receiveDir = mkdtemp(b);
    std::vector<char> bytes(kFileSize);
    std::mt19937 random(42);
    for (char &c : bytes)
      c = static_cast<char>(random());
    std::ofstream(sendDir + "/source.bin", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ~Workspace() {
    for (const char *name : {"/source.bin"})
      unlink((sendDir + name).c_str());
    for (const char *name : {"/ours.bin", "/peer.bin", "/source.bin"})
      unlink((receiveDir + name).c_str());
    rmdir(sendDir.c_str());
    rmdir(receiveDir.c_str());
  }
};

Workspace &Files() {
  static Workspace workspace;
  return workspace;
}

bool OpenPair(int &master, int &slave) {
  std::string slavePath;
  master = kit::OpenRawPseudoTerminal(slavePath);
  slave = master < 0 ? -1 : open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  return slave >= 0;
}

long FileSize(const std::string &path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return in ? static_cast<long>(in.tellg()) : -1;
}

// The peak resident size since the last reset: the whole process, our receiver included.
void ResetPeakRss() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakRssMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

using Clock = std::chrono::steady_clock;

// One transfer with our receiver: its time in milliseconds, or a negative value.
double TimeOurs(const Protocol &p, double &peakRssMb) {
  const std::string target = Files().receiveDir + "/ours.bin";
  int master = -1, slave = -1;
  if (!OpenPair(master, slave))
    return -1;
  ResetPeakRss();
  const auto start = Clock::now();
  kit::PeerProcess sender;
  sender.Start(p.sender, slave, slave, Files().sendDir);
  close(slave);
  int result;
  {
    kit::FdPort port(master, master, true);
    result =
        kit::ReceiveFile(port, p.method, target, kit::TransferCallbacks{}, kit::TransferOptions{});
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  peakRssMb = std::max(peakRssMb, PeakRssMb());
  sender.Kill();
  return result == 0 && FileSize(target) >= static_cast<long>(kFileSize) ? ms : -1;
}

// One transfer with the peer's receiver, timed until it exits.
double TimePeer(const Protocol &p) {
  const std::string written = Files().receiveDir + "/" + p.peerFile;
  unlink(written.c_str());
  int master = -1, slave = -1;
  if (!OpenPair(master, slave))
    return -1;
  const auto start = Clock::now();
  kit::PeerProcess sender;
  kit::PeerProcess receiver;
  sender.Start(p.sender, slave, slave, Files().sendDir);
  receiver.Start(p.peerReceiver, master, master, Files().receiveDir);
  close(slave);
  close(master);
  const int status = receiver.Wait(600000);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  sender.Kill();
  return status == 0 && FileSize(written) >= static_cast<long>(kFileSize) ? ms : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Ours and the peer's in turns, so a change in the machine's load hits both alike.
void BM_Transfer(benchmark::State &state) {
  const Protocol &p = Protocols()[static_cast<std::size_t>(state.range(0))];
  const int rounds = static_cast<int>(state.range(1));
  state.SetLabel(p.name);
  std::vector<double> ours, peer;
  double peakRssMb = 0;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      const double a = TimeOurs(p, peakRssMb);
      const double b = TimePeer(p);
      if (a < 0 || b < 0) {
        state.SkipWithError(a < 0 ? "our transfer failed" : "peer transfer failed");
        return;
      }
      ours.push_back(a);
      peer.push_back(b);
    }
  }
  state.counters["ours_ms"] = Median(ours);
  state.counters["peer_ms"] = Median(peer);
  state.counters["ratio"] = Median(ours) / Median(peer);
  state.counters["peak_rss_mb"] = peakRssMb;
  state.counters["MBps"] = static_cast<double>(kFileSize) / 1e3 / Median(ours);
}

void Register(int rounds) {
  for (std::size_t i = 0; i < Protocols().size(); ++i)
    benchmark::RegisterBenchmark(("BM_Transfer/" + std::string(Protocols()[i].name)).c_str(),
                                 BM_Transfer)
        ->Args({static_cast<int>(i), rounds})
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv) {
  // QRB_BENCH_ROUNDS: transfers per side and protocol (the medians are reported).
  const char *rounds = getenv("QRB_BENCH_ROUNDS");
  Register(rounds && atoi(rounds) > 0 ? atoi(rounds) : 3);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
