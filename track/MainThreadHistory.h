#pragma once
// The tracking history as the lines of a run use it from their own threads: every call
// is carried out in the thread that made this object (where the history's database
// connection lives) while the calling line waits for it.
#include "inquiries/ReplyHistory.h"
#include "track/Mailbox.h"

namespace track {

class MainThreadHistory : public inquiries::ReplyHistory {
public:
  // history is not owned and is used only in this thread; that thread must keep handling
  // events while a line may call.
  explicit MainThreadHistory(inquiries::ReplyHistory &history) : history_(history) {}
  // Puts history back in its place when this one is installed.
  ~MainThreadHistory() override;
  MainThreadHistory(const MainThreadHistory &) = delete;
  MainThreadHistory &operator=(const MainThreadHistory &) = delete;

  void Keep(const inquiries::ReceivedReply &reply) override;
  std::optional<inquiries::RememberedReply> Delivered(const QByteArray &number, int kind) override;

private:
  inquiries::ReplyHistory &history_;
  Mailbox home_; // lives in the thread of the history
};

} // namespace track
