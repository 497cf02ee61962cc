/*
 * Filters what is pasted into a number box: the text is split into numbers, the user is told how
 * many lines yielded one, and the numbers replace the pasted text.
 */
#include "inquiries/ui/NumberPaste.h"

#include "inquiries/TrackingNumber.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"

#include <QPlainTextEdit>
#include <QPointer>

bool IsPastedTrackingNumber(const QByteArray &reduced) {
  return IsValidTrackingNumber(QByteArrayView(reduced));
}

void AcceptPastedNumbers(QWidget *dialog, int boxId, PastedNumberTest isNumber) {
  QWidget *box = platform::ui::Control(dialog, boxId);
  if (box == nullptr)
    return;
  const bool multiLine = qobject_cast<QPlainTextEdit *>(box) != nullptr;
  QPointer<QWidget> owner(dialog);
  platform::ui::SetPasteFilter(
      dialog, boxId, [owner, multiLine, isNumber](const QString &pasted) -> std::optional<QString> {
        const PastedNumbers numbers = TakePastedNumbers(pasted, isNumber);
        // Returning nothing lets the paste go in as it stands, without a message.
        if (!numbers.WasSplit())
          return std::nullopt;
        // Blank lines, including those of CR LF text, do not count as pasted lines.
        QStringList pastedLines =
            QString(pasted).replace(QLatin1Char('\r'), QString()).split(u'\n');
        pastedLines.removeAll(QString());
        QStringList taken = numbers.lines;
        taken.removeAll(QString());
        if (!multiLine && taken.size() > 1)
          taken.resize(1); // one number fits a single-line box
        // A single-line box counts just the number it keeps: three lines with a number each give
        // "1 number was taken from 1 of 3 pasted lines."
        const int linesTaken = multiLine ? numbers.linesTaken : static_cast<int>(taken.size());
        const QString counted = taken.size() == 1
                                    ? QStringLiteral("1 number was taken")
                                    : QStringLiteral("%1 numbers were taken").arg(taken.size());
        platform::ShowMessage(counted + QStringLiteral(" from %1 of %2 pasted lines.")
                                            .arg(linesTaken)
                                            .arg(pastedLines.size()),
                              QString::fromLatin1(platform::kDefaultCaption), platform::Buttons::Ok,
                              platform::Icon::None, owner.data());
        // value(0) gives an empty string when no field passed the check.
        return multiLine ? numbers.lines.join(u'\n') : taken.value(0);
      });
}
