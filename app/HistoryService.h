#pragma once
// The program's tracking history: opened at start from velantra.ini (old entries removed),
// handed every reply the inquiry windows receive, asked for delivered numbers, and shown
// in the History window. A history that cannot be written is told once in the status bar
// until it works again; tracking goes on without it.
#include "history/HistoryStore.h"
#include "inquiries/ReplyHistory.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace history::ui {
class CHistoryDlg;
}

namespace app {

class HistoryService : public inquiries::ReplyHistory {
public:
  // report shows a text in the status bar.
  explicit HistoryService(std::function<void(const QString &)> report);
  ~HistoryService() override;

  // Opens the store for the installation in installDir; tells what went wrong or what was
  // set aside. Installs this as the windows' reply history.
  void Open(const QString &installDir);
  history::HistoryStore *Store() const { return store_.get(); }

  void Keep(const inquiries::ReceivedReply &reply) override;
  std::optional<inquiries::RememberedReply> Delivered(const QByteArray &number, int kind) override;

  // The History window, made on first use and shown in front.
  history::ui::CHistoryDlg *ShowWindow(QWidget *owner);

private:
  void ReportFailure();

  std::function<void(const QString &)> report_;
  std::unique_ptr<history::HistoryStore> store_;
  QString unavailable_;
  bool failing_ = false;
  QString toldNotice_;
  QPointer<history::ui::CHistoryDlg> window_;
};

} // namespace app
