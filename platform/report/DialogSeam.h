#pragma once

// The test seam of the engine's dialogs (print dialog, PDF export dialog, questions).
// Armed, every dialog still opens for real, is recorded by its title and is answered from a
// queue; a dialog with no queued answer is cancelled and counted as unanswered, so a test never
// blocks. The answer is given the way a user gives it: the print dialog's printer is chosen in
// its printer list and a question's button is pressed, so the code after a dialog reads the
// dialog's own result, the same for a test as for a user.

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;

namespace report {

struct DialogAnswer {
    bool accept = true;
    QString file_name; // export dialog: the file to write (empty: keep the proposed one)
    // Print dialog: the queue to choose in its printer list (empty: keep the dialog's choice).
    // A queue the list lacks cannot be chosen: the dialog is cancelled and counted unanswered.
    QString printer;
    // A question: the caption of the button to press (empty: its accepting button, Yes or OK,
    // or its cancelling one, Cancel or No, as `accept` says).
    QString button = {};
};

class DialogSeam {
public:
    static void arm();
    static void disarm(); // also forgets answers and records
    static bool armed();
    static void push_answer(const DialogAnswer& answer);
    static QStringList shown(); // titles of the dialogs opened while armed
    static int unanswered();

    // Runs a dialog modally and returns its result. Armed, `apply` gets the answer to fill in
    // the dialog's own fields, then the seam gives the rest of the answer and closes the dialog
    // with it.
    static int exec(QDialog& dialog, const std::function<void(const DialogAnswer&)>& apply = {});
    // The answer given to the last dialog run by exec() (armed only).
    static DialogAnswer last_answer();
};

} // namespace report
