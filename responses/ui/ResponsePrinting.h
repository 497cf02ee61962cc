#pragma once
// Print, Print Letter and Save as PDF of the RESPONSE window. Print sends the reply shown to
// the default printer; Print Letter opens the Print Letter dialog for the package shown; Save
// as PDF (control 2062) offers both as a PDF file of the user's choosing, named after the
// number by default, and leaves the printer setting alone.
class CResponseDlg;
class QString;

namespace responses::ui {

inline constexpr int kSaveAsPdfButton = 2062;
// "All Delivered": the letters of every delivered number of the batch as one print job.
inline constexpr int kAllLettersButton = 2063;

// Connects the window's Print and Print Letter buttons (Ctrl+P prints too) and its Save as
// PDF button; Save as PDF follows Print's enabled state, its Letter entries Print Letter's,
// as does All Delivered.
void Attach(CResponseDlg *window);

// The window's reply to the default printer (pdfPath empty) or to a PDF file.
void PrintReply(CResponseDlg *window, const QString &pdfPath);
// The letter for the window's current number, through the Print Letter dialog.
void PrintLetter(CResponseDlg *window, const QString &pdfPath);
// A letter for every delivered number of the window's batch, as one job or one PDF.
void PrintAllLetters(CResponseDlg *window, const QString &pdfPath);

} // namespace responses::ui
