#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a dialog's frame goes: centred on the frame of the window that opened it, then moved as
// little as needed to lie wholly inside `available` (the screen's free area), so a dialog opened
// from a window near a screen edge still shows its title bar and buttons. A dialog larger than
// the free area keeps its top left corner on it.
QPoint centred_frame_position(const QRect& opener_frame, const QSize& dialog_frame,
                              const QRect& available);

// Moves a top-level dialog over `opener`'s window as centred_frame_position says, on the
// opener's screen. A dialog not yet shown has no frame of its own: it is taken to get the frame
// its opener has (one window manager decorates both).
void place_over(QWidget* dialog, const QWidget* opener);

// Places the dialog over the window that opens it each time it is shown by the program (not
// when a minimised dialog comes back): its parent's window, else the active window, else the
// program's main window.
void keep_over_opener(QWidget* dialog);
