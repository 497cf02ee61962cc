#pragma once
// The tracking history as the programs use it: opened from velantra.ini (old entries
// removed), handed every reply the inquiry batches receive, and asked for delivered numbers
// so that they need no call. A history that cannot be written is told once, through the
// program's report, until it works again; tracking goes on without it. No window: the
// desktop program shows the store in its History window, the command-line tracker on
// standard error.
#include "history/HistoryStore.h"
#include "inquiries/ReplyHistory.h"

#include <QString>

#include <functional>
#include <memory>

namespace history {

class HistoryKeeper : public inquiries::ReplyHistory {
public:
  // report tells the user a text (the status bar, standard error).
  explicit HistoryKeeper(std::function<void(const QString &)> report);
  ~HistoryKeeper() override;
  HistoryKeeper(const HistoryKeeper &) = delete;
  HistoryKeeper &operator=(const HistoryKeeper &) = delete;

  // Opens the store for the installation in installDir; reports a store that cannot be
  // opened or a damaged file set aside. Installs this as the batches' reply history while a
  // store is open.
  void Open(const QString &installDir);
  HistoryStore *Store() const { return store_.get(); }
  // Why there is no store: switched off, or the reason it could not be opened; empty with one.
  QString Unavailable() const { return unavailable_; }

  void Keep(const inquiries::ReceivedReply &reply) override;
  std::optional<inquiries::RememberedReply> Delivered(const QByteArray &number, int kind) override;

private:
  void ReportFailure();

  std::function<void(const QString &)> report_;
  std::unique_ptr<HistoryStore> store_;
  QString unavailable_;
  bool failing_ = false;
  QString toldNotice_;
};

} // namespace history
