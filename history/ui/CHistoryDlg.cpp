/*
 * Shows the tracking history in a window: filters at the top, a sortable table of entries below,
 * and buttons to open or export them. A search turns the filter boxes into one query, keeps the
 * result in found_ and refills the table from it. Each cell carries its entry's index in found_,
 * so opening still finds the right entry after the user sorts. Opening fetches the entry again
 * from the store and hands it to the saved-batch window or to the caller's callback, depending on
 * its kind. Export writes found_ itself, without asking the store.
 */
#include "history/ui/CHistoryDlg.h"

#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "responses/BatchSummary.h"
#include "responses/SavedBatch.h"
#include "responses/ui/BatchFiles.h"
#include "responses/ui/CResponseDlg.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace history::ui {

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;

constexpr int kNumberLimit = 40;
// Exactly the length of a date in kDateFormat: 4 + 1 + 2 + 1 + 2 = 10 characters.
constexpr int kDateLimit = 10;
constexpr int kUserLimit = 10;
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// After the kind and text come x, y, width and height. The right edges line up: the table ends at
// 6 + 418 = 424, and so do Search and Close at 374 + 50, which leaves a margin of 6 in the
// 430-wide dialog.
constexpr ControlSpec kControls[] = {
    {-1, ControlKind::Static, "&Number starts:", 6, 8, 52, 9},
    {CHistoryDlg::kNumberBox, ControlKind::Edit, "", 60, 6, 110, 12, platform::ui::kUpperCase,
     kNumberLimit},
    {-1, ControlKind::Static, "&User ID:", 178, 8, 32, 9},
    {CHistoryDlg::kUserBox, ControlKind::Edit, "", 212, 6, 60, 12, platform::ui::kUpperCase,
     kUserLimit},
    {-1, ControlKind::Static, "&From:", 6, 25, 52, 9},
    {CHistoryDlg::kFromBox, ControlKind::Edit, "", 60, 23, 50, 12, 0, kDateLimit},
    {-1, ControlKind::Static, "&To:", 116, 25, 14, 9},
    {CHistoryDlg::kToBox, ControlKind::Edit, "", 132, 23, 50, 12, 0, kDateLimit},
    {-1, ControlKind::Static, "St&atus:", 188, 25, 24, 9},
    {CHistoryDlg::kStatusBox, ControlKind::ComboBox, "", 212, 23, 60, 80},
    {CHistoryDlg::kSearchButton, ControlKind::PushButton, "&Search", 374, 5, 50, 14,
     platform::ui::kDefault},
    {CHistoryDlg::kTable, ControlKind::Custom, "", 6, 42, 418, 150},
    {CHistoryDlg::kFoundLine, ControlKind::Static, "", 6, 198, 150, 9, platform::ui::kNoPrefix},
    {CHistoryDlg::kOpenButton, ControlKind::PushButton, "&Open", 264, 196, 50, 14},
    {CHistoryDlg::kExportButton, ControlKind::PushButton, "E&xport CSV", 319, 196, 50, 14},
    {CHistoryDlg::kCloseButton, ControlKind::PushButton, "Close", 374, 196, 50, 14},
};

constexpr platform::ui::DialogSpec kDialog{CHistoryDlg::kDialogId, "History", 430, 216, kControls};

// Must keep the order and number of the values in Fields, since both fill the table by position.
const QStringList kHeaders = {
    QStringLiteral("Number"),  QStringLiteral("Kind"),   QStringLiteral("Asked"),
    QStringLiteral("User ID"), QStringLiteral("Status"), QStringLiteral("Date"),
    QStringLiteral("Time"),    QStringLiteral("Place"),  QStringLiteral("Signed by")};

// Local time, to agree with the local dates of the From and To boxes. With year first and fixed
// widths, the table's sorting by text also sorts this column by time.
QString AskedText(const HistoryEntry &entry) {
  return entry.askedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// One table row in the order of kHeaders. The number must stay at kNumberColumn, where Fill puts
// the accessible text and OpenCurrent looks up the entry.
QStringList Fields(const HistoryEntry &entry) {
  return {QString::fromLatin1(entry.number),
          KindText(entry.kind),
          AskedText(entry),
          entry.userId,
          entry.status,
          entry.date,
          entry.time,
          entry.place,
          entry.signedBy};
}

// Called back by BuildDialog for controls the template cannot make itself; null for an id other
// than the table's.
QWidget *MakeTable(const ControlSpec &spec, QWidget *parent) {
  if (spec.id != CHistoryDlg::kTable)
    return nullptr;
  auto *table = new QTableWidget(parent);
  table->setAccessibleName(QStringLiteral("History entries"));
  table->setColumnCount(CHistoryDlg::kColumnCount);
  table->setHorizontalHeaderLabels(kHeaders);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab then leaves the table for the next control instead of walking through its cells.
  table->setTabKeyNavigation(false);
  table->setWordWrap(false);
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  table->horizontalHeader()->setStretchLastSection(true);
  table->setSortingEnabled(true);
  return table;
}

} // namespace

