/*
 * Checks the message and input boxes: their buttons, results, icon, caption and focus, and what
 * becomes of the text typed into them. Most tests queue an answer in BoxSeam, call the box
 * function, then compare its result and the ShownBox recorded last. The last two tests disarm the
 * seam and work the real dialog instead, through a timer set before the call, because the call
 * returns only when the box closes.
 */
#include "MymessageFMX.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Lets BoxAnswer be a column type in line_box_data. It has to stand at global scope, ahead of that
// use.
Q_DECLARE_METATYPE(BoxAnswer)

class TestMymessageFMX : public QObject {
    Q_OBJECT
private slots:
    // Empties the seam before each row, so neither a leftover answer nor an earlier box reaches
    // the next one.
    void init() {
        BoxSeam::clear();
        BoxSeam::arm();
    }
    void cleanup() { BoxSeam::disarm(); }

    // Buttons and results pair up by position: in type 2 the third button, Cancel, gives 2. The
    // focus name depends on the number of buttons: one gives Button3, two give Button2, three give
    // Button1.
    void message_types_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QList<int>>("results");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("focus");
        QTest::newRow("0 OK") << 0 << QStringList{"OK"} << QList<int>{1} << "warning"
                              << "Button3";
        QTest::newRow("1 Yes No") << 1 << QStringList{"Yes", "No"} << QList<int>{6, 7} << "question"
                                  << "Button2";
        QTest::newRow("2 Yes No Cancel")
            << 2 << QStringList{"Yes", "No", "Cancel"} << QList<int>{6, 7, 2} << "question"
            << "Button1";
        QTest::newRow("3 Yes No stop")
            << 3 << QStringList{"Yes", "No"} << QList<int>{6, 7} << "stop"
            << "Button2";
        QTest::newRow("4 OK Cancel stop")
            << 4 << QStringList{"OK", "Cancel"} << QList<int>{1, 2} << "stop"
            << "Button2";
        QTest::newRow("5 OK Cancel question")
            << 5 << QStringList{"OK", "Cancel"} << QList<int>{1, 2} << "question"
            << "Button2";
        QTest::newRow("6 Save Cancel")
            << 6 << QStringList{"Save", "Cancel"} << QList<int>{9, 2} << "question"
            << "Button2";
        // Types outside 0 to 6 still open a box, but with no button, icon or focus; closing it is
        // the one answer tested.
        QTest::newRow("7 nothing") << 7 << QStringList{} << QList<int>{} << ""
                                   << "";
        QTest::newRow("-1 nothing") << -1 << QStringList{} << QList<int>{} << ""
                                    << "";
    }
    void message_types() {
        QFETCH(int, type);
        QFETCH(QStringList, buttons);
        QFETCH(QList<int>, results);
        QFETCH(QString, icon);
        QFETCH(QString, focus);
        // Every button answers with its own result; the close box always answers 2.
        for (int i = 0; i < results.size(); ++i) {
            BoxSeam::push(results[i]);
            QCOMPARE(show_message_box("Title", "Body", type, "Caption"), results[i]);
        }
        // The result of 0 in this answer is not what comes back: the close box turns it into
        // mrCancel, even for type 0, which has no Cancel button.
        BoxSeam::push(BoxAnswer{0, std::nullopt, true});
        QCOMPARE(show_message_box("Title", "Body", type, "Caption"), int(mrCancel));

        const ShownBox& box = BoxSeam::shown().last();
        QCOMPARE(box.buttons, buttons);
        QCOMPARE(box.results, results);
        QCOMPARE(box.icon, icon);
        QCOMPARE(box.focus, focus);
        QCOMPARE(box.caption, QString("Caption"));
        QCOMPARE(box.title, QString("Title"));
        QCOMPARE(box.text, QString("Body"));
    }

    void empty_caption_gives_application_title() {
        BoxSeam::push(mrOk);
        show_message_box("T", "B", 0, "");
        QCOMPARE(BoxSeam::shown().last().caption, QApplication::applicationName());
    }

    // The title itself selects the behaviour: with "Memo", a type 0 box puts the focus in Memo1
    // instead of on Button3.
    void memo_title_moves_focus_into_memo() {
        BoxSeam::push(mrOk);
        show_message_box("Memo", "B", 0, "C");
        QCOMPARE(BoxSeam::shown().last().focus, QString("Memo1"));
    }

    // A box nobody expected returns as cancelled instead of waiting for a user, and its answered
    // flag lets a test notice it.
    void unanswered_box_is_closed_and_flagged() {
        QCOMPARE(show_message_box("Unexpected", "", 1, "C"), int(mrCancel));
        QVERIFY(!BoxSeam::shown().last().answered);
    }

    void line_box_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<BoxAnswer>("answer");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("focus");
        QTest::newRow("save") << "Name" << BoxAnswer{mrSave, "New", false} << "New"
                              << "Edit1";
        // Empty text is a value like any other once saved: v becomes empty and does not stay
        // "before".
        QTest::newRow("save empty") << "Name" << BoxAnswer{mrSave, "", false} << ""
                                    << "Edit1";
        // Text was typed here too, so the row proves that cancelling drops it.
        QTest::newRow("cancel") << "Name" << BoxAnswer{mrCancel, "New", false} << "before"
                                << "Edit1";
        QTest::newRow("close box") << "Name" << BoxAnswer{0, "New", true} << "before"
                                   << "Edit1";
        // The title "Memo" moves the focus here as well, from the edit to Button3.
        QTest::newRow("Memo title keeps Cancel focused")
            << "Memo" << BoxAnswer{mrCancel, std::nullopt, false} << "before"
            << "Button3";
    }
    void line_box() {
        QFETCH(QString, title);
        QFETCH(BoxAnswer, answer);
        QFETCH(QString, value);
        QFETCH(QString, focus);
        // Gives the application a name of its own for this call, so a caption taken from it would
        // differ from the expected blank.
        QApplication::setApplicationName("Some Title");
        BoxSeam::push(answer);
        QString v = "before";
        const int result = input_line_box(title, "Old", v);
        // Put back before the first comparison, because a failing QCOMPARE leaves the function at
        // once.
        QApplication::setApplicationName("Ledgerwick");
        QCOMPARE(result, answer.close_box ? int(mrCancel) : answer.result);
        QCOMPARE(v, value);
        const ShownBox& box = BoxSeam::shown().last();
        // Input boxes show no caption: a blank, since an empty one shows the application's name.
        QCOMPARE(box.caption, QString(" "));
        QCOMPARE(box.text, QString("Old"));
        QCOMPARE(box.buttons, (QStringList{"Save", "Cancel"}));
        QCOMPARE(box.icon, QString("question"));
        QCOMPARE(box.focus, focus);
    }

    // Saved text is split at line breaks and appended, so lines the caller already holds stay in
    // front: "kept" plus "one\ntwo" makes three. The next save makes four, and the cancelled one
    // leaves it at four.
    void memo_box_appends_lines_on_save() {
        QStringList lines{"kept"};
        BoxSeam::push(BoxAnswer{mrSave, QString("one\ntwo"), false});
        QCOMPARE(input_memo_box("Memo", "x", lines), int(mrSave));
        QCOMPARE(lines, (QStringList{"kept", "one", "two"}));
        QCOMPARE(BoxSeam::shown().last().focus, QString("Memo1"));

        BoxSeam::push(BoxAnswer{mrSave, QString("single line"), false});
        input_memo_box("Other", "x", lines);
        QCOMPARE(lines.last(), QString("single line"));
        QCOMPARE(lines.size(), 4);
        // With another title the box puts the focus nowhere itself.
        QVERIFY(BoxSeam::shown().last().focus != "Memo1");

        BoxSeam::push(BoxAnswer{mrCancel, QString("ignored"), false});
        input_memo_box("Memo", "x", lines);
        QCOMPARE(lines.size(), 4);
    }

    // Without the seam, the real keyboard: Enter presses the focused button, Escape gives 2.
    void keyboard_answers() {
        BoxSeam::disarm();
        // Schedules the key before the box opens. The timer then fires inside the box's own event
        // loop, while the show_message_box call is still waiting.
        auto press_later = [](Qt::Key key, bool tab_first) {
            QTimer::singleShot(50, [key, tab_first] {
                QWidget* box = QApplication::activeModalWidget();
                QVERIFY(box);
                if (tab_first)
                    QTest::keyClick(box->focusWidget(), Qt::Key_Tab);
                // The focus widget is asked for again here, since Tab may just have moved it.
                QTest::keyClick(box->focusWidget(), key);
            });
        };
        press_later(Qt::Key_Return, false);
        QCOMPARE(show_message_box("T", "B", 1, "C"), int(mrYes));
        // Tab moves the focus from Yes to No, so the same Enter key now gives mrNo.
        press_later(Qt::Key_Return, true);
        QCOMPARE(show_message_box("T", "B", 1, "C"), int(mrNo));
        // Type 0 offers only OK, yet Escape still counts as cancelling.
        press_later(Qt::Key_Escape, false);
        QCOMPARE(show_message_box("T", "B", 0, "C"), int(mrCancel));
    }

    // No button is a default button: Enter in the line box's edit neither cancels nor throws
    // the typed text away; the box stays open until a button is pressed.
    void enter_in_the_line_edit_presses_no_button() {
        BoxSeam::disarm();
        // Filled by the timer's lambda through references and checked after input_line_box
        // returns; as locals of this function they outlive the call.
        bool stayed_open = false;
        QStringList defaults;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            auto* edit = box->findChild<QLineEdit*>("Edit1");
            QCOMPARE(box->focusWidget(), edit);
            // Typed after the text already in the edit, which makes "Old typed", the value
            // expected at the end.
            QTest::keyClicks(edit, " typed");
            QTest::keyClick(edit, Qt::Key_Return);
            stayed_open = box->isVisible();
            // Both properties matter: in a QDialog push buttons are autoDefault unless told
            // otherwise, and Enter in an edit would then press one of them.
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (b->isDefault() || b->autoDefault())
                    defaults << b->objectName();
            // Saves only if Enter left the box open; this click is what ends the waiting call and
            // hands the typed text back.
            if (box->isVisible())
                box->findChild<QPushButton*>("Button2")->click(); // Save
        });
        QString value = "Old";
        QCOMPARE(input_line_box("Name", "Old", value), int(mrSave));
        QVERIFY(stayed_open);
        QCOMPARE(defaults, QStringList());
        QCOMPARE(value, QString("Old typed"));
    }
};

// As the test class is declared in this source file, its moc output has to be included here, after
// the class.
LEDGERWICK_TEST_MAIN(TestMymessageFMX)
#include "test_MymessageFMX.moc"
