// How a memo becomes one value of the settings and payee files and back.
#include "LedgerwickOps.h"
#include "TestSupport.h"

#include <QApplication>
#include <QtTest>

class TestSettingsHelpers : public QObject {
    Q_OBJECT
private slots:
    void name_problem_texts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("account, bracket")
            << "Main [old]"
            << "account"
            << "An account name cannot hold \"[\", \"]\" or a line break. Please choose "
               "another account name.";
        QTest::newRow("payee, line break")
            << "Smith\nJones"
            << "payee"
            << "A payee name cannot hold \"[\", \"]\" or a line break. Please choose "
               "another payee name.";
        QTest::newRow("global section") << "LEDGERWICK"
                                        << "payee"
                                        << "\"Ledgerwick\" is the name the program keeps its own "
                                           "settings under. Please choose another payee name.";
        QTest::newRow("account All") << "All"
                                     << "account"
                                     << "\"All\" stands for every account in the register "
                                        "window. Please choose another account name.";
        QTest::newRow("payee All") << "All"
                                   << "payee" << QString();
        QTest::newRow("account all, lower case") << "all"
                                                 << "account" << QString();
        QTest::newRow("fine") << "Smith"
                              << "payee" << QString();
    }
    void name_problem_texts() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QCOMPARE(section_name_problem(name, kind), text);
    }

    void to_semicolons_data() {
        QTest::addColumn<QString>("memo"); // the memo's plain text
        QTest::addColumn<QString>("stored");

        QTest::newRow("two lines") << "First\nSecond"
                                   << "First;Second;";
        QTest::newRow("empty middle line") << "First\n\nThird"
                                           << "First;;Third;";
        QTest::newRow("empty memo") << ""
                                    << "";
        QTest::newRow("one empty line") << "\n"
                                        << ";;";
        QTest::newRow("CR LF and CR") << "a\r\nb\rc"
                                      << "a;b;c;";
        QTest::newRow("semicolon kept as typed") << "a;b"
                                                 << "a;b;";
        QTest::newRow("blanks kept") << "  a \n b  "
                                     << "  a ; b  ;";
    }

    void to_semicolons() {
        QFETCH(QString, memo);
        QFETCH(QString, stored);
        QCOMPARE(lines_to_semicolons(memo_lines(memo)), stored);
    }

    void to_lines_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("lines");

        QTest::newRow("two lines") << "First;Second;"
                                   << "First\r\nSecond";
        QTest::newRow("empty middle line kept") << "First;;Third;"
                                                << "First\r\n\r\nThird";
        QTest::newRow("no semicolon") << "  just text \t"
                                      << "just text";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only semicolons") << ";;;"
                                         << "";
        QTest::newRow("blanks at the ends go, inner ones stay") << "  First ;  Second  ;"
                                                                << "First \r\n  Second";
        QTest::newRow("leading empty lines go") << ";;First;"
                                                << "First";
        QTest::newRow("no trailing semicolon") << "a;b"
                                               << "a\r\nb";
        QTest::newRow("control characters at the ends go") << QString("\x01\x1F"
                                                                      "a;b\x7F")
                                                           << QString("a\r\nb\x7F");
        QTest::newRow("non-breaking space is not trimmed") << QString::fromUtf8("\xC2\xA0"
                                                                                "a;")
                                                           << QString::fromUtf8("\xC2\xA0"
                                                                                "a");
    }

    void to_lines() {
        QFETCH(QString, stored);
        QFETCH(QString, lines);
        QCOMPARE(semicolons_to_lines(stored), lines);
    }

    // A memo that starts and ends with text survives the trip unchanged.
    void round_trip() {
        const QString memo("Invoice 7\n\nMarch  2026");
        const QString back = semicolons_to_lines(lines_to_semicolons(memo_lines(memo)));
        QCOMPARE(memo_lines(back), memo_lines(memo));
    }
};

LEDGERWICK_TEST_MAIN(TestSettingsHelpers)
#include "test_settings_helpers.moc"