// The store may be null, in which case unavailable is shown in place of a count. A store that is
// given must outlive the dialog, as later searches and openings still use it.
CHistoryDlg::CHistoryDlg(HistoryStore *store, const QString &unavailable,
                         std::function<void(const HistoryEntry &, QWidget *)> openOther,
                         QWidget *parent)
    : QDialog(parent), store_(store), unavailable_(unavailable), openOther_(std::move(openOther)) {
  platform::ui::BuildDialog(this, kDialog, &MakeTable);
  // Closing deletes the dialog, so it must be created with new and no plain pointer to it may be
  // used after that.
  setAttribute(Qt::WA_DeleteOnClose, true);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  table_ = platform::ui::ControlAs<QTableWidget>(this, kTable);
  if (table_) {
    table_->installEventFilter(this);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { OpenCurrent(); });
  }
  // "Any" must stay at index 0, which Search takes as no filter. The other texts go into the query
  // as they are and are matched exactly, so they must be worded like the stored status.
  if (auto *status = platform::ui::ControlAs<QComboBox>(this, kStatusBox)) {
    status->addItem(QStringLiteral("Any"));
    for (responses::ParcelStatus s :
         {responses::ParcelStatus::Delivered, responses::ParcelStatus::InTransit,
          responses::ParcelStatus::Exception, responses::ParcelStatus::NotFound,
          responses::ParcelStatus::HostError, responses::ParcelStatus::Unclassified})
      status->addItem(responses::ParcelStatusText(s));
  }
  if (auto *found = platform::ui::ControlAs<QLabel>(this, kFoundLine))
    found->setAccessibleName(QStringLiteral("Entries found"));
  for (int id : {kFromBox, kToBox}) {
    if (auto *box = platform::ui::ControlAs<QLineEdit>(this, id)) {
      box->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
      box->setToolTip(QStringLiteral("A date as YYYY-MM-DD; empty for no limit"));
    }
  }
  if (auto *button = platform::ui::ControlAs<QPushButton>(this, kSearchButton))
    connect(button, &QPushButton::clicked, this, [this] { Search(); });
  if (auto *button = platform::ui::ControlAs<QPushButton>(this, kOpenButton))
    connect(button, &QPushButton::clicked, this, [this] { OpenCurrent(); });
  if (auto *button = platform::ui::ControlAs<QPushButton>(this, kExportButton))
    connect(button, &QPushButton::clicked, this, [this] { ExportFound(); });
  // Comes last because it needs the table and the status list in place. The date boxes are still
  // empty here, so no date message can appear.
  Search();
}

// Three outcomes: an empty box gives a null date, meaning no bound; a valid date gives that date;
// anything else, such as 2024-02-30, shows a message, puts the focus back in the box and gives
// nullopt.
std::optional<QDate> CHistoryDlg::DateIn(int box) {
  const QString text = platform::ui::ControlText(this, box).trimmed();
  if (text.isEmpty())
    return QDate();
  const QDate date = QDate::fromString(text, kDateFormat);
  if (date.isValid())
    return date;
  platform::ShowMessage(QStringLiteral("Type the date as YYYY-MM-DD, for example %1.")
                            .arg(platform::Today().toString(kDateFormat)),
                        QStringLiteral("Error"), platform::Buttons::Ok, platform::Icon::None, this);
  platform::ui::FocusControl(this, box);
  return std::nullopt;
}

// False only when a date cannot be read. A store that is absent or fails still counts as a search:
// the table is emptied and the reason stands in the found line.
bool CHistoryDlg::Search() {
  const std::optional<QDate> from = DateIn(kFromBox);
  if (!from)
    return false;
  const std::optional<QDate> to = DateIn(kToBox);
  if (!to)
    return false;
  HistoryQuery query;
  query.numberStart = platform::ui::ControlText(this, kNumberBox).trimmed();
  query.userId = platform::ui::ControlText(this, kUserBox).trimmed();
  query.from = *from;
  query.to = *to;
  if (auto *status = platform::ui::ControlAs<QComboBox>(this, kStatusBox);
      status && status->currentIndex() > 0)
    query.status = status->currentText();
  // Cleared only after both dates have been read, so a mistyped date leaves the earlier result on
  // screen and usable.
  found_.clear();
  QString line;
  if (store_ == nullptr) {
    line = unavailable_.isEmpty() ? QStringLiteral("No history is kept.") : unavailable_;
  } else if (const std::optional<QList<HistoryEntry>> found = store_->Search(query)) {
    found_ = *found;
    // A full result may have been cut off at the limit, so with the default of 2000 a result of
    // 2000 entries reads as the newest 2000, while 1999 reads as a plain count.
    line = found_.size() >= query.limit
               ? QStringLiteral("The newest %1 entries found").arg(found_.size())
               : QStringLiteral("%1 found").arg(found_.size());
  } else {
    line = store_->LastError();
  }
  platform::ui::SetControlText(this, kFoundLine, line);
  // A store error can be longer than the line is wide; the tooltip gives the whole text.
  if (auto *found = platform::ui::ControlAs<QLabel>(this, kFoundLine))
    found->setToolTip(line);
  Fill();
  return true;
}

