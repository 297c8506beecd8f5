#pragma once

#include <QString>

// Short texts for the run time's file error codes (the program's own numbering, which is not
// the system's errno numbering).
//
// Text receives the text for Code, or the empty text for any code the table lacks.
void io_error_text(int Code, QString& Text);
QString io_error_text(int Code);

// The table's code for a system errno value; 0 (no text) for errno values the table has no
// code for. The one place where errno numbers enter the table: they collide with its codes
// (EACCES is 13, which the table knows as something else).
int io_error_code_from_errno(int errnum);
