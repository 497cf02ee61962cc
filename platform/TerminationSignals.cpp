/*
 * Turns Unix signals into Qt signals: the handler writes the signal's number as one byte to a
 * socket pair, and a notifier on the other end calls Drain from the event loop. The pair is static
 * because a handler receives no object pointer.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

int signalPipe[2] = {-1, -1};

void WriteSignal(int number) {
  // The handler may interrupt code about to read errno, so a failing write must not change it.
  const int saved = errno;
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent, std::initializer_list<int> signalNumbers)
    : QObject(parent) {
  if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
    return;
  ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
  notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Drain);
  struct sigaction action {};
  action.sa_handler = WriteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : signalNumbers) {
    Previous previous{number, {}};
    ::sigaction(number, &action, &previous.action);
    previous_.push_back(previous);
  }
}

TerminationSignals::~TerminationSignals() {
  if (notifier_ == nullptr)
    return;
  // Old handlers return before the descriptors close, so WriteSignal cannot run on a closed one.
  for (const Previous &previous : previous_)
    ::sigaction(previous.number, &previous.action, nullptr);
  delete notifier_;
  for (int &fd : signalPipe) {
    ::close(fd);
    fd = -1;
  }
}

void TerminationSignals::Drain() {
  char byte = 0;
  // Takes one byte per activation; the notifier fires again while more are waiting.
  if (::read(signalPipe[0], &byte, 1) == 1)
    emit Received(static_cast<unsigned char>(byte));
}

} // namespace platform
