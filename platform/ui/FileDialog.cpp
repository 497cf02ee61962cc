/*
 * Asks for a file name, through an installed chooser if there is one and otherwise through Qt's
 * own dialog. The chooser lives in one function-local static that AskFileName consults at each
 * call, so a change by SetFileChooser counts from the next question.
 */
#include "platform/ui/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform::ui {

namespace {

FileChooser &InstalledChooser() {
  static FileChooser chooser;
  return chooser;
}

QString DocumentsFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    folder = QDir::homePath();
  return folder;
}

} // namespace

QString AskFileName(QWidget *parent, const FileQuestion &question) {
  if (InstalledChooser())
    return InstalledChooser()(parent, question);
  if (question.mode == FileDialogMode::Open) {
    const QFileInfo start(question.suggestedName);
    // The test is on the folder, not the file: "/data/a.txt" starts in "/data" even when a.txt
    // does not exist.
    const QString folder = !question.suggestedName.isEmpty() && start.dir().exists()
                               ? start.path()
                               : DocumentsFolder();
    return QFileDialog::getOpenFileName(parent, question.caption, folder, question.filter, nullptr,
                                        QFileDialog::DontUseNativeDialog);
  }
  const QString chosen = QFileDialog::getSaveFileName(
      parent, question.caption, QDir(DocumentsFolder()).filePath(question.suggestedName),
      question.filter, nullptr, QFileDialog::DontUseNativeDialog);
  // Case is ignored: "a.PDF" stays as it is, while "a.txt" becomes "a.txt.pdf".
  if (chosen.isEmpty() || question.extension.isEmpty() ||
      chosen.endsWith(question.extension, Qt::CaseInsensitive))
    return chosen;
  return chosen + question.extension;
}

FileChooser SetFileChooser(FileChooser chooser) {
  FileChooser previous = std::move(InstalledChooser());
  InstalledChooser() = std::move(chooser);
  return previous;
}

} // namespace platform::ui
