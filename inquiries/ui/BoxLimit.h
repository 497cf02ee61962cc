#pragma once
// Single-line entry boxes whose limit is checked after each change, so that nothing the
// user types or pastes beyond the limit goes away without a word.
class QWidget;

// When the text of edit control id is longer than limit, cuts it back to limit and shows
// "Enter No More Than %d Characters" (caption "ERROR"). True when it cut.
bool CutToLimitWithMessage(QWidget *dialog, int id, int limit);
