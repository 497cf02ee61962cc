/*
 * Gets a file name from an installed chooser or, without one, from Qt's own dialog. The chooser
 * and the last folder are program-wide statics: AskFileName stores the folder of each answer, and
 * StartFolder reads it for a later question. A cancelled question leaves that folder as it was.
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

// The folder of the last file chosen, for as long as the program runs.
QString &LastFolder() {
  static QString folder;
  return folder;
}

QString Ask(QWidget *parent, const FileQuestion &question) {
  if (InstalledChooser())
    return InstalledChooser()(parent, question);
  if (question.mode == FileDialogMode::Open)
    return QFileDialog::getOpenFileName(parent, question.caption, StartFolder(question),
                                        question.filter, nullptr, QFileDialog::DontUseNativeDialog);
  const QString chosen = QFileDialog::getSaveFileName(
      parent, question.caption, QDir(StartFolder(question)).filePath(question.suggestedName),
      question.filter, nullptr, QFileDialog::DontUseNativeDialog);
  // With ".pdf", "report" comes back as "report.pdf" while "REPORT.PDF" stays unchanged.
  if (chosen.isEmpty() || question.extension.isEmpty() ||
      chosen.endsWith(question.extension, Qt::CaseInsensitive))
    return chosen;
  return chosen + question.extension;
}

} // namespace

QString StartFolder(const FileQuestion &question) {
  if (question.mode == FileDialogMode::Open && !question.suggestedName.isEmpty()) {
    // "/a/b.txt" starts in "/a" if that folder exists; a bare "b.txt" gives ".", the current
    // directory.
    const QFileInfo start(question.suggestedName);
    if (start.dir().exists())
      return start.path();
  }
  // Checked again each time, because the folder may have vanished since it was stored.
  if (!LastFolder().isEmpty() && QFileInfo(LastFolder()).isDir())
    return LastFolder();
  return DocumentsFolder();
}

QString AskFileName(QWidget *parent, const FileQuestion &question) {
  const QString chosen = Ask(parent, question);
  if (!chosen.isEmpty())
    LastFolder() = QFileInfo(chosen).absolutePath();
  return chosen;
}

FileChooser SetFileChooser(FileChooser chooser) {
  // The moved-from function has an unspecified value until the next line assigns it.
  FileChooser previous = std::move(InstalledChooser());
  InstalledChooser() = std::move(chooser);
  return previous;
}

} // namespace platform::ui
