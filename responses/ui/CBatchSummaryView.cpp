/*
 * Lays a batch summary out as a read-only table and turns a double-click or Enter into one signal
 * that carries the row index. SetRows keeps its own copy of the list and fills the cells in the
 * same order, with sorting left off, so a reported index can be used directly on Rows().
 */
#include "responses/ui/CBatchSummaryView.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace responses::ui {

CBatchSummaryView::CBatchSummaryView(QWidget *parent) : QTableWidget(parent) {
  setObjectName(QStringLiteral("batchSummary"));
  setAccessibleName(QStringLiteral("Batch summary"));
  setColumnCount(6);
  setHorizontalHeaderLabels({QStringLiteral("Number"), QStringLiteral("Status"),
                             QStringLiteral("Date"), QStringLiteral("Time"),
                             QStringLiteral("Place"), QStringLiteral("Signed by")});
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  // One line per reply, as in the reply list: a long name is cut, not wrapped.
  setWordWrap(false);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setStretchLastSection(true);
  connect(this, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int) { emit RowActivated(row); });
}

// Empty fields leave no gap: number A1 with a place but no date gives number, status and place. A
// time is used only behind a date.
QString CBatchSummaryView::RowText(const SummaryRow &row) {
  QStringList parts{row.number, ParcelStatusText(row.status)};
  if (!row.date.isEmpty())
    parts << row.date + (row.time.isEmpty() ? QString() : QLatin1Char(' ') + row.time);
  if (!row.place.isEmpty())
    parts << row.place;
  if (!row.signedBy.isEmpty())
    parts << QStringLiteral("signed by ") + row.signedBy;
  return parts.join(QStringLiteral(", "));
}

void CBatchSummaryView::SetRows(const QList<SummaryRow> &rows) {
  rows_ = rows;
  clearContents();
  setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < rows.size(); ++r) {
    const SummaryRow &row = rows[r];
    const QStringList fields{
        row.number, ParcelStatusText(row.status), row.date, row.time, row.place, row.signedBy};
    const QString sentence = RowText(row);
    for (int c = 0; c < fields.size(); ++c) {
      auto *item = new QTableWidgetItem(fields[c]);
      item->setData(Qt::AccessibleTextRole, c == 0 ? sentence : fields[c]);
      item->setToolTip(fields[c]); // the whole text where the column is too narrow
      // The table takes ownership of the item.
      setItem(r, c, item);
    }
  }
  resizeColumnsToContents();
  // Gives Enter a row to work on at once, since keyPressEvent needs a current row.
  if (!rows.isEmpty())
    setCurrentCell(0, 0);
}

void CBatchSummaryView::keyPressEvent(QKeyEvent *event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
    // Handled here and not passed on, because a dialog that received this key would press its
    // default button.
    emit RowActivated(currentRow());
    event->accept();
    return;
  }
  QTableWidget::keyPressEvent(event);
}

} // namespace responses::ui
