#include "report/DialogSeam.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QQueue>
#include <QTimer>
#include <array>

namespace report {
namespace {

struct SeamState {
    bool armed = false;
    QQueue<DialogAnswer> answers;
    QStringList shown;
    int unanswered = 0;
    DialogAnswer last;
};

SeamState& seam() {
    static SeamState s;
    return s;
}

// Picks `name` in the print dialog's printer list, where a user picks it; accepting the dialog
// then sets it on the dialog's printer. False when the list does not hold it.
bool choose_printer(QPrintDialog& dialog, const QString& name) {
    // Qt's own print dialog calls its printer list "printers".
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    const int index = list ? list->findText(name, Qt::MatchExactly) : -1;
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}

// The button a user presses for `answer`: the one of that caption, else the question's
// accepting or cancelling one.
QAbstractButton* button_for(const QMessageBox& box, const DialogAnswer& answer) {
    const QList<QAbstractButton*> buttons = box.buttons();
    if (!answer.button.isEmpty())
        for (QAbstractButton* b : buttons)
            if (b->text().remove(QLatin1Char('&')) == answer.button)
                return b;
    using Roles = std::array<QMessageBox::ButtonRole, 2>;
    const Roles roles = answer.accept ? Roles{QMessageBox::AcceptRole, QMessageBox::YesRole}
                                      : Roles{QMessageBox::RejectRole, QMessageBox::NoRole};
    for (QMessageBox::ButtonRole role : roles)
        for (QAbstractButton* b : buttons)
            if (box.buttonRole(b) == role)
                return b;
    return nullptr;
}

// Closes the dialog with the answer, through a button where the dialog has one for it, so the
// dialog's result is what the same choice of a user makes it.
void close_with(QDialog& dialog, const DialogAnswer& answer) {
    if (auto* box = qobject_cast<QMessageBox*>(&dialog))
        if (QAbstractButton* button = button_for(*box, answer)) {
            button->click();
            return;
        }
    if (answer.accept)
        dialog.accept();
    else
        dialog.reject();
}

void answer_dialog(QDialog& dialog, DialogAnswer answer,
                   const std::function<void(const DialogAnswer&)>& apply) {
    if (apply)
        apply(answer);
    // The caller's own filling may have closed it already (pressed a button itself).
    if (!dialog.isVisible())
        return;
    auto* print_dialog = qobject_cast<QPrintDialog*>(&dialog);
    if (answer.accept && print_dialog && !answer.printer.isEmpty() &&
        !choose_printer(*print_dialog, answer.printer)) {
        // A printer the dialog does not offer cannot be chosen; printing elsewhere would pass
        // for a printed check, so the dialog is cancelled and the test sees an unanswered one.
        qWarning("report: the print dialog offers no printer named %s", qPrintable(answer.printer));
        ++seam().unanswered;
        answer.accept = false;
    }
    close_with(dialog, answer);
}

} // namespace

void DialogSeam::arm() {
    seam() = SeamState{};
    seam().armed = true;
}

void DialogSeam::disarm() {
    seam() = SeamState{};
}

bool DialogSeam::armed() {
    return seam().armed;
}

void DialogSeam::push_answer(const DialogAnswer& answer) {
    seam().answers.enqueue(answer);
}

QStringList DialogSeam::shown() {
    return seam().shown;
}

int DialogSeam::unanswered() {
    return seam().unanswered;
}

DialogAnswer DialogSeam::last_answer() {
    return seam().last;
}

int DialogSeam::exec(QDialog& dialog, const std::function<void(const DialogAnswer&)>& apply) {
    SeamState& s = seam();
    if (!s.armed)
        return dialog.exec();
    s.shown.append(dialog.windowTitle());
    DialogAnswer answer;
    if (s.answers.isEmpty()) {
        answer.accept = false;
        ++s.unanswered;
    } else {
        answer = s.answers.dequeue();
    }
    s.last = answer;
    QTimer::singleShot(0, &dialog,
                       [&dialog, answer, apply] { answer_dialog(dialog, answer, apply); });
    return dialog.exec();
}

} // namespace report
