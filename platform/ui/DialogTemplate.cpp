#include "platform/ui/DialogTemplate.h"

#include "platform/MessageBox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QValidator>

#include <cmath>

namespace platform::ui {

namespace {

QString ControlName(int id) {
  return QStringLiteral("c%1").arg(id);
}

// The records hold Latin-1 text: what the user puts in beyond it is left out, whole
// characters at a time (both halves of a surrogate pair go). Line breaks of a multi-line
// edit stay. True when something was left out; *pos follows the text before it.
bool DropBeyondLatin1(QString &text, int *pos = nullptr) {
  QString kept;
  kept.reserve(text.size());
  int keptPos = pos != nullptr ? *pos : 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.unicode() <= 0xff || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
      kept += c;
    else if (pos != nullptr && i < *pos)
      --keptPos;
  }
  if (kept.size() == text.size())
    return false;
  text = kept;
  if (pos != nullptr)
    *pos = keptPos;
  return true;
}

// Upper case that stays within Latin-1 ("\u00ff" and "\u00b5" keep their case there).
QString Latin1UpperCase(const QString &text) {
  QString upper = text;
  for (QChar &c : upper) {
    const QChar up = c.toUpper();
    if (up.unicode() <= 0xff || c.unicode() > 0xff)
      c = up;
  }
  return upper;
}

void SayLeftOut(QWidget *box) {
  platform::ShowMessage(QStringLiteral("Only Latin-1 characters (the letters, digits and signs "
                                       "of Western European text) can be entered here; the "
                                       "others were left out."),
                        QString::fromLatin1(platform::kDefaultCaption), platform::Buttons::Ok,
                        platform::Icon::Warning, box->window());
}

// A single-line edit as the system's edit control behaves: upper case, and a typing limit
// that binds only what the user types or pastes, never text the program sets.
class LineEdit : public QLineEdit {
public:
  LineEdit(QWidget *parent, bool upperCase, int limit);
  void SetLimit(int limit) { limit_ = limit; }
  void SetPasteFilter(PasteFilter filter) { pasteFilter_ = std::move(filter); }
  bool UpperCase() const { return upperCase_; }