void CHistoryDlg::Fill() {
  if (!table_)
    return;
  // With sorting on, setItem could move the row as soon as its sort column is filled, and the
  // remaining cells would land in another entry's row.
  table_->setSortingEnabled(false);
  table_->clearContents();
  table_->setRowCount(static_cast<int>(found_.size()));
  for (int r = 0; r < found_.size(); ++r) {
    const QStringList fields = Fields(found_[r]);
    for (int c = 0; c < fields.size(); ++c) {
      auto *item = new QTableWidgetItem(fields[c]);
      // The position in found_, not the row: once sorted, the entry at index 5 may stand in row 0,
      // yet its cells still hold 5.
      item->setData(Qt::UserRole, r);
      // A screen reader on the number cell gets the whole row, not the number alone.
      if (c == kNumberColumn)
        item->setData(Qt::AccessibleTextRole, fields.join(QStringLiteral(", ")));
      table_->setItem(r, c, item);
    }
  }
  table_->resizeColumnsToContents();
  table_->setSortingEnabled(true);
  // Done after sorting is back on, so the row selected is the one shown at the top.
  if (!found_.isEmpty())
    table_->setCurrentCell(0, 0);
}

void CHistoryDlg::OpenCurrent() {
  if (!table_ || store_ == nullptr || table_->currentRow() < 0)
    return;
  const QTableWidgetItem *item = table_->item(table_->currentRow(), kNumberColumn);
  if (item == nullptr)
    return;
  const int index = item->data(Qt::UserRole).toInt();
  if (index < 0 || index >= found_.size())
    return;
  // The listed copy has no record to show, so the entry is read again by its id. It may have been
  // removed since the search; an empty LastError tells that case from a failed read.
  const std::optional<HistoryEntry> entry = store_->Entry(found_[index].id);
  if (!entry) {
    platform::ShowMessage(
        store_->LastError().isEmpty() ? QStringLiteral("The entry is no longer in the history.")
                                      : store_->LastError(),
        QStringLiteral("Error"), platform::Buttons::Ok, platform::Icon::None, this);
    return;
  }
  // Only kinds 0 to 3 can be shown as a batch. Others, such as kTimeInTransit (4), go to the
  // callback, or nowhere if none was given. The entry passed is a local, so the callback must copy
  // what it keeps beyond the call.
  if (entry->kind < kPackageTracking || entry->kind > kShipmentTracking) {
    if (openOther_)
      openOther_(*entry, this);
    return;
  }
  responses::SavedBatch batch{entry->kind, entry->record};
  // Read only, as a saved batch is: named after the number and when it was asked.
  const QString name = QString::fromLatin1(entry->number) + QLatin1Char(' ') + AskedText(*entry);
  if (!responses::CountWellFormedRecords(batch.responseBytes)) {
    platform::ShowMessage(QStringLiteral("The entry for %1 cannot be shown.").arg(name),
                          QStringLiteral("Error"), platform::Buttons::Ok, platform::Icon::None,
                          this);
    return;
  }
  CResponseDlg::OpenSaved(batch, name, this);
}

// Rows come in the order the store returned them, whatever the table's sorting, and with the
// summary's fields ahead of kind, time and user, so Fields cannot be reused here. An empty result
// still exports the header row.
void CHistoryDlg::ExportFound() {
  QList<QStringList> rows;
  rows << QStringList{
      QStringLiteral("Number"), QStringLiteral("Status"), QStringLiteral("Date"),
      QStringLiteral("Time"),   QStringLiteral("Place"),  QStringLiteral("Signed by"),
      QStringLiteral("Kind"),   QStringLiteral("Asked"),  QStringLiteral("User ID")};
  for (const HistoryEntry &entry : found_)
    rows << QStringList{QString::fromLatin1(entry.number),
                        entry.status,
                        entry.date,
                        entry.time,
                        entry.place,
                        entry.signedBy,
                        KindText(entry.kind),
                        AskedText(entry),
                        entry.userId};
  responses::ui::ExportSummaryCsv(
      this, responses::CsvTable(rows),
      QStringLiteral("history-%1.csv").arg(platform::Today().toString(kDateFormat)));
}

void CHistoryDlg::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    platform::ShowHelpContext(kHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

// Enter in the table opens the current entry. Returning true stops the key there; otherwise it
// would reach the dialog and press the default button, Search.
bool CHistoryDlg::eventFilter(QObject *watched, QEvent *event) {
  if (watched == table_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OpenCurrent();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

} // namespace history::ui
