#pragma once
// The file dialog: where to save a file or which file to open. Save starts in the folder
// used last (or the user's documents folder) with a suggested name; Open starts in the
// folder of the suggested path, else the folder used last, else the documents folder. The
// folder used last is kept until the program ends. Tests install a chooser that answers in
// place of the dialog.
#include <QString>

#include <functional>

class QWidget;

namespace platform::ui {

enum class FileDialogMode { Save, Open };

struct FileQuestion {
  FileDialogMode mode = FileDialogMode::Save;
  QString caption;       // the dialog's title, "Save as PDF"
  QString suggestedName; // a file name (Save) or a path to start from (Open); may be empty
  QString filter;        // "PDF files (*.pdf)"
  QString extension;     // ".pdf": added to a name the user typed without it (Save)
};

// The native path chosen, or empty when the user cancelled.
QString AskFileName(QWidget *parent, const FileQuestion &question);

// The folder the dialog opens in for question.
QString StartFolder(const FileQuestion &question);

// Replaces the dialog (tests answer it); returns the previous chooser. An empty chooser
// restores the dialog.
using FileChooser = std::function<QString(QWidget *parent, const FileQuestion &question)>;
FileChooser SetFileChooser(FileChooser chooser);

} // namespace platform::ui