  // Upper-cases and, for the user's input, keeps the text within the limit (or within its
  // length before, so that deleting from a longer text still works) by dropping the end
  // of what was just put in. The caret stays where the typing put it.
  QValidator::State Check(QString &input, int &pos) const {
    if (typing_ && DropBeyondLatin1(input, &pos))
      leftOut_ = true;
    if (upperCase_)
      input = Latin1UpperCase(input);
    if (typing_ && limit_ > 0) {
      const qsizetype excess = input.size() - std::max<qsizetype>(limit_, lengthBefore_);
      if (excess > pos)
        return QValidator::Invalid;
      if (excess > 0) {
        input.remove(pos - excess, excess);
        pos -= static_cast<int>(excess);
      }
    }
    return QValidator::Acceptable;
  }

protected:
  bool event(QEvent *event) override {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:        // its Paste runs inside
    case QEvent::MouseButtonRelease: // a middle-button paste
    case QEvent::Drop:
      break;
    default:
      return QLineEdit::event(event);
    }
    if (typing_)
      return QLineEdit::event(event);
    typing_ = true;
    lengthBefore_ = text().size();
    const bool handled = PasteFiltered(event) || QLineEdit::event(event);
    typing_ = false;
    SayWhenLeftOut();
    return handled;
  }

private:
  void SayWhenLeftOut() {
    if (!leftOut_)
      return;
    leftOut_ = false;
    SayLeftOut(this);
  }
  // The paste key with a filter that rewrites the clipboard's text: its text goes in.
  bool PasteFiltered(QEvent *event) {
    if (!pasteFilter_ || isReadOnly() || event->type() != QEvent::KeyPress ||
        !static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
      return false;
    const std::optional<QString> replaced = pasteFilter_(QGuiApplication::clipboard()->text());
    if (!replaced)
      return false;
    insert(*replaced);
    return true;
  }
  // The menu's Paste runs after the menu event is over: it marks itself as the user's.
  void contextMenuEvent(QContextMenuEvent *event) override {
    if (!pasteFilter_) {
      QLineEdit::contextMenuEvent(event);
      return;
    }
    QMenu *menu = createStandardContextMenu();
    for (QAction *action : menu->actions()) {
      // The standard menu names its entries only by their (translated) texts.
      if (!action->text().startsWith(QLineEdit::tr("&Paste")))
        continue;
      disconnect(action, &QAction::triggered, nullptr, nullptr);
      connect(action, &QAction::triggered, this, [this] {
        typing_ = true;
        lengthBefore_ = text().size();
        const std::optional<QString> replaced = pasteFilter_(QGuiApplication::clipboard()->text());
        if (replaced)
          insert(*replaced);
        else
          paste();
        typing_ = false;
        SayWhenLeftOut();
      });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
  }
  PasteFilter pasteFilter_;
  bool upperCase_;
  int limit_;
  bool typing_ = false;
  mutable bool leftOut_ = false; // the user's input had characters beyond Latin-1
  qsizetype lengthBefore_ = 0;
};

class LineEditValidator : public QValidator {
public:
  explicit LineEditValidator(LineEdit *edit) : QValidator(edit), edit_(edit) {}
  State validate(QString &input, int &pos) const override { return edit_->Check(input, pos); }

private:
  LineEdit *edit_;
};

LineEdit::LineEdit(QWidget *parent, bool upperCase, int limit)
    : QLineEdit(parent), upperCase_(upperCase), limit_(limit) {
  // Without a length cap of its own: the cap would cut text the program sets as well.
  setValidator(new LineEditValidator(this));
}

// A multi-line edit as the system's edit control behaves: the typing limit (a line break
// counts two, as the stored text holds CR LF), upper case, Enter left to the default button
// unless the box wants it, and, without vertical auto-scroll, typing stops when the box is
// full. Limit and size bind only what the user types or pastes, never text the program sets.
class MultiLineEdit : public QPlainTextEdit {
public:
  MultiLineEdit(QWidget *parent, unsigned style, int limit)
      : QPlainTextEdit(parent), style_(style), limit_(limit) {
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { Adjust(position, added); });
  }
  void SetLimit(int limit) { limit_ = limit; }
  void SetPasteFilter(PasteFilter filter) { pasteFilter_ = std::move(filter); }

protected:
  void keyPressEvent(QKeyEvent *event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    UserInput input(this);
    if (enter && !(style_ & kWantReturn)) {
      if (event->modifiers() & Qt::ControlModifier)
        textCursor().insertText(QStringLiteral("\n"));
      else
        event->ignore(); // the dialog's default button takes it
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }
  void insertFromMimeData(const QMimeData *source) override {
    UserInput input(this);
    if (pasteFilter_ && source != nullptr && source->hasText()) {
      if (const std::optional<QString> replaced = pasteFilter_(source->text())) {
        textCursor().insertText(*replaced);
        ensureCursorVisible();
        return;
      }
    }
    QPlainTextEdit::insertFromMimeData(source);
  }
  void inputMethodEvent(QInputMethodEvent *event) override {
    UserInput input(this);
    QPlainTextEdit::inputMethodEvent(event);
  }

private:
  static int StoredLength(const QString &text) {
    return static_cast<int>(text.size() + text.count(QChar::ParagraphSeparator) +
                            text.count(QLatin1Char('\n')));
  }
  bool Overflows() const {
    if ((style_ & kAutoVScroll) || viewport()->height() <= 0)
      return false;
    // The layout already adds the bottom margin to the last block; only the top is missing.
    qreal height = document()->documentMargin();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
      height += blockBoundingRect(block).height();
    return height > viewport()->height();
  }
  void Adjust(int position, int added) {
    if (adjusting_ || added <= 0)
      return;
    adjusting_ = true;
    QTextCursor cursor(document());
    // A whole-text change reports one position past the end (the final paragraph mark).
    const int end = std::min(position + added, document()->characterCount() - 1);
    cursor.setPosition(position);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    const QString inserted = cursor.selectedText();
    QString kept = inserted;
    if (typing_ && DropBeyondLatin1(kept))
      leftOut_ = true;
    if (style_ & kUpperCase)
      kept = Latin1UpperCase(kept);
    if (typing_ && limit_ > 0) {
      int room = limit_ - (StoredLength(toPlainText()) - StoredLength(inserted));
      qsizetype fits = 0;
      for (; fits < kept.size(); ++fits) {
        const QChar c = kept[fits];
        const int cost = (c == QChar::ParagraphSeparator || c == QLatin1Char('\n')) ? 2 : 1;
        if (cost > room)
          break;
        room -= cost;
      }
      kept.truncate(fits);
    }
    if (kept != inserted)
      cursor.insertText(kept);
    // What does not fit in the box is taken back, from its end.
    while (typing_ && !kept.isEmpty() && Overflows()) {
      QTextCursor last(document());
      last.setPosition(position + static_cast<int>(kept.size()));
      last.deletePreviousChar();
      kept.chop(1);
    }
    adjusting_ = false;
  }
  // Marks the changes made while it lives as the user's.
  struct UserInput {
    explicit UserInput(MultiLineEdit *edit) : edit(edit), was(edit->typing_) {
      edit->typing_ = true;
    }
    ~UserInput() {
      edit->typing_ = was;
      if (!was && edit->leftOut_) {
        edit->leftOut_ = false;
        SayLeftOut(edit);
      }
    }
    MultiLineEdit *edit;
    bool was;
  };
  PasteFilter pasteFilter_;
  unsigned style_;
  int limit_;
  bool adjusting_ = false;
  bool typing_ = false;
  bool leftOut_ = false; // the user's input had characters beyond Latin-1
};

// Passes Enter on from an editable combo box to its dialog; the box would take it as
// choosing the entry that matches the typed text.
class EnterToDialog : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() != QEvent::KeyPress)
      return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
      return false;
    event->ignore(); // an ignored event goes on to the parent
    return true;
  }
};

