// What a pseudo-terminal pair allows, as the yardstick of the transfer benchmark:
//   bench_line_limit stopwait BLOCK COUNT   COUNT blocks of BLOCK bytes, each answered by
//                                           one byte before the next goes (XMODEM's pace)
//   bench_line_limit stream BYTES           BYTES copied one way as fast as they go
// The sending side runs in a child process on the slave, the receiving side here on the
// master, as sender and receiver do in the benchmark. Prints the time in milliseconds.
#include "link/transfer/FdPort.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Blocking full read or write on a non-blocking descriptor.
bool Transfer(int fd, std::uint8_t *data, std::size_t count, bool writing) {
  while (count > 0) {
    const ssize_t n = writing ? write(fd, data, count) : read(fd, data, count);
    if (n > 0) {
      data += n;
      count -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR)
      return false;
    if (n == 0 && !writing)
      return false;
    pollfd p{fd, static_cast<short>(writing ? POLLOUT : POLLIN), 0};
    poll(&p, 1, 1000);
  }
  return true;
}

void Blocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

int Usage() {
  std::fprintf(stderr, "usage: bench_line_limit stopwait BLOCK COUNT | stream BYTES\n");
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 3)
    return Usage();
  const std::string mode = argv[1];
  const bool stopAndWait = mode == "stopwait";
  if (!(stopAndWait ? argc == 4 : (mode == "stream" && argc == 3)))
    return Usage();
  const std::size_t block = std::strtoul(argv[2], nullptr, 10);
  const std::size_t count = stopAndWait ? std::strtoul(argv[3], nullptr, 10) : 1;
  if (block == 0 || count == 0)
    return Usage();

  std::string slavePath;
  const int master = hostlink::OpenRawPseudoTerminal(slavePath);
  const int slave = master < 0 ? -1 : open(slavePath.c_str(), O_RDWR | O_NOCTTY);
  if (slave < 0) {
    std::fprintf(stderr, "bench_line_limit: no pseudo-terminal\n");
    return 1;
  }
  Blocking(master);
  const std::size_t chunk = stopAndWait ? block : 65536;
  std::vector<std::uint8_t> buffer(chunk, 0x55);
  std::uint8_t answer = 0x06;

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    close(master);
    bool ok = true;
    if (stopAndWait) {
      for (std::size_t i = 0; ok && i < count; ++i)
        ok = Transfer(slave, buffer.data(), block, true) && Transfer(slave, &answer, 1, false);
    } else {
      for (std::size_t left = block; ok && left > 0;) {
        const std::size_t n = std::min(left, chunk);
        ok = Transfer(slave, buffer.data(), n, true);
        left -= n;
      }
    }
    _exit(ok ? 0 : 1);
  }
  close(slave);
  bool ok = child > 0;
  if (stopAndWait) {
    for (std::size_t i = 0; ok && i < count; ++i)
      ok = Transfer(master, buffer.data(), block, false) && Transfer(master, &answer, 1, true);
  } else {
    for (std::size_t left = block; ok && left > 0;) {
      const ssize_t n = read(master, buffer.data(), std::min(left, chunk));
      ok = n > 0;
      if (ok)
        left -= static_cast<std::size_t>(n);
    }
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  int status = 1;
  if (child > 0)
    waitpid(child, &status, 0);
  if (!ok || status != 0) {
    std::fprintf(stderr, "bench_line_limit: the copy failed\n");
    return 1;
  }
  std::printf("%.3f\n", ms);
  return 0;
}
