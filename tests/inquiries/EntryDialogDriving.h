#pragma once
// What the entry-dialog tests do as the user does: type into the focused control, paste
// through the clipboard with Ctrl+V, and look at where the focus is.
#include <QApplication>
#include <QClipboard>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace inquirytest {

inline QWidget *Focused() {
  return QApplication::focusWidget();
}

// Types text where the focus is, one key at a time; a line feed is the Enter key.
inline void TypeHere(const QString &text) {
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0 && Focused() != nullptr)
      QTest::keyClick(Focused(), Qt::Key_Return);
    if (Focused() != nullptr && !lines[i].isEmpty())
      QTest::keyClicks(Focused(), lines[i]);
  }
}

// Puts text on the clipboard and pastes it with Ctrl+V into widget.
inline void PasteInto(QWidget *widget, const QString &text) {
  QApplication::clipboard()->setText(text);
  QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

} // namespace inquirytest
