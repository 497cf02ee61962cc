#pragma once
// The one-line status text of every host window, and the steps of ReportStatus that
// the windows share.
#include <QString>

class QWidget;
class CLinkStateButton;

namespace hostlink::ui {

inline constexpr char kModemOnLine[] = "Modem On-Line";
inline constexpr char kModemOffLine[] = "Modem Off-Line";

// Sets the status line (control statusControl of window); an empty text changes nothing.
void SetStatusLine(QWidget *window, int statusControl, const QString &text);

// Sets the status line to "Modem On-Line" when the link is on line, else "Modem Off-Line",
// and marks the picture (may be null) for repainting.
void ShowLinkOnline(QWidget *window, int statusControl, CLinkStateButton *picture);

// ReportStatus of a window: with a text, sets the status line and, when markPicture, marks
// the picture for repainting. An empty text does nothing.
void ReportStatusTo(QWidget *window, int statusControl, CLinkStateButton *picture,
                    const QString &text, bool markPicture = true);

} // namespace hostlink::ui
