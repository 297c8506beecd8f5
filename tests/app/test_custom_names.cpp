// Custom item field names becoming report-variable names, without any window.
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MymessageFMX.h"
#include "TestSupport.h"

#include <QtTest>

// Checks how text typed as a custom field name becomes a name a report can use, and how names that
// differ just in letter case are reported. The tests write straight into the names held in batch
// row 1, call the naming functions, and then read the messages BoxSeam recorded. Program state and
// that record are shared by all the tests, so both are reset before a test starts, and BoxSeam is
// disarmed after it.
class TestCustomNames : public QObject {
    Q_OBJECT

    static void hold_names(const QStringList& names) {
        // Field numbers start at 1 and list positions at 0. QStringList::value gives an empty
        // string past the end, so a short list blanks the remaining fields and no name from an
        // earlier call stays behind.
        for (int n = 1; n <= 8; ++n)
            state().batch_rows[1].Customfieldname(n) = names.value(n - 1);
    }

private slots:
    void init() {
        reset_state();
        BoxSeam::clear();
        BoxSeam::arm();
    }
    void cleanup() { BoxSeam::disarm(); }

    void sanitize_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("punctuation and blank") << 1 << "Invoice No."
                                               << "Invoice_No";
        QTest::newRow("blank") << 1 << "Due date"
                               << "Due_date";
        QTest::newRow("one trailing mark dropped") << 1 << "Ref#"
                                                   << "Ref";
        QTest::newRow("trailing underscore") << 1 << "Total_"
                                             << "Total";
        QTest::newRow("accented letter") << 1 << "Café"
                                         << "Caf";
        QTest::newRow("leading digit") << 1 << "1st"
                                       << "1st";
        // Both marks turn into underscores and one trailing underscore is dropped, so "--" goes to
        // "__" and then "_". A lone "-" has nothing left after that step and takes the default
        // built from n, here Custom5.
        QTest::newRow("two marks") << 1 << "--"
                                   << "_";
        QTest::newRow("single mark") << 5 << "-"
                                     << "Custom5";
        QTest::newRow("empty") << 8 << ""
                               << "Custom8";
        QTest::newRow("other script") << 2 << "Счёт"
                                      << "___";
    }
    void sanitize() {
        QFETCH(int, n);
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(sanitize_field_name(n, text), name);
        QVERIFY(BoxSeam::shown().isEmpty());
    }

    void duplicate_test_data() {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("none held") << QStringList{} << "Code" << false;
        // An identical spelling does not count as a duplicate. This lets a field be checked while
        // its own name is among the held ones; a match that differs in case is what counts.
        QTest::newRow("exact repeat") << QStringList{"Code"} << "Code" << false;
        QTest::newRow("other case") << QStringList{"Memo2"} << "memo2" << true;
        QTest::newRow("first match decides")
            << QStringList{"Ref", "REF"} << "REF" << true; // matches "Ref" first
        QTest::newRow("empty name, empty held") << QStringList{"", "x"} << "" << false;
    }
    void duplicate_test() {
        QFETCH(QStringList, held);
        QFETCH(QString, name);
        QFETCH(bool, duplicate);
        hold_names(held);
        QCOMPARE(is_duplicate_field_name(name), duplicate);
    }

    // Field names Memo2 and memo2: the second is reported and falls back to its default name.
    void duplicate_is_reported_once_per_run() {
        hold_names({"Memo2", "Custom2"});
        QCOMPARE(sanitize_field_name(1, "Memo2"), QString("Memo2"));
        QCOMPARE(sanitize_field_name(2, "memo2"), QString("Custom2"));
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Duplicate variable name"));
        QCOMPARE(BoxSeam::shown()[0].text, QString("memo2"));
        QCOMPARE(BoxSeam::shown()[0].caption, QApplication::applicationName());

        // Inside one run (a batch of many lines) it is not repeated...
        {
            CustomNameRun run;
            // All five passes meet the same clash, yet the count goes from 1 to 2 because the run
            // object outlives the loop. The refresh replaces the held names, so Memo2 has to be
            // put back before memo2 can clash with it.
            for (int line = 0; line < 5; ++line) {
                refresh_custom_field_names(); // no dialog: all names become defaults
                hold_names({"Memo2"});
                sanitize_field_name(2, "memo2");
            }
        }
        QCOMPARE(BoxSeam::shown().size(), 2);
        // ...but every new run reports it again.
        hold_names({"Memo2"});
        refresh_custom_field_names();
        hold_names({"Memo2"});
        sanitize_field_name(2, "memo2");
        QCOMPARE(BoxSeam::shown().size(), 3);
    }
};

LEDGERWICK_TEST_MAIN(TestCustomNames)
#include "test_custom_names.moc"
