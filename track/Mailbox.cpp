/*
 * Runs tasks in the thread the mailbox lives in: Post queues a task under the mutex and posts an
 * event, whose handler drains the queue.
 */
#include "track/Mailbox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace track {

namespace {
const QEvent::Type kTasksWaiting = static_cast<QEvent::Type>(QEvent::registerEventType());
} // namespace

void Mailbox::Post(std::function<void()> task) {
  {
    const std::lock_guard<std::mutex> locked(mutex_);
    tasks_.push_back(std::move(task));
  }
  QCoreApplication::postEvent(this, new QEvent(kTasksWaiting));
}

void Mailbox::Call(const std::function<void()> &task) {
  // Waiting here in the mailbox's own thread would block the loop that has to run the task.
  if (QThread::currentThread() == thread()) {
    task();
    return;
  }
  bool done = false;
  Post([&] {
    task();
    // Setting done under the mutex keeps the waiting caller from missing the wake-up.
    const std::lock_guard<std::mutex> locked(mutex_);
    done = true;
    called_.notify_all();
  });
  std::unique_lock<std::mutex> locked(mutex_);
  called_.wait(locked, [&] { return done; });
}

bool Mailbox::event(QEvent *event) {
  if (event->type() != kTasksWaiting)
    return QObject::event(event);
  RunPosted();
  return true;
}

void Mailbox::RunPosted() {
  for (;;) {
    std::function<void()> task;
    {
      const std::lock_guard<std::mutex> locked(mutex_);
      if (tasks_.empty())
        return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs with the mutex released, so a task may itself post.
    task();
  }
}

} // namespace track
