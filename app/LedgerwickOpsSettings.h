#pragma once

// Settings file helpers
//
// Multi-line values (the account's name and bank info, the payee's memo) are stored on one line
// of the settings and payee files, each line of the memo followed by ";". Nothing is escaped:
// a ";" typed inside a line comes back as a line break.

#include <QString>
#include <QStringList>

// The lines of a memo's plain text: none for an empty text, else the text split at every line
// break (LF, CR LF or CR).
QStringList memo_lines(const QString& text);

// Every line, in order, each followed by ";": First, Second gives "First;Second;"; an empty
// line gives an empty piece; no lines give an empty text.
QString lines_to_semicolons(const QStringList& lines);

// The text split at every ";" (empty pieces included), each piece followed by CR LF, and then
// every character from code 0 to 32 removed from the start and the end of the whole result.
QString semicolons_to_lines(const QString& text);
