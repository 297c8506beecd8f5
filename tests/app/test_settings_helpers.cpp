// How a memo becomes one value of the settings and payee files and back.
#include "LedgerwickOps.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks the helpers that move names, memos and settings between the program and its ini file.
// Memos are turned into one line, with a semicolon ending every memo line, and are turned back
// with CR LF between lines. The settings tests write to a file in a temporary folder and read it
// back, comparing the result with what was saved and sometimes looking at the raw text. Nothing is
// shared between the tests, so they can run in any order.
class TestSettingsHelpers : public QObject {
    Q_OBJECT
private slots:
    void name_problem_texts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        // Accounts and payees are stored as sections of a file, where brackets and line breaks
        // would upset the section header. The kind is worked into the message, which is why the
        // same rule is tried with both.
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
        // This name is refused in capitals too, so the comparison ignores letter case, and the
        // message shows the program's own spelling.
        QTest::newRow("global section") << "LEDGERWICK"
                                        << "payee"
                                        << "\"Ledgerwick\" is the name the program keeps its own "
                                           "settings under. Please choose another payee name.";
        // In contrast to the program's section name, "All" is refused just in this exact spelling
        // and just for accounts. The three rows from here on fix both limits: a payee may be
        // called "All" and an account "all".
        QTest::newRow("account All") << "All"
                                     << "account"
                                     << "\"All\" stands for every account in the register "
                                        "window. Please choose another account name.";
        QTest::newRow("payee All") << "All"
                                   << "payee" << QString();
        QTest::newRow("account all, lower case") << "all"
                                                 << "account" << QString();
        // An empty text means the name can be used.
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
        // An empty memo has no lines and so gets no semicolon at all. A single line break, in the
        // next row, separates two empty lines and gives two semicolons.
        QTest::newRow("empty memo") << ""
                                    << "";
        QTest::newRow("one empty line") << "\n"
                                        << ";;";
        // CR LF counts as one break, not two; otherwise an empty line would appear between a and
        // b.
        QTest::newRow("CR LF and CR") << "a\r\nb\rc"
                                      << "a;b;c;";
        // A typed semicolon is not escaped, so in the stored value it looks the same as the end of
        // a line.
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
        // These semicolons turn into line breaks alone, and the trimming at the ends removes them
        // all.
        QTest::newRow("only semicolons") << ";;;"
                                         << "";
        // Trimming works on the whole text and not line by line. The blanks before First and after
        // Second are at the ends and go; the one after First and the two before Second touch a
        // line break and stay.
        QTest::newRow("blanks at the ends go, inner ones stay") << "  First ;  Second  ;"
                                                                << "First \r\n  Second";
        QTest::newRow("leading empty lines go") << ";;First;"
                                                << "First";
        QTest::newRow("no trailing semicolon") << "a;b"
                                               << "a\r\nb";
        // Characters up to the blank are trimmed at the ends, which covers 0x01 and 0x1F but not
        // 0x7F. The literal is split because a hex escape takes in every hex digit that follows,
        // and the letter a would become part of it.
        QTest::newRow("control characters at the ends go") << QString("\x01\x1F"
                                                                      "a;b\x7F")
                                                           << QString("a\r\nb\x7F");
        // The non-breaking space lies above the plain blank, so it stays, although
        // QString::trimmed would remove it. The literal is split before the a for the same reason
        // as above.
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
        // The stored form in between is "Invoice 7;;March  2026;". The result has CR LF where the
        // memo had a bare line feed, so the two are compared as lists of lines and not as strings.
        const QString back = semicolons_to_lines(lines_to_semicolons(memo_lines(memo)));
        QCOMPARE(memo_lines(back), memo_lines(memo));
    }

    // An account's settings written and read back through the settings file alone, as the
    // main window's switch and save use them: every value comes back, memos line by line.
    void account_settings_round_trip() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("Ledgerwick.ini");
        AccountSettings saved;
        saved.name = "Ann Smith";
        saved.name_info = "12 Elm St\nSpringfield";
        // The empty middle line has to survive as two semicolons in a row, and the leading zeros
        // of the numbers below survive because they are held as text.
        saved.bank_info = "First Bank\n\nMain Branch";
        saved.bank_code = "12-34/5678";
        saved.routing_number = "021000021";
        saved.bank_account_number = "000123456789";
        saved.check_number = "1001";
        saved.csv_file = "checks.csv";
        saved.multi_template = "Blank3.fr3";
        saved.single_template = "Single.fr3";
        saved.batch_template = "Batch.fr3";
        saved.places = 6;
        saved.use_single_database = true;
        saved.use_asterisk = true;
        saved.batch_checks_on_page = 3;
        saved.blank_checks_on_page = 2;
        AccountSettings other;
        other.name = "Other";
        write_account_settings(file, "Main", saved, 4);
        // Main is read after a second account has gone into the same file, so the test also fails
        // if one account's write disturbs another's section.
        write_account_settings(file, "Second", other, -1);

        QCOMPARE(read_account_settings(file, "Main"), saved);
        QCOMPARE(read_account_settings(file, "Second"), other);
        // The raw text is checked as well, because a write and a read that changed the format
        // together would still agree with each other. Files already in use depend on these keys
        // and on the semicolon form.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains("NameInfo=12 Elm St;Springfield;"));
        QVERIFY(text.contains("Payee=4"));
    }

    // No account name is the "Default" section; an account the file lacks reads as a new one.
    void account_settings_of_no_name_and_missing_account() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("Ledgerwick.ini");
        AccountSettings saved;
        saved.check_number = "77";
        // The empty name is used for writing and "Default" for reading, so both must lead to the
        // same section.
        write_account_settings(file, QString(), saved, -1);
        QCOMPARE(read_account_settings(file, "Default").check_number, QString("77"));

        const AccountSettings missing = read_account_settings(file, "Nobody");
        // An account that is not in the file gives the same values as a newly built
        // AccountSettings. The two page counts are then spelled out, so a change to those defaults
        // is noticed here.
        QCOMPARE(missing, AccountSettings());
        QCOMPARE(missing.batch_checks_on_page, 1);
        QCOMPARE(missing.blank_checks_on_page, 3);
    }

    // The window's global values come back; the custom field names and the register folder,
    // set only by hand in the file, survive the window's save.
    void global_settings_round_trip() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("Ledgerwick.ini");
        {
            // The inner block closes the file at its end, which flushes the text to disk before
            // the settings functions open the same path.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Ledgerwick]\nGlobalCustomFieldname2=Invoice\nDatabasePath=/srv/checks\n");
        }
        GlobalSettings saved;
        saved.last_printer = "CheckPDF";
        saved.last_tab = 3;
        saved.last_account = "Main";
        saved.export_file = "out.csv";
        saved.print_dialog = true;
        saved.date_format = year_first_format;
        // The field names and folder in saved were not filled in, so if the save wrote them too,
        // the lines placed in the file above would be lost.
        write_global_settings(file, saved);

        const GlobalSettings back = read_global_settings(file);
        QCOMPARE(back.last_printer, saved.last_printer);
        QCOMPARE(back.last_tab, 3);
        QCOMPARE(back.last_account, saved.last_account);
        QCOMPARE(back.export_file, saved.export_file);
        QVERIFY(back.print_dialog);
        QCOMPARE(back.date_format, year_first_format);
        // Keys in the file count from 1 and the array from 0, so GlobalCustomFieldname2 arrives at
        // index 1.
        QCOMPARE(back.global_field_names[1], QString("Invoice"));
        QCOMPARE(back.database_path, QString("/srv/checks"));

        // A tab number past the last printing tab opens the first tab.
        saved.last_tab = 9;
        // The write takes 9 without complaint and the limit shows on reading, where it becomes 0;
        // the 3 used earlier came back unchanged.
        write_global_settings(file, saved);
        QCOMPARE(read_global_settings(file).last_tab, 0);
    }
};

LEDGERWICK_TEST_MAIN(TestSettingsHelpers)
#include "test_settings_helpers.moc"
