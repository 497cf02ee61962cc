/*
 * Runs a port over plain POSIX descriptors, made non-blocking so that waiting happens in poll with
 * a time limit. ReadChar fills a buffer through ReadRaw; ReadBlock and WaitForInput look there
 * before they turn to the descriptor, which keeps the bytes in order. status_ goes negative for a
 * bad descriptor or after Close, while hungUp_ records that a read, write or poll found the line
 * gone. OpenRawPseudoTerminal stands apart and hands a new master descriptor to its caller.
 */
#include "link/transfer/FdPort.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace hostlink {

namespace {
constexpr std::size_t kReadChunk = 4096;

void MakeNonBlocking(int fd) {
  // F_SETFL replaces the whole set of flags, so the present ones are read first and kept.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0)
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Unlike the wall clock, this one does not jump when the time is set, so deadlines hold.
long long MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// B0 stands for a speed not in the list. SetSpeed must refuse it, since to a terminal B0 means
// hang up.
speed_t SpeedConstant(long bps) {
  switch (bps) {
  case 300:
    return B300;
  case 1200:
    return B1200;
  case 2400:
    return B2400;
  case 4800:
    return B4800;
  case 9600:
    return B9600;
  case 19200:
    return B19200;
  case 38400:
    return B38400;
  case 57600:
    return B57600;
  case 115200:
    return B115200;
  case 230400:
    return B230400;
  default:
    return B0;
  }
}
} // namespace

FdPort::FdPort(int readFd, int writeFd, bool ownsFds)
    : readFd_(readFd), writeFd_(writeFd), ownsFds_(ownsFds), buffer_(kReadChunk) {
  if (readFd_ < 0 || writeFd_ < 0) {
    status_ = -1;
    error_ = "no such descriptor";
    return;
  }
  // A peer that goes away must end in a write error, not a signal.
  struct sigaction current {};
  // Only the default action is replaced, so a handler the program installed stays. The setting
  // holds for the whole process.
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
    signal(SIGPIPE, SIG_IGN);
  MakeNonBlocking(readFd_);
  MakeNonBlocking(writeFd_);
  struct stat info {};
  writesToSocket_ = fstat(writeFd_, &info) == 0 && S_ISSOCK(info.st_mode);
}

FdPort::~FdPort() {
  Close();
}

int FdPort::SetSpeed(long bitsPerSecond) {
  // A pipe or socket has no speed, so the request counts as done.
  if (!isatty(writeFd_))
    return 0;
  termios tio{};
  const speed_t speed = SpeedConstant(bitsPerSecond);
  if (speed == B0 || tcgetattr(writeFd_, &tio) != 0)
    return -1;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  return tcsetattr(writeFd_, TCSANOW, &tio) == 0 ? 0 : -1;
}

int FdPort::WriteChar(std::uint8_t c, int timeoutMs) {
  return WriteBlock(&c, 1, timeoutMs);
}

// Returns 0 when everything is written, -1 on a failed line and -2 on timeout, when part of the
// data may already be out. The first attempt is made even with a timeout of 0.
int FdPort::WriteBlock(const std::uint8_t *data, std::size_t count, int timeoutMs) {
  if (status_ < 0)
    return status_;
  // Fixed once, so partial writes and interrupted calls do not extend the wait.
  const long long deadline = MonotonicMs() + timeoutMs;
  std::size_t done = 0;
  while (done < count) {
    // send() keeps a closed socket from raising SIGPIPE; other descriptors take write().
    const ssize_t n = writesToSocket_ ? ::send(writeFd_, data + done, count - done, MSG_NOSIGNAL)
                                      : ::write(writeFd_, data + done, count - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno != EAGAIN) {
      hungUp_ = true;
      return -1;
    }
    const long long left = deadline - MonotonicMs();
    if (left <= 0)
      return -2;
    pollfd p{writeFd_, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(left));
  }
  return 0;
}

// maxCount must not be 0: read() would then return 0, which is taken for end of file and marks the
// line as hung up.
std::size_t FdPort::ReadRaw(std::uint8_t *dest, std::size_t maxCount) {
  if (hungUp_ || status_ < 0)
    return 0;
  for (;;) {
    const ssize_t n = ::read(readFd_, dest, maxCount);
    if (n > 0)
      return static_cast<std::size_t>(n);
    if (n < 0 && errno == EINTR)
      continue;
    // End of file, or EIO from a pseudo-terminal whose other side closed.
    if (n == 0 || errno != EAGAIN)
      hungUp_ = true;
    return 0;
  }
}

int FdPort::ReadChar() {
  if (head_ == tail_) {
    head_ = 0;
    tail_ = ReadRaw(buffer_.data(), buffer_.size());
    if (tail_ == 0)
      return kNoInput;
  }
  return buffer_[head_++];
}

std::size_t FdPort::ReadBlock(std::uint8_t *dest, std::size_t maxCount) {
  std::size_t count = 0;
  // With 10 bytes buffered and room for 100, these 10 go first and ReadRaw is asked for the other
  // 90.
  if (head_ < tail_) {
    count = std::min(maxCount, tail_ - head_);
    std::memcpy(dest, buffer_.data() + head_, count);
    head_ += count;
  }
  if (count < maxCount)
    count += ReadRaw(dest + count, maxCount - count);
  return count;
}

bool FdPort::WaitForInput(int timeoutMs) {
  if (head_ < tail_)
    return true;
  if (hungUp_ || status_ < 0)
    return false;
  pollfd p{readFd_, POLLIN, 0};
  // poll takes a negative timeout as endless, so it becomes 0 here.
  const int r = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
  // A hang-up that comes together with POLLIN still has data to read, so the line is not given up
  // yet.
  if (r > 0 && (p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN))
    hungUp_ = true;
  return r > 0 && (p.revents & POLLIN);
}

void FdPort::FlushOutput() {
  if (isatty(writeFd_))
    tcflush(writeFd_, TCOFLUSH);
}

void FdPort::DrainInput() {
  head_ = tail_ = 0;
  std::uint8_t scratch[kReadChunk];
  while (ReadRaw(scratch, sizeof scratch) > 0) {
  }
}

int FdPort::WriteText(const std::string &text, int ending) {
  const std::string out = WithEnding(text, ending);
  return WriteBlock(reinterpret_cast<const std::uint8_t *>(out.data()), out.size());
}

// May be called again, as the destructor does: the descriptors are -1 by then. One descriptor used
// for both directions is closed once, and an earlier error text is kept.
void FdPort::Close() {
  if (ownsFds_) {
    if (readFd_ >= 0)
      ::close(readFd_);
    if (writeFd_ >= 0 && writeFd_ != readFd_)
      ::close(writeFd_);
  }
  readFd_ = writeFd_ = -1;
  ownsFds_ = false;
  if (status_ == 0) {
    status_ = -1;
    error_ = "closed";
  }
}

// The caller owns the returned master and must close it. On failure the result is -1 and slavePath
// is unchanged.
int OpenRawPseudoTerminal(std::string &slavePath) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0)
    return -1;
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    ::close(master);
    return -1;
  }
  char name[128];
  if (ptsname_r(master, name, sizeof name) != 0) {
    ::close(master);
    return -1;
  }
  slavePath = name;
  // Keeps programs started later from inheriting the master, which would hold the terminal open
  // after this side closes it.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  termios tio{};
  if (tcgetattr(master, &tio) == 0) {
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    // Bytes 0x11 and 0x13 must pass as data, not stop and start the flow; cfmakeraw clears only
    // IXON of these three.
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tcsetattr(master, TCSANOW, &tio);
  }
  return master;
}

} // namespace hostlink
