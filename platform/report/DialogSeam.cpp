#include "report/DialogSeam.h"

#include <QDialog>
#include <QQueue>
#include <QTimer>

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
    QTimer::singleShot(0, &dialog, [&dialog, answer, apply] {
        if (apply)
            apply(answer);
        if (answer.accept)
            dialog.accept();
        else
            dialog.reject();
    });
    return dialog.exec();
}

} // namespace report
