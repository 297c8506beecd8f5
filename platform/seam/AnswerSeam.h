#pragma once

#include <QList>
#include <QQueue>
#include <optional>

// A test seam for the program's modal dialogs: while armed, each dialog is answered from a
// queue of next answers instead of waiting for a user, and what it showed is recorded. One
// seam per kind of dialog: `class BoxSeam : public AnswerSeam<BoxAnswer, ShownBox> {};`.
template <typename Answer, typename Record> class AnswerSeam {
public:
    static void arm() { data().armed = true; }
    // Also forgets the answers still queued.
    static void disarm() {
        data().armed = false;
        data().answers.clear();
    }
    static bool armed() { return data().armed; }
    static void push(const Answer& answer) { data().answers.enqueue(answer); }
    static QList<Record>& shown() { return data().shown; }
    static void clear() {
        data().answers.clear();
        data().shown.clear();
    }

    // For the dialogs themselves: the next queued answer, if any, and the record of one shown.
    static std::optional<Answer> take_answer() {
        if (data().answers.isEmpty())
            return std::nullopt;
        return data().answers.dequeue();
    }
    static void record(const Record& shown) { data().shown << shown; }

private:
    struct Data {
        bool armed = false;
        QQueue<Answer> answers;
        QList<Record> shown;
    };
    static Data& data() {
        static Data d;
        return d;
    }
};
