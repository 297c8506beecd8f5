#pragma once

#include <QString>

class QWidget;

// Stand-in for looking up a top-level window by its caption: only the program's own windows
// that are on screen can be found (a cross-process lookup does not exist on Wayland).
QWidget* find_top_level_window(const QString& caption);
// Shows the window when there is one; a null window does nothing.
void show_window(QWidget* window);
// The window a modal box or dialog belongs to: the active window, else the first visible
// top-level window that is no dialog; null when there is none.
QWidget* application_main_window();
