#pragma once
// The summary of a batch as a table: one row per reply with its number, status, date,
// time, place and signer. Double-click or Enter on a row reports the row's index, so the
// response window can show that reply. Screen readers get the table's name and, per row,
// one sentence with all its fields.
#include "responses/BatchSummary.h"

#include <QTableWidget>

namespace responses::ui {

class CBatchSummaryView : public QTableWidget {
  Q_OBJECT
public:
  explicit CBatchSummaryView(QWidget *parent = nullptr);

  void SetRows(const QList<SummaryRow> &rows);
  const QList<SummaryRow> &Rows() const { return rows_; }
  // The sentence a screen reader hears for a row.
  static QString RowText(const SummaryRow &row);

signals:
  void RowActivated(int index);

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  QList<SummaryRow> rows_;
};

} // namespace responses::ui
