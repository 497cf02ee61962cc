/*
 * Holds one unowned pointer to the installed history and passes received replies to it; with none
 * installed they are ignored.
 */
#include "inquiries/ReplyHistory.h"

namespace inquiries {

namespace {
ReplyHistory *installed = nullptr;
} // namespace

void SetReplyHistory(ReplyHistory *history) {
  installed = history;
}

ReplyHistory *InstalledReplyHistory() {
  return installed;
}

void KeepReceivedReply(const ReceivedReply &reply) {
  if (installed != nullptr)
    installed->Keep(reply);
}

} // namespace inquiries
