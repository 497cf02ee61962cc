#pragma once
// The History window (File > History, Ctrl+H): finds kept replies by the start of their
// number, a date range, a status and a user, lists them newest first in a table that sorts
// by any column, and opens one (Enter or a double-click) in a read-only RESPONSE window,
// where Print, Save as PDF, Summary and Export work as for a saved batch. Export CSV writes
// what was found. A modeless window; it deletes itself when closed.
#include "history/HistoryStore.h"

#include <QDialog>

#include <functional>

class QTableWidget;

namespace history::ui {

class CHistoryDlg : public QDialog {
  Q_OBJECT
public:
  static constexpr int kDialogId = 2400;
  static constexpr unsigned long kHelpContext = 0x20000 + kDialogId;
  enum ControlId {
    kNumberBox = 2401,
    kFromBox = 2402,
    kToBox = 2403,
    kStatusBox = 2404,
    kUserBox = 2405,
    kSearchButton = 2406,
    kTable = 2407,
    kFoundLine = 2408,
    kOpenButton = 2409,
    kExportButton = 2410,
    kCloseButton = 2,
  };
  enum Column {
    kNumberColumn,
    kKindColumn,
    kAskedColumn,
    kUserColumn,
    kStatusColumn,
    kDateColumn,
    kTimeColumn,
    kPlaceColumn,
    kSignedColumn,
    kColumnCount
  };

  // store may be null (no history kept): the window says why (unavailable) and finds
  // nothing. openOther opens an entry that is no batch reply (time in transit). Neither is
  // owned; the store must outlive the window.
  CHistoryDlg(HistoryStore *store, const QString &unavailable,
              std::function<void(const HistoryEntry &, QWidget *)> openOther, QWidget *parent);

  // Runs the search the boxes describe; false (with a message) when a date is not a date.
  bool Search();
  // Opens the entry of the current row.
  void OpenCurrent();
  void ExportFound();

  QTableWidget *Table() const { return table_; }
  const QList<HistoryEntry> &Found() const { return found_; }

protected:
  void keyPressEvent(QKeyEvent *event) override; // F1: the window's help topic
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void Fill();
  std::optional<QDate> DateIn(int box);

  HistoryStore *store_;
  QString unavailable_;
  std::function<void(const HistoryEntry &, QWidget *)> openOther_;
  QTableWidget *table_ = nullptr;
  QList<HistoryEntry> found_;
};

} // namespace history::ui
