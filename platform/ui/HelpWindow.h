#pragma once
// The program's help window: HTML topics under a resource folder (":/help/"), contents in
// index.html; a context number is the name of an anchor in one of the topics. It stays
// usable beside any modal dialog (F1 in a dialog opens it there), and closes with its
// Close button, Escape or Ctrl+W.
#include "platform/ui/BesideDialogs.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace platform::ui {

class HelpWindow : public QWidget {
  Q_OBJECT
public:
  explicit HelpWindow(const QString &folder = QStringLiteral(":/help"), QWidget *parent = nullptr);

  // Shows the contents page; false when there is none.
  bool ShowContents();
  // Shows the topic holding the anchor named by the context number; false when none does.
  bool ShowContext(unsigned long context);
  // The topic shown now (with its anchor).
  QUrl CurrentUrl() const;
  // Topic and anchor of a context number; empty when no topic has it.
  QUrl UrlOfContext(unsigned long context);

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  void IndexTopics();
  // Shows, raises and activates the window, beside the modal dialog that is open.
  void Present();
  BesideDialogs *beside_ = nullptr;
  QString folder_;
  QTextBrowser *browser_ = nullptr;
  QMap<unsigned long, QUrl> contexts_;
  bool indexed_ = false;
};

// The one help window of the program, made on first use.
HelpWindow *ProgramHelpWindow();

} // namespace platform::ui
