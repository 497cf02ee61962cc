#pragma once
// Copying Please Wait... (dialog 109): copies one file while its progress text gains a
// mark every so many blocks. The copy runs as the dialog opens; it closes when done.
#include "installer/FileCopy.h"

#include <QDialog>

namespace installer::ui {

inline constexpr int kCopyDialogId = 109;
inline constexpr int kCtlProgress = 124;
inline constexpr int kCtlProgressFrame = 133;

class CCopyDlg : public QDialog {
  Q_OBJECT
public:
  explicit CCopyDlg(QWidget *parent = nullptr);

  // Shows the dialog captioned "Copying File: <sourceName>", copies, closes it again.
  CopyResult Copy(const QString &sourceName, const QString &source, const QString &destination);
  // The progress text as the copy left it.
  QString ProgressText() const;
};

} // namespace installer::ui
