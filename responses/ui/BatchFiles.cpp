/*
 * Connects the file dialogs, the batch reader and writer, the recent list and the response window.
 * Saving goes from the name dialog to the writer, and opening from the reader to a new
 * CResponseDlg; the recent list changes only once the outcome is known. Two function-local statics
 * hold the state that outlasts a call: the pointer to the list's store and a copy of the last
 * shown batch. Without a store, the list steps do nothing and the rest works the same.
 */
#include "responses/ui/BatchFiles.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/TextFile.h"
#include "platform/ui/FileDialog.h"
#include "responses/ui/CResponseDlg.h"

#include <QDir>
#include <QFileInfo>

namespace responses::ui {

namespace {

// Returned by reference so that SetRecentListStore can assign through the call. It starts null, so
// each reader tests it before use.
RecentListStore *&InstalledStore() {
  static RecentListStore *store = nullptr;
  return store;
}

// Holds a batch by value, so it does not depend on the window that showed it; empty until
// NoteShownBatch runs and again after ForgetShownBatch.
std::optional<SavedBatch> &ShownBatch() {
  static std::optional<SavedBatch> batch;
  return batch;
}

const QString kBatchFilter = QStringLiteral("Saved batches (*.qrb)");

void ShowError(QWidget *parent, const QString &text) {
  platform::ShowMessage(text, QStringLiteral("Error"), platform::Buttons::Ok, platform::Icon::None,
                        parent);
}

void AddRecent(const QString &path) {
  if (RecentListStore *store = InstalledStore())
    RecentBatches(*store).Add(path);
}

void RemoveRecent(const QString &path) {
  if (RecentListStore *store = InstalledStore())
    RecentBatches(*store).Remove(path);
}

} // namespace

// Only the pointer is kept, so the store must stay alive until another one, or null, is installed.
void SetRecentListStore(RecentListStore *store) {
  InstalledStore() = store;
}

QStringList RecentBatchFiles() {
  RecentListStore *store = InstalledStore();
  return store ? RecentBatches(*store).Entries() : QStringList();
}

void NoteShownBatch(const SavedBatch &batch) {
  ShownBatch() = batch;
}

std::optional<SavedBatch> LastShownBatch() {
  return ShownBatch();
}

void ForgetShownBatch() {
  ShownBatch().reset();
}

bool SaveBatchAs(QWidget *parent, const SavedBatch &batch, const QString &suggestedName) {
  const QString path = platform::ui::AskFileName(
      parent, {platform::ui::FileDialogMode::Save, QStringLiteral("Save Batch As"), suggestedName,
               kBatchFilter, QStringLiteral(".qrb")});
  if (path.isEmpty())
    return false;
  // Written before the list is touched, so a path whose write failed is not added as recent.
  if (!WriteSavedBatch(path, batch)) {
    ShowError(
        parent,
        QStringLiteral("The batch could not be saved to %1.").arg(QDir::toNativeSeparators(path)));
    return false;
  }
  AddRecent(path);
  return true;
}

bool SaveLastShownBatch(QWidget *parent) {
  // A copy, so what gets written stays the same even if the noted batch changes while the user
  // picks a name.
  const std::optional<SavedBatch> batch = LastShownBatch();
  if (!batch) {
    platform::ShowMessage(QStringLiteral("There is no batch of replies to save yet."),
                          QString::fromLatin1(platform::kDefaultCaption), platform::Buttons::Ok,
                          platform::Icon::None, parent);
    return false;
  }
  return SaveBatchAs(parent, *batch, DefaultSavedBatchName(batch->inquiryType, platform::Today()));
}

CResponseDlg *OpenBatchFile(QWidget *owner, const QString &nativePath) {
  const SavedBatchResult read = ReadSavedBatch(nativePath);
  if (!read.batch) {
    // Any read error drops the entry, whether the path came from the list or from the dialog.
    RemoveRecent(nativePath);
    ShowError(owner,
              QStringLiteral("%1 cannot be opened. %2")
                  .arg(QDir::toNativeSeparators(nativePath), SavedBatchErrorText(read.error)));
    return nullptr;
  }
  AddRecent(nativePath);
  return CResponseDlg::OpenSaved(*read.batch, QFileInfo(nativePath).fileName(), owner);
}

CResponseDlg *AskAndOpenBatchFile(QWidget *owner) {
  const QStringList recent = RecentBatchFiles();
  // The dialog starts from the top entry of the recent list, or from no suggestion when the list
  // is empty.
  const QString path = platform::ui::AskFileName(
      owner, {platform::ui::FileDialogMode::Open, QStringLiteral("Open Batch"),
              recent.isEmpty() ? QString() : recent.first(), kBatchFilter, QString()});
  if (path.isEmpty())
    return nullptr;
  return OpenBatchFile(owner, path);
}

bool ExportSummaryCsv(QWidget *parent, const QByteArray &csv, const QString &suggestedName) {
  const QString path = platform::ui::AskFileName(
      parent, {platform::ui::FileDialogMode::Save, QStringLiteral("Export Summary"), suggestedName,
               QStringLiteral("CSV files (*.csv)"), QStringLiteral(".csv")});
  // Cancelling returns false without a message; a failed write below returns false too, but after
  // an error box.
  if (path.isEmpty())
    return false;
  if (!platform::WriteFileAtomically(path, csv)) {
    ShowError(parent, QStringLiteral("The summary could not be saved to %1.")
                          .arg(QDir::toNativeSeparators(path)));
    return false;
  }
  return true;
}

} // namespace responses::ui
