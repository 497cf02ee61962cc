#pragma once
// SIGTERM and SIGHUP (or the signals given) as events: while an object of this class lives, each is
// written by its handler to a pipe (the only thing a handler may safely do) and reported
// from the event loop, where the program can end as its Exit command does. The previous
// handlers come back when the object goes. One object at a time.
#include <QObject>

#include <csignal>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

namespace platform {

class TerminationSignals : public QObject {
  Q_OBJECT
public:
  explicit TerminationSignals(QObject *parent = nullptr,
                              std::initializer_list<int> signalNumbers = {SIGTERM, SIGHUP});
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals &) = delete;
  TerminationSignals &operator=(const TerminationSignals &) = delete;

  // False when the pipe could not be made (the signals then keep their old handlers).
  bool IsActive() const { return notifier_ != nullptr; }

signals:
  // One of the signals arrived.
  void Received(int signalNumber);

private:
  void Drain();
  QSocketNotifier *notifier_ = nullptr;
  struct Previous {
    int number = 0;
    struct sigaction action {};
  };
  std::vector<Previous> previous_;
};

} // namespace platform
