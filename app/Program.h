#pragma once

#include <QStringList>

// The program's main block, split so that whole-program tests can run it in-process.

// Creates the data module and every window, each once and in the program's order, running
// each creation handler to its end before the next instance is created.
void create_forms();
// Destroys them in reverse order and clears the instance references.
void destroy_forms();
// Instance names in creation order (empty before create_forms).
QStringList created_forms();
// The whole program: application object, windows, event loop until the main window closes.
int run_program(int argc, char** argv);
