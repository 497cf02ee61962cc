/*
 * Keeps a multi-line edit and the member text_ in step, and decides what is highlighted when the
 * edit gains the focus. Edits reach text_ through textChanged; the focus arrives through the event
 * filter, which runs HighlightOnFocus. That handler goes by rule_, which holds a line index or one
 * of two negative rules and is changed by RefuseLine, SetHighlightRule and the handler itself.
 */
#include "inquiries/ui/NumberBox.h"

#include "inquiries/NumberLines.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>

namespace {

// Twenty lines, a full batch, are shown at once. The text keeps the widest margin, up to the
// usual one, that leaves room for them inside the frame.
void FitTwentyLines(QPlainTextEdit *box) {
  constexpr qreal kUsualMargin = 4;
  const qreal line = std::ceil(QFontMetricsF(box->font()).lineSpacing());
  // With a line height of 15 and a box 306 high, 20 lines leave 6, so the margin is 2; from 312 up
  // it stays at 4, and a box too low for the lines gets 0.
  const qreal room = box->contentsRect().height() - kMaxBatchNumbers * line;
  box->document()->setDocumentMargin(std::clamp(std::floor(room / 3), qreal(0), kUsualMargin));
}

} // namespace

NumberBox::NumberBox(QPlainTextEdit *box, Behaviour behaviour)
    : QObject(box), box_(box), behaviour_(behaviour) {
  if (box == nullptr)
    return;
  // Long lines wrap inside the box; it never scrolls sideways.
  box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  box->setWordWrapMode(QTextOption::WrapAnywhere);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FitTwentyLines(box);
  box->installEventFilter(this);
  connect(box, &QPlainTextEdit::textChanged, this, [this] { text_ = box_->toPlainText(); });
}

QString NumberBox::TextWithFinalBreak() {
  if (box_ == nullptr)
    return text_;
  text_ = box_->toPlainText();
  if (!text_.endsWith(u'\n')) {
    text_ += u'\n';
    box_->setPlainText(text_);
  }
  return text_;
}

void NumberBox::RefuseLine(int line) {
  if (box_ == nullptr)
    return;
  box_->setPlainText(text_);
  // The rule is set before setFocus, which may run HighlightOnFocus. The line is also selected
  // directly, because a box that already has the focus gets no FocusIn.
  rule_ = line;
  SelectLine(line);
  box_->setFocus(Qt::OtherFocusReason);
}

void NumberBox::Clear() {
  text_.clear();
  if (box_ != nullptr)
    box_->clear();
}

bool NumberBox::eventFilter(QObject *watched, QEvent *event) {
  if (watched == box_ && event->type() == QEvent::FocusIn)
    HighlightOnFocus();
  return QObject::eventFilter(watched, event);
}

void NumberBox::HighlightOnFocus() {
  text_ = box_->toPlainText();
  // This rule serves one focus only; the next one highlights the last line again.
  if (rule_ == kAfterBatch) {
    QTextCursor cursor = box_->textCursor();
    if (behaviour_.caretAtEndAfterBatch)
      cursor.movePosition(QTextCursor::End);
    else
      cursor.clearSelection();
    box_->setTextCursor(cursor);
    rule_ = kHighlightLastLine;
    return;
  }
  SelectLine(rule_);
  if (!behaviour_.keepRefusedLine)
    rule_ = kHighlightLastLine;
}

void NumberBox::SelectLine(int line) {
  const TextSpan span = LineSpan(text_, line);
  QTextCursor cursor = box_->textCursor();
  cursor.setPosition(span.start);
  cursor.setPosition(span.end, QTextCursor::KeepAnchor);
  box_->setTextCursor(cursor);
}