// Removes '&' mnemonics ("&&" stays one '&').
QString WithoutMnemonic(const QString &text) {
  QString plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size())
      ++i;
    else if (text[i] == QLatin1Char('&'))
      continue;
    plain += text[i];
  }
  return plain;
}

Qt::Alignment TextAlignment(unsigned style) {
  if (style & kCenter)
    return Qt::AlignHCenter | Qt::AlignTop;
  if (style & kRight)
    return Qt::AlignRight | Qt::AlignTop;
  return Qt::AlignLeft | Qt::AlignTop;
}

bool TakesLabel(ControlKind kind) {
  return kind == ControlKind::Edit || kind == ControlKind::ListBox ||
         kind == ControlKind::ComboBox || kind == ControlKind::ComboEdit ||
         kind == ControlKind::Custom;
}

bool NamedByOwnText(ControlKind kind) {
  return kind == ControlKind::PushButton || kind == ControlKind::CheckBox ||
         kind == ControlKind::RadioButton || kind == ControlKind::GroupBox;
}

void BlackOnWhite(QWidget *widget) {
  QPalette palette = widget->palette();
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
    palette.setColor(role, Qt::white);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(role, Qt::black);
    // Disabled controls keep the grey text users read as "not available now".
    palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
  }
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

QWidget *MakeControl(const ControlSpec &spec, QWidget *parent, const ControlFactory &factory,
                     QButtonGroup *&radioGroup) {
  const QString text = QString::fromLatin1(spec.text ? spec.text : "");
  switch (spec.kind) {
  case ControlKind::PushButton: {
    auto *button = new QPushButton(text, parent);
    if (spec.style & kDefault)
      button->setDefault(true);
    if (auto *dialog = qobject_cast<QDialog *>(parent)) {
      if (spec.id == 1)
        QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
      else if (spec.id == 2)
        QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
    }
    return button;
  }
  case ControlKind::Edit: {
    if (spec.style & kMultiline) {
      auto *edit = new MultiLineEdit(parent, spec.style, spec.limit);
      edit->setPlainText(text);
      edit->setReadOnly(spec.style & kReadOnly);
      edit->setVerticalScrollBarPolicy((spec.style & kVScroll) ? Qt::ScrollBarAsNeeded
                                                               : Qt::ScrollBarAlwaysOff);
      edit->setHorizontalScrollBarPolicy((spec.style & kHScroll) ? Qt::ScrollBarAsNeeded
                                                                 : Qt::ScrollBarAlwaysOff);
      edit->setTabChangesFocus(true);
      // Without horizontal auto-scroll long lines wrap inside the box.
      if (spec.style & kAutoHScroll) {
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
      } else {
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      }
      return edit;
    }
    auto *edit = new LineEdit(parent, spec.style & kUpperCase, spec.limit);
    edit->setText(text);
    if (spec.style & kPassword)
      edit->setEchoMode(QLineEdit::Password);
    edit->setReadOnly(spec.style & kReadOnly);
    if (spec.style & kRight)
      edit->setAlignment(Qt::AlignRight);
    return edit;
  }
  case ControlKind::Static: {
    auto *label = new QLabel(parent);
    label->setText((spec.style & kNoPrefix) ? text : WithoutMnemonic(text));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(TextAlignment(spec.style));
    label->setWordWrap(true);
    label->setAccessibleName((spec.style & kNoPrefix) ? text : WithoutMnemonic(text));
    return label;
  }
  case ControlKind::GroupBox:
    return new QGroupBox(WithoutMnemonic(text), parent);
  case ControlKind::ListBox: {
    auto *list = new QListWidget(parent);
    list->setSortingEnabled(spec.style & kSorted);
    return list;
  }
  case ControlKind::ComboBox:
  case ControlKind::ComboEdit: {
    auto *combo = new QComboBox(parent);
    if (spec.kind == ControlKind::ComboEdit)
      combo->setLineEdit(new LineEdit(combo, spec.style & kUpperCase, spec.limit));
    if (combo->isEditable()) {
      // The list holds what the program puts there; typed text and Enter never add to it
      // nor choose an entry, and Enter goes on to the dialog's default button.
      combo->setInsertPolicy(QComboBox::NoInsert);
      auto *enter = new EnterToDialog(combo);
      combo->lineEdit()->installEventFilter(enter);
      combo->installEventFilter(enter);
    }
    if (spec.style & kSorted) {
      // Items added by the program are kept in order too, as a sorted list box does.
      QAbstractItemModel *model = combo->model();
      QObject::connect(model, &QAbstractItemModel::rowsInserted, combo,
                       [model] { model->sort(0, Qt::AscendingOrder); });
    }
    if (combo->lineEdit())
      combo->lineEdit()->setText(text);
    return combo;
  }
  case ControlKind::CheckBox:
    return new QCheckBox(text, parent);
  case ControlKind::RadioButton: {
    auto *radio = new QRadioButton(text, parent);
    if (!radioGroup || (spec.style & kGroup))
      radioGroup = new QButtonGroup(parent);
    radioGroup->addButton(radio);
    return radio;
  }
  case ControlKind::BlackLine:
  case ControlKind::BlackFrame: {
    auto *frame = new QFrame(parent);
    frame->setFrameShape(spec.kind == ControlKind::BlackLine ? QFrame::HLine : QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(1);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(palette);
    return frame;
  }
  case ControlKind::Icon: {
    auto *label = new QLabel(parent);
    const QIcon icon(text);
    label->setPixmap(icon.pixmap(32, 32));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
  }
  case ControlKind::Custom: {
    QWidget *made = factory ? factory(spec, parent) : nullptr;
    if (made && made->parentWidget() != parent)
      made->setParent(parent);
    return made ? made : new QWidget(parent);
  }
  }
  return nullptr;
}

} // namespace

