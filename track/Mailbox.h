#pragma once
// Tasks handed to one thread by others: an object living in that thread which runs, from
// its event loop and in the order they came, the tasks any thread posts to it. A task and
// what it captured pass through a mutex, so everything the posting thread wrote before is
// there for the running one.
#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace track {

class Mailbox : public QObject {
public:
  using QObject::QObject;

  // Queues task for the mailbox's thread and wakes that thread's event loop.
  void Post(std::function<void()> task);
  // Runs task in the mailbox's thread and returns when it is done: at once when called
  // there, else the caller waits (and the mailbox's thread must be handling events).
  void Call(const std::function<void()> &task);

protected:
  bool event(QEvent *event) override;

private:
  void RunPosted();

  std::mutex mutex_;
  std::condition_variable called_;
  std::deque<std::function<void()>> tasks_;
};

} // namespace track
