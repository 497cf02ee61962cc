/*
 * Shows HTML topics from one folder in a text browser and finds the topic that belongs to a
 * context number. The first lookup scans the topic files into a map from number to URL; later
 * lookups only read the map. Both ways of showing a page set the browser's source and then bring
 * up the window through Present, while the browser's signals keep the title and the Back button in
 * step.
 */
#include "platform/ui/HelpWindow.h"

#include "platform/TextFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace platform::ui {

HelpWindow::HelpWindow(const QString &folder, QWidget *parent)
    : QWidget(parent, Qt::Window), folder_(folder) {
  setObjectName(QStringLiteral("helpWindow"));
  setWindowTitle(QStringLiteral("Velantra Help"));
  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("helpBrowser"));
  browser_->setOpenExternalLinks(false);
  browser_->setSearchPaths({folder_});
  auto *contents = new QPushButton(QStringLiteral("&Contents"), this);
  contents->setObjectName(QStringLiteral("helpContents"));
  auto *back = new QPushButton(QStringLiteral("&Back"), this);
  back->setObjectName(QStringLiteral("helpBack"));
  // There is no history yet; from here on backwardAvailable switches the button.
  back->setEnabled(false);
  auto *closeButton = new QPushButton(QStringLiteral("C&lose"), this);
  closeButton->setObjectName(QStringLiteral("helpClose"));
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
  connect(contents, &QPushButton::clicked, this, [this] { ShowContents(); });
  connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
    const QString topic = browser_->documentTitle();
    setWindowTitle(topic.isEmpty() ? QStringLiteral("Velantra Help")
                                   : QStringLiteral("Velantra Help - ") + topic);
  });
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(contents);
  buttons->addWidget(back);
  buttons->addStretch();
  buttons->addWidget(closeButton);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(buttons);
  layout->addWidget(browser_);
  resize(560, 480);
  beside_ = new BesideDialogs(this);
}

void HelpWindow::IndexTopics() {
  if (indexed_)
    return;
  // Set before the scan, so a folder without topics is not searched again at each lookup.
  indexed_ = true;
  // Takes numeric names only, quoted or not: name="120" and id=120 both give 120. A quote, blank
  // or > must follow the digits, so name="12a" does not match.
  static const QRegularExpression anchor(QStringLiteral(R"(\b(?:name|id)\s*=\s*["']?(\d+)["'\s>])"),
                                         QRegularExpression::CaseInsensitiveOption);
  QDirIterator it(folder_, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files,
                  QDirIterator::Subdirectories);
  QStringList files;
  while (it.hasNext())
    files << it.next();
  // The iterator promises no order. Sorting makes the result repeatable when two topics carry the
  // same number: the file that sorts first keeps it, because known numbers are skipped below.
  files.sort();
  for (const QString &file : files) {
    const auto text = ReadWholeFile(file);
    if (!text)
      continue;
    const QString html = QString::fromUtf8(*text);
    for (auto match = anchor.globalMatch(html); match.hasNext();) {
      bool ok = false;
      const unsigned long context = match.next().captured(1).toULong(&ok);
      if (!ok || contexts_.contains(context))
        continue;
      // A resource path needs its URL form: ":/help/a.html" becomes "qrc:/help/a.html", where
      // fromLocalFile would make a file URL of it.
      QUrl url = QUrl::fromLocalFile(file);
      if (file.startsWith(QLatin1Char(':')))
        url = QUrl(QStringLiteral("qrc") + file);
      url.setFragment(QString::number(context));
      contexts_.insert(context, url);
    }
  }
}

QUrl HelpWindow::UrlOfContext(unsigned long context) {
  IndexTopics();
  // An unknown number gives an empty QUrl, which is what ShowContext tests for.
  return contexts_.value(context);
}

bool HelpWindow::ShowContents() {
  const QString index = folder_ + QStringLiteral("/index.html");
  if (!QFileInfo::exists(index))
    return false;
  browser_->setSource(index.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + index)
                                                         : QUrl::fromLocalFile(index));
  Present();
  return true;
}

bool HelpWindow::ShowContext(unsigned long context) {
  const QUrl url = UrlOfContext(context);
  if (url.isEmpty())
    return false;
  browser_->setSource(url);
  browser_->scrollToAnchor(url.fragment());
  Present();
  return true;
}

void HelpWindow::Present() {
  show();
  beside_->Follow();
  raise();
  activateWindow();
}

void HelpWindow::keyPressEvent(QKeyEvent *event) {
  // The keypad flag is masked out before the comparison; Ctrl+Shift+W does not count as Ctrl+W.
  const bool ctrlW = event->key() == Qt::Key_W &&
                     (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
  if (event->key() == Qt::Key_Escape || ctrlW || event->matches(QKeySequence::Close)) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

QUrl HelpWindow::CurrentUrl() const {
  return browser_->source();
}

namespace {
// Becomes null by itself when the window is deleted. ProgramHelpWindow then makes a new one, and
// an exit routine that finds null deletes nothing.
QPointer<HelpWindow> programHelpWindow;
} // namespace

HelpWindow *ProgramHelpWindow() {
  if (!programHelpWindow) {
    programHelpWindow = new HelpWindow();
    // The window has no parent; it goes with the application.
    qAddPostRoutine([] { delete programHelpWindow.data(); });
  }
  return programHelpWindow;
}

} // namespace platform::ui
