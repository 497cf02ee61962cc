#pragma once
// Number boxes take numbers out of text pasted from a spreadsheet or a mail: a pasted line
// with tabs, commas or semicolons gives the first of its fields that passes the box's number
// check (a single-line box takes the first such number), and a box tells the user how many
// of the pasted lines were taken. Typed text and pastes without separators go in unchanged.
#include "inquiries/PastedNumbers.h"

class QWidget;

// Installs the rule on edit boxId of dialog, with the box's number check.
void AcceptPastedNumbers(QWidget *dialog, int boxId, PastedNumberTest isNumber);

// The tracking-number check, for boxes of package and control numbers.
bool IsPastedTrackingNumber(const QByteArray &reduced);
