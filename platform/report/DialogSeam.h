#pragma once

// The test seam of the engine's dialogs (print dialog, PDF export dialog, overwrite question).
// Armed, every dialog still opens for real, is recorded by its title and is answered from a
// queue; a dialog with no queued answer is cancelled and counted as unanswered, so a test never
// blocks.

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;

namespace report {

struct DialogAnswer {
    bool accept = true;
    QString file_name;   // export dialog: the file to write (empty: keep the proposed one)
    QString printer;     // print dialog: the queue to print on (empty: keep the dialog's choice)
    QString button = {}; // a question: the caption of the button to press (empty: accept/cancel)
};

class DialogSeam {
public:
    static void arm();
    static void disarm(); // also forgets answers and records
    static bool armed();
    static void push_answer(const DialogAnswer& answer);
    static QStringList shown(); // titles of the dialogs opened while armed
    static int unanswered();

    // Runs a dialog modally; armed, `apply` gets the answer before the dialog is closed with it.
    static int exec(QDialog& dialog, const std::function<void(const DialogAnswer&)>& apply = {});
    // The answer given to the last dialog run by exec() (armed only).
    static DialogAnswer last_answer();
};

} // namespace report
