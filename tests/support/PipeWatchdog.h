#pragma once
// For tests of code that must never wait on a named pipe: should the code under test block
// on opening or reading the pipe, the watchdog opens its writing end after a while, which
// lets the test end (and fail on Fired()) instead of hanging.
#include <QFile>
#include <QString>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

class PipeWatchdog {
public:
  PipeWatchdog(const QString &fifoPath, int seconds)
      : thread_([this, path = QFile::encodeName(fifoPath), seconds] {
          for (int waited = 0; waited < seconds * 10 && !done_; ++waited)
            ::usleep(100 * 1000);
          if (done_)
            return;
          fired_ = true;
          const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
          if (fd >= 0)
            ::close(fd);
        }) {}
  ~PipeWatchdog() { Stop(); }
  PipeWatchdog(const PipeWatchdog &) = delete;
  PipeWatchdog &operator=(const PipeWatchdog &) = delete;

  // Ends the watch; true when the watchdog had to open the pipe.
  bool Stop() {
    done_ = true;
    if (thread_.joinable())
      thread_.join();
    return fired_;
  }

private:
  std::atomic<bool> done_{false};
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

} // namespace testsupport
