#pragma once

#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

#include "seam/AnswerSeam.h"

namespace Ui {
class TMy;
}

// Results of every box.
enum BoxResult : int {
    mrOk = 1,
    mrCancel = 2, // also when the box is closed by its close box or Escape
    mrYes = 6,
    mrNo = 7,
    mrSave = 9,
};

// The one modal box window of the library: a message with up to three buttons and an icon,
// or a one-line or multi-line input with "Save" and "Cancel".
class TMy : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString TitleCaption READ TitleCaption WRITE setTitleCaption)
    Q_PROPERTY(QString MyStylebook READ MyStylebook WRITE setMyStylebook)
    Q_PROPERTY(QColor TextColor READ TextColor WRITE setTextColor)
public:
    enum class Mode { Message, Line, Memo };
    // The caption of the line and memo input boxes: a blank, which shows as an empty title bar.
    static inline const QString input_box_caption = QStringLiteral(" ");

    explicit TMy(Mode mode, QWidget* owner = nullptr);
    ~TMy() override;

    QString TitleCaption() const { return FTitleCaption; }
    void setTitleCaption(const QString& caption) { FTitleCaption = caption; }
    QString MyStylebook() const { return styleSheet(); }
    void setMyStylebook(const QString& styleBook) { setStyleSheet(styleBook); }
    QColor TextColor() const;
    void setTextColor(const QColor& color);

    // Fills the window for a message type, runs it modally and returns the result.
    int Mess(const QString& title, const QString& body, int messageType);
    // Fills the window as an input box (Save and Cancel) and runs it modally.
    int run_input(const QString& title);

    QString edit_text() const;
    QStringList memo_lines() const;
    // What the box functions set before the box runs.
    void set_edit_text(const QString& text);
    void hide_edit();
    void set_memo_text(const QString& text);
    void set_memo_read_only(bool read_only);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    Ui::TMy* ui;

    void FormCreate();
    void FormActivate();
    void hide_buttons_and_pictures();
    void set_button(int index, const QString& caption, int result);
    int run_modal();

    QString FTitleCaption;
    int FMessageType = 0;
    Mode m_mode;
};

int show_message_box(const QString& title, const QString& body, int messageType,
                     const QString& caption, const QString& styleBook = {});
int input_line_box(const QString& title, const QString& text, QString& value,
                   const QString& styleBook = {});
int input_memo_box(const QString& title, const QString& text, QStringList& lines,
                   const QString& styleBook = {});

// The toolkit's plain message dialog (the application's title as caption, an OK button), for the
// few texts the program shows without its own box.
void show_toolkit_message(const QString& text);

// Test seam: answers boxes before they open, the way a user would, and records what each box
// showed. While armed, a box with no queued answer is closed by its close box (result 2) and
// recorded as unanswered, so an unexpected box never hangs a test.
struct BoxAnswer {
    int result = mrCancel;        // the button pressed; 2 with close_box closes the window
    std::optional<QString> typed; // text to put in the edit or memo before answering
    bool close_box = false;
};

struct ShownBox {
    QString kind; // "message", "line", "memo" or "plain"
    QString caption;
    QString title;
    QString text; // the memo's or the edit's text as shown
    int messageType = -1;
    QStringList buttons;  // captions of the shown buttons, left to right
    QList<int> results;   // their results
    QString icon;         // "warning", "stop", "question" or empty
    QString focus;        // object name of the focused control once the box was active
    bool answered = true; // false when the seam had no answer queued
    int result = 0;
};

class BoxSeam : public AnswerSeam<BoxAnswer, ShownBox> {
public:
    using AnswerSeam::push;
    static void push(int result) { push(BoxAnswer{result, std::nullopt, false}); }
};