QFont MapFont(const QString &family, int pointSize) {
  QFont font;
  if (family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0) {
    font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  } else if (family.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0) {
    font = QFont(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
  } else {
    font = QFont(family);
  }
  font.setPointSize(pointSize);
  return font;
}

namespace {
// Kept as a fraction: rounding it to whole pixels would give 8 and 9 points the same
// dialog size, and the larger font would then be cut off.
double AverageCharWidth(const QFont &font) {
  const QFontMetricsF metrics(font);
  const qreal width = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return std::max<qreal>(1, width / 52);
}
} // namespace

int DialogUnitsToPixelsX(const QFont &font, int units) {
  return static_cast<int>(std::lround(units * AverageCharWidth(font) / 4));
}

int DialogUnitsToPixelsY(const QFont &font, int units) {
  return (units * QFontMetrics(font).height() + 4) / 8;
}

bool BuildControls(QWidget *parent, std::span<const ControlSpec> controls, const QFont &font,
                   const ControlFactory &factory) {
  bool complete = true;
  QButtonGroup *radioGroup = nullptr;
  QLabel *pendingLabel = nullptr;
  QList<QWidget *> groupBoxes;
  for (const ControlSpec &spec : controls) {
    QWidget *control = MakeControl(spec, parent, factory, radioGroup);
    if (!control) {
      complete = false;
      continue;
    }
    if (spec.kind != ControlKind::RadioButton)
      radioGroup = (spec.kind == ControlKind::Static || spec.kind == ControlKind::GroupBox)
                       ? radioGroup
                       : nullptr;
    control->setObjectName(ControlName(spec.id));
    if (spec.style & kBold) {
      QFont bold = font;
      bold.setBold(true);
      control->setFont(bold);
    } else {
      control->setFont(font);
    }
    const int x = DialogUnitsToPixelsX(font, spec.x);
    const int y = DialogUnitsToPixelsY(font, spec.y);
    const int width = DialogUnitsToPixelsX(font, spec.cx);
    int height = DialogUnitsToPixelsY(font, spec.cy);
    if (spec.kind == ControlKind::BlackLine)
      height = 1;
    else if (spec.kind == ControlKind::ComboBox || spec.kind == ControlKind::ComboEdit)
      height = std::min(height, control->sizeHint().height()); // cy includes the drop-down
    control->setGeometry(x, y, width, height);
    if (spec.kind == ControlKind::BlackLine) {
      control->setAutoFillBackground(true);
      QPalette palette = control->palette();
      palette.setColor(QPalette::Window, Qt::black);
      control->setPalette(palette);
      static_cast<QFrame *>(control)->setFrameShape(QFrame::NoFrame);
    }
    if (spec.style & kDisabled)
      control->setEnabled(false);
    if (spec.style & kHidden)
      control->hide();
    if (spec.style & kNoTabStop)
      control->setFocusPolicy(Qt::ClickFocus);
    if (spec.kind == ControlKind::Static) {
      pendingLabel = static_cast<QLabel *>(control);
    } else {
      if (pendingLabel && TakesLabel(spec.kind)) {
        const QString name = pendingLabel->accessibleName();
        control->setAccessibleName(name);
        if (!(spec.style & kNoPrefix)) {
          pendingLabel->setText(QString::fromLatin1(
              controls[static_cast<std::size_t>(&spec - controls.data()) - 1].text));
          pendingLabel->setBuddy(control);
        }
      }
      pendingLabel = nullptr;
    }
    // Controls that carry their own words are named by them for screen readers.
    if (control->accessibleName().isEmpty() && NamedByOwnText(spec.kind) && *spec.text)
      control->setAccessibleName(WithoutMnemonic(QString::fromLatin1(spec.text)));
    if (spec.kind == ControlKind::GroupBox)
      groupBoxes.append(control);
  }
  for (QWidget *box : groupBoxes)
    box->lower();
  return complete;
}

int DesktopPointSize(int pointSize) {
  const qreal desktop = QGuiApplication::font().pointSizeF();
  if (desktop <= 0)
    return pointSize;
  return std::max(1, static_cast<int>(std::lround(pointSize * desktop / kTemplateDesktopPoints)));
}

QFont DialogFont(const QString &family, int pointSize) {
  return MapFont(family, DesktopPointSize(pointSize));
}

namespace {
// Places a dialog over the window that opened it (the main window for one without a
// parent) as it opens, as the system centres a dialog over its owner: Qt would put a
// dialog without a parent in the middle of the screen, and misses the middle under some
// window managers. A dialog the program has placed itself keeps its place.
class CentreOverOwner : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject *watched, QEvent *event) override {
    auto *dialog = qobject_cast<QWidget *>(watched);
    if (event->type() != QEvent::Show || dialog == nullptr || dialog->testAttribute(Qt::WA_Moved))
      return false;
    const QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : MainWindow();
    if (owner == nullptr || owner == dialog || !owner->isVisible())
      return false;
    // A window's position is that of its frame.
    QRect placed(QPoint(), dialog->frameGeometry().size());
    placed.moveCenter(owner->frameGeometry().center());
    if (const QScreen *screen = owner->screen()) {
      const QRect area = screen->availableGeometry();
      placed.moveLeft(
          std::max(area.left(), std::min(placed.left(), area.right() - placed.width())));
      placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() - placed.height())));
    }
    dialog->move(placed.topLeft()); // also keeps QDialog from placing it again
    return false;
  }
};
} // namespace

