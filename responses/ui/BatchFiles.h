#pragma once
// Saved batches as the user meets them: Save As asks where to keep the batch a RESPONSE
// window shows (named after its kind and today's date) and writes it; Open asks for a file,
// reads it whole and checks it before anything is shown, then opens it in a read-only
// RESPONSE window. Both put the file at the top of the recent list; a file that cannot be
// opened is taken off it. Every failure is told in a box captioned "Error".
#include "responses/SavedBatch.h"

#include <QString>
#include <QStringList>

#include <optional>

class CResponseDlg;
class QWidget;

namespace responses::ui {

// The store of the recent list for the whole program (the shell installs velantra.ini's;
// tests one in memory); null keeps no list. Not owned.
void SetRecentListStore(RecentListStore *store);
QStringList RecentBatchFiles();

// The batch the last finished RESPONSE window showed, so the main window can save it too.
void NoteShownBatch(const SavedBatch &batch);
std::optional<SavedBatch> LastShownBatch();
void ForgetShownBatch();

// Asks where to save batch, suggesting suggestedName; true when it was written.
bool SaveBatchAs(QWidget *parent, const SavedBatch &batch, const QString &suggestedName);
// The last shown batch, through SaveBatchAs; tells the user when there is none yet.
bool SaveLastShownBatch(QWidget *parent);

// Reads the file and opens it read-only in a RESPONSE window owned by owner (shown, deleted
// when the user closes it); null, with a message, when it is no good batch.
CResponseDlg *OpenBatchFile(QWidget *owner, const QString &nativePath);
// Asks which file to open, then OpenBatchFile; null when the user cancelled or it failed.
CResponseDlg *AskAndOpenBatchFile(QWidget *owner);

// "Export Summary": the summary CSV of a batch, asked for and written whole.
bool ExportSummaryCsv(QWidget *parent, const QByteArray &csv, const QString &suggestedName);

} // namespace responses::ui
