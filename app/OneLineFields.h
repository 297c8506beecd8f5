#pragma once

#include <QString>

class QWidget;

// One-line fields keep one line: the settings and payee files hold every value on one line, so
// a line break that reaches such a field (pasted, dropped) would make every later save of its
// section fail.

// Every line break (CR LF, CR or LF) becomes one blank.
QString line_breaks_to_blanks(const QString& text);

// Makes every one-line edit of a window (and the text of its editable lists) turn line breaks
// into blanks as they arrive. Edits inside spin and date boxes keep their own rules.
void keep_fields_on_one_line(QWidget* window);