QWidget *MainWindow() {
  for (QWidget *window : QApplication::topLevelWidgets())
    if (window->isVisible() && qobject_cast<QMainWindow *>(window) != nullptr)
      return window;
  return nullptr;
}

bool BuildDialog(QDialog *dialog, const DialogSpec &spec, const ControlFactory &factory) {
  if (!dialog)
    return false;
  dialog->installEventFilter(new CentreOverOwner(dialog));
  const QFont font = DialogFont(QString::fromLatin1(spec.fontFamily), spec.pointSize);
  dialog->setObjectName(QStringLiteral("d%1").arg(spec.id));
  dialog->setWindowTitle(QString::fromLatin1(spec.caption ? spec.caption : ""));
  dialog->setFont(font);
  BlackOnWhite(dialog);
  dialog->setFixedSize(DialogUnitsToPixelsX(font, spec.cx), DialogUnitsToPixelsY(font, spec.cy));
  return BuildControls(dialog, spec.controls, font, factory);
}

QWidget *Control(const QWidget *parent, int id) {
  if (!parent)
    return nullptr;
  return parent->findChild<QWidget *>(ControlName(id));
}

QString ControlText(const QWidget *parent, int id) {
  QWidget *control = Control(parent, id);
  if (auto *edit = qobject_cast<QLineEdit *>(control))
    return edit->text();
  if (auto *edit = qobject_cast<QPlainTextEdit *>(control))
    return edit->toPlainText();
  if (auto *label = qobject_cast<QLabel *>(control))
    return label->text();
  if (auto *button = qobject_cast<QAbstractButton *>(control))
    return button->text();
  if (auto *combo = qobject_cast<QComboBox *>(control))
    return combo->currentText();
  if (auto *list = qobject_cast<QListWidget *>(control))
    return list->currentItem() ? list->currentItem()->text() : QString();
  if (auto *group = qobject_cast<QGroupBox *>(control))
    return group->title();
  return QString();
}

