/*
 * Checks the shared state record and some helpers around it: clearing the batch rows, spacing a
 * path, the message box caption and the status line. The tests reach one shared object through
 * state(), so init resets it before each test function and data row, and a test may write to it
 * freely. The message box test queues its answer before the call and afterwards reads the box that
 * was recorded.
 */
#include "LedgerwickTypes.h"
#include "MymessageFMX.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

class TestLedgerwickTypes : public QObject {
    Q_OBJECT
private slots:
    void init() { reset_state(); }

    void start_values() {
        const LedgerwickState& s = state();
        QVERIFY(!s.activated_once);
        QVERIFY(!s.loading);
        QVERIFY(!s.account_changed && !s.payee_changed && !s.settings_changed);
        QVERIFY(!s.inserting_record && !s.custom_items_changed);
        QVERIFY(s.data_folder.isEmpty() && s.current_account.isEmpty());
        QCOMPARE(s.batch_rows[1].check_number, 0);
    }

    void clear_keeps_custom_names() {
        for (int n = 1; n <= 4; ++n) {
            // Taken by reference, so these writes land in the shared state that clear_batch_rows
            // works on.
            batch_row& row = state().batch_rows[n];
            row.payname = "Payee";
            row.payamount = "12.50";
            row.paydate = "01-02-2026";
            row.paymemo = "memo";
            row.payaddress = "1 Main St";
            row.check_number = 1000 + n;
            for (int c = 1; c <= 8; ++c) {
                row.Custom(c) = "value";
                row.Customfieldname(c) = QString("Field%1").arg(c);
            }
        }
        clear_batch_rows();
        for (int n = 1; n <= 4; ++n) {
            batch_row& row = state().batch_rows[n];
            QVERIFY(row.payname.isEmpty() && row.payamount.isEmpty() && row.paydate.isEmpty());
            QVERIFY(row.paymemo.isEmpty() && row.payaddress.isEmpty());
            QCOMPARE(row.check_number, 0);
            for (int c = 1; c <= 8; ++c) {
                // Clearing empties the custom values but keeps their names: field 3 goes from
                // "value" to empty while its name stays "Field3".
                QVERIFY(row.Custom(c).isEmpty());
                QCOMPARE(row.Customfieldname(c), QString("Field%1").arg(c));
            }
        }
    }

    // Rows and custom fields count from one, and an index outside the range throws: 0 and 5 for
    // the four rows, 9 for the eight fields.
    void rows_are_numbered_one_to_four() {
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, state().batch_rows[0]);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, state().batch_rows[5]);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, state().batch_rows[1].Custom(9));
    }

    void spaced_path_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("spaced");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no separator") << "Ledgerwick"
                                      << "Ledgerwick";
        QTest::newRow("folder") << "/home/ann/Documents/Brambleton/Ledgerwick/"
                                << "/ home/ ann/ Documents/ Brambleton/ Ledgerwick/ ";
        QTest::newRow("no trailing separator") << "a/b"
                                               << "a/ b";
        QTest::newRow("backslash is a name character") << "a\\b"
                                                       << "a\\b";
    }
    void spaced_path() {
        QFETCH(QString, path);
        QFETCH(QString, spaced);
        // The leading :: selects the free function; this slot has the same name and would
        // otherwise hide it.
        QCOMPARE(::spaced_path(path), spaced);
    }

    void app_message_caption_is_the_product_name() {
        BoxSeam::clear();
        BoxSeam::arm();
        // The application name is changed for the call only, to show that the caption does not
        // follow it.
        QApplication::setApplicationName("Another Title");
        BoxSeam::push(mrYes);
        QCOMPARE(show_app_message("Delete This Account?", "Main", 1), int(mrYes));
        QApplication::setApplicationName("Ledgerwick");
        BoxSeam::disarm();
        const ShownBox& box = BoxSeam::shown().last();
        QCOMPARE(box.caption, QString("Ledgerwick"));
        QCOMPARE(box.title, QString("Delete This Account?"));
        QCOMPARE(box.text, QString("Main"));
        QCOMPARE(box.buttons, (QStringList{"Yes", "No"}));
    }

    void status_line() {
        // Before the main window exists there is no status line; setting it changes nothing.
        QVERIFY(!state().status_line);
        set_status("Cannot Connect to Database /x");
        clear_status();
        QVERIFY(!state().status_line);

        QLabel label("---");
        state().status_line = &label;
        set_status("Cannot Connect to Database /x");
        QCOMPARE(label.text(), QString("Cannot Connect to Database /x"));
        clear_status();
        QCOMPARE(label.text(), QString());
        // The label is a local object, so the shared pointer has to be cleared before the label
        // goes out of scope.
        state().status_line = nullptr;
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output is included below, after the
// class definition.
LEDGERWICK_TEST_MAIN(TestLedgerwickTypes)
#include "test_LedgerwickTypes.moc"
