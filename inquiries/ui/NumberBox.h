#pragma once
// The multi-line box of an entry dialog that takes one number per line (Package Tracking,
// Delivery Confirmation, Reference Number Tracking). It converts to upper case, breaks the
// line on Enter, wraps long lines and shows twenty lines. It takes all that is typed or
// pasted: beyond twenty lines it scrolls with the caret, and Track's checks refuse the
// excess by name. When it gains the focus it highlights by its rule: the last line, the
// line a check refused, or nothing after a batch has been started.
#include <QObject>
#include <QString>

class QPlainTextEdit;

class NumberBox : public QObject {
public:
  static constexpr int kHighlightLastLine = -1;
  static constexpr int kAfterBatch = -2;

  // What the first focus after a batch does, and whether a refused line stays the rule.
  struct Behaviour {
    bool caretAtEndAfterBatch = true; // else the highlight is only removed
    bool keepRefusedLine = true;      // else the rule goes back to the last line once used
  };

  // Takes over box (made by the dialog's control table) for the dialog's lifetime.
  NumberBox(QPlainTextEdit *box, Behaviour behaviour);

  QPlainTextEdit *Box() const { return box_; }
  // The box's text, kept in step with it.
  QString Text() const { return text_; }
  int HighlightRule() const { return rule_; }
  void SetHighlightRule(int rule) { rule_ = rule; }

  // Copies the box and, when its text does not end with a line break, adds one and writes
  // it back so the box shows it. Returns the text.
  QString TextWithFinalBreak();
  // A refused line k: the text goes back into the box, k becomes the rule and the box takes
  // the focus with line k highlighted.
  void RefuseLine(int line);
  // Empties the text and the box.
  void Clear();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void HighlightOnFocus();
  void SelectLine(int line);

  QPlainTextEdit *box_ = nullptr; // the parent of this object
  Behaviour behaviour_;
  QString text_;
  int rule_ = kHighlightLastLine;
};