bool SetControlText(QWidget *parent, int id, const QString &text) {
  QWidget *control = Control(parent, id);
  if (auto *edit = qobject_cast<QLineEdit *>(control)) {
    auto *ours = dynamic_cast<LineEdit *>(edit);
    edit->setText(ours && ours->UpperCase() ? text.toUpper() : text);
    return true;
  }
  if (auto *edit = qobject_cast<QPlainTextEdit *>(control)) {
    edit->setPlainText(text);
    return true;
  }
  if (auto *label = qobject_cast<QLabel *>(control)) {
    label->setText(text);
    return true;
  }
  if (auto *button = qobject_cast<QAbstractButton *>(control)) {
    button->setText(text);
    return true;
  }
  if (auto *combo = qobject_cast<QComboBox *>(control)) {
    if (combo->isEditable())
      combo->setEditText(text);
    else
      combo->setCurrentIndex(combo->findText(text));
    return true;
  }
  if (auto *group = qobject_cast<QGroupBox *>(control)) {
    group->setTitle(text);
    return true;
  }
  return false;
}

bool IsControlChecked(const QWidget *parent, int id) {
  auto *button = qobject_cast<QAbstractButton *>(Control(parent, id));
  return button && button->isChecked();
}

void SetControlChecked(QWidget *parent, int id, bool checked) {
  if (auto *button = qobject_cast<QAbstractButton *>(Control(parent, id)))
    button->setChecked(checked);
}

void EnableControl(QWidget *parent, int id, bool enabled) {
  if (QWidget *control = Control(parent, id))
    control->setEnabled(enabled);
}

void ShowControl(QWidget *parent, int id, bool shown) {
  if (QWidget *control = Control(parent, id))
    control->setVisible(shown);
}

void FocusControl(QWidget *parent, int id) {
  QWidget *control = Control(parent, id);
  if (!control)
    return;
  control->setFocus(Qt::OtherFocusReason);
  if (auto *edit = qobject_cast<QLineEdit *>(control))
    edit->selectAll();
}

void SetControlLimit(QWidget *parent, int id, int limit) {
  QWidget *control = Control(parent, id);
  if (auto *combo = qobject_cast<QComboBox *>(control))
    control = combo->lineEdit();
  if (auto *edit = dynamic_cast<LineEdit *>(control))
    edit->SetLimit(limit);
  else if (auto *multi = dynamic_cast<MultiLineEdit *>(control))
    multi->SetLimit(limit);
}

void SetPasteFilter(QWidget *parent, int id, PasteFilter filter) {
  QWidget *control = Control(parent, id);
  if (auto *edit = dynamic_cast<LineEdit *>(control))
    edit->SetPasteFilter(std::move(filter));
  else if (auto *multi = dynamic_cast<MultiLineEdit *>(control))
    multi->SetPasteFilter(std::move(filter));
}

} // namespace platform::ui
