// CSV batches on the CheckPDF printer, through the whole program: one print job a page, the
// print dialog once a run, and what is recorded and numbered when a run stops part way.
#include "BatchFixture.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "PrintFixture.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_MainUnit.h"

#include "ini/IniFile.h"
#include "report/DialogSeam.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <QtTest>

using namespace batch_fixture;
using print_fixture::PrintedPage;

namespace {

// Presses "Run Template With CSV File" and returns the pages the queue printed.
QList<PrintedPage> run_batch(int expected) {
    return print_fixture::print_and_read(
        [] { QTest::mouseClick(WindowTestAccess::ui(MainForm)->RunBatchButton, Qt::LeftButton); },
        expected);
}

QString status_line() {
    return WindowTestAccess::ui(MainForm)->StatusLabel->text();
}

QString next_number_on_disk() {
    return IniFile(program_fixture::settings_path()).read_string("Main", "AccountCheckNumber");
}

QStringList recorded_numbers() {
    QStringList numbers;
    for (const QStringList& row : program_fixture::register_rows())
        numbers << row.value(3);
    return numbers;
}

} // namespace

class TestBatchPrint : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QLocale::setDefault(QLocale("en_US"));
        BoxSeam::clear();
        BoxSeam::arm();
        report::DialogSeam::disarm();
        report::DialogSeam::arm();
    }
    void cleanup() {
        program_fixture::stop_program();
        report::DialogSeam::disarm();
        BoxSeam::disarm();
        QLocale::setDefault(QLocale::c());
    }

    void each_page_prints_and_is_recorded() {
        start("Name,Amount,Date,Memo\nAcme,12.5,3/15/2025,Inv 1\nBolt,7,3/16/2025,Inv 2\n"
              "Cable,3,3/17/2025,Inv 3\n",
              2, {}, "UseBatchDatabase=1\n");
        const QList<PrintedPage> pages = run_batch(2);
        QCOMPARE(pages.size(), 2);
        QVERIFY2(pages[0].text.contains("A1 1000 | Acme | 12.50 | 03-15-2025"),
                 qPrintable(pages[0].text));
        QVERIFY(pages[0].text.contains("A2 1001 | Bolt | 7.00 | 03-16-2025"));
        QVERIFY(pages[1].text.contains("A1 1002 | Cable | 3.00 | 03-17-2025"));
        QVERIFY(BoxSeam::shown().isEmpty());
        QCOMPARE(recorded_numbers(),
                 (QStringList{"CheckNumber=1000", "CheckNumber=1001", "CheckNumber=1002"}));
        QCOMPARE(program_fixture::register_rows()[1],
                 (QStringList{"Name=Bolt", "Amount=7.00", "CheckDate=2025-03-16",
                              "CheckNumber=1001", "Memo=Inv 2", "Account=Main"}));
        QCOMPARE(next_number(), QString("1003"));
        QCOMPARE(status_line(), QString("Printed checks 1000-1002 on CheckPDF"));
        // On disk at once, not only when the account is left or the program closes.
        QCOMPARE(
            IniFile(program_fixture::settings_path()).read_string("Main", "AccountCheckNumber"),
            QString("1003"));
    }

    // The user types the next number, then presses the run button with the mouse (the edit
    // loses its focus to the button): the run starts at the typed number, and each page's
    // numbers are on disk after it.
    void typed_number_starts_the_run() {
        start("Acme,1\nBolt,2\n", 1, {}, "UseBatchDatabase=1\n");
        QLineEdit* number = WindowTestAccess::ui(MainForm)->AccountCheckNumEdit;
        QTest::mouseClick(number, Qt::LeftButton);
        QTRY_VERIFY(number->hasFocus());
        QTest::keyClick(number, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(number, "2000");
        const QList<PrintedPage> pages = run_batch(2);
        QVERIFY(!number->hasFocus());
        QCOMPARE(pages.size(), 2);
        QVERIFY2(pages[0].text.contains("A1 2000 | Acme"), qPrintable(pages[0].text));
        QVERIFY(pages[1].text.contains("A1 2001 | Bolt"));
        QCOMPARE(recorded_numbers(), (QStringList{"CheckNumber=2000", "CheckNumber=2001"}));
        QCOMPARE(next_number(), QString("2002"));
        QCOMPARE(next_number_on_disk(), QString("2002"));
    }

    void print_dialog_once_a_run() {
        start("Acme,1\nBolt,2\n", 1, "PrintDialog=1\n");
        report::DialogSeam::push_answer({true, {}, "CheckPDF"});
        QCOMPARE(run_batch(2).size(), 2);
        QCOMPARE(report::DialogSeam::shown(), QStringList{"Print"});
        QCOMPARE(next_number(), QString("1002"));
    }

    // A cancelled print dialog stops the run: nothing printed, recorded or numbered.
    void cancelled_print_dialog_stops_the_run() {
        start("Acme,1\nBolt,2\n", 1, "PrintDialog=1\n", "UseBatchDatabase=1\n");
        report::DialogSeam::push_answer({false, {}, {}});
        QCOMPARE(run_batch(0).size(), 0);
        QCOMPARE(report::DialogSeam::shown(), QStringList{"Print"});
        QVERIFY(BoxSeam::shown().isEmpty());
        QCOMPARE(status_line(), QString("Nothing printed: the print dialog was cancelled"));
        QVERIFY(program_fixture::register_rows().isEmpty());
        QCOMPARE(next_number(), QString("1000"));
        // The page's numbers went to disk before its dialog; they are given back there too.
        QCOMPARE(next_number_on_disk(), QString("1000"));
    }

    // Printing that fails after the print dialog says why and stops the run; the page is
    // neither recorded nor numbered. (The dialog offers only the machine's queues; the one
    // chosen there refuses jobs.)
    void failed_printing_stops_the_run() {
        start("Acme,1\nBolt,2\n", 1, "PrintDialog=1\n", "UseBatchDatabase=1\n");
        report::DialogSeam::push_answer({true, {}, "CheckPDF"});
        QList<PrintedPage> pages;
        {
            const print_fixture::QueueRejectingJobs refusing;
            pages = run_batch(0);
        }
        QCOMPARE(pages.size(), 0);
        QCOMPARE(box_titles(), QStringList{"Printing Failed"});
        QCOMPARE(BoxSeam::shown()[0].text, QString("The printer CheckPDF is not accepting jobs"));
        QCOMPARE(report::DialogSeam::shown(), QStringList{"Print"});
        QVERIFY(program_fixture::register_rows().isEmpty());
        QCOMPARE(next_number(), QString("1000"));
        QCOMPARE(next_number_on_disk(), QString("1000"));
    }

    // A queue that refuses jobs: said at the first page, nothing recorded or numbered.
    void queue_refusing_jobs_stops_the_run() {
        start("Acme,1\nBolt,2\n", 1, {}, "UseBatchDatabase=1\n");
        QList<PrintedPage> pages;
        {
            const print_fixture::QueueRejectingJobs refusing;
            pages = run_batch(0);
        }
        QCOMPARE(pages.size(), 0);
        QCOMPARE(box_titles(), QStringList{"Printing Failed"});
        QCOMPARE(BoxSeam::shown()[0].text, QString("The printer CheckPDF is not accepting jobs"));
        QVERIFY(program_fixture::register_rows().isEmpty());
        QCOMPARE(next_number(), QString("1000"));
    }

    // A register that refuses the first page's rows stops the run there: the page is on paper
    // and numbered, the user is told which checks the register lacks, and no page follows
    // unrecorded.
    void register_refusing_rows_stops_the_run() {
        start("Acme,1\nBolt,2\nCable,3\n", 1, {}, "UseBatchDatabase=1\n");
        print_fixture::make_register_refuse_rows();
        QCOMPARE(run_batch(1).size(), 1);
        QCOMPARE(box_titles(), (QStringList{"Cannot Save to Database", "Batch Stopped"}));
        QVERIFY2(BoxSeam::shown()[0].text.contains("check 1000"),
                 qPrintable(BoxSeam::shown()[0].text));
        QCOMPARE(BoxSeam::shown()[1].text,
                 QString("1 check was printed, number 1000. To print the rest, start from line 2 "
                         "of batch.csv. The next check number is 1001."));
        QVERIFY(program_fixture::register_rows().isEmpty());
        QCOMPARE(next_number(), QString("1001"));
        QCOMPARE(next_number_on_disk(), QString("1001"));
        QCOMPARE(status_line(), QString("Printed check 1000 on CheckPDF; stopped: Cannot Save to "
                                        "Database"));
    }

    // Pages printed before a bad date stay printed and recorded; the next number follows them.
    void bad_date_stops_after_printed_pages() {
        start("Acme,1\nBolt,2\nCable,3,3/15/2025x\nDelta,4\n", 2, {}, "UseBatchDatabase=1\n");
        const QList<PrintedPage> pages = run_batch(1);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(box_titles(), (QStringList{"Invalid Date", "Batch Stopped"}));
        QCOMPARE(BoxSeam::shown()[0].text,
                 QString("Line 3: \"3/15/2025x\" is not a date (month/day/year)."));
        QCOMPARE(BoxSeam::shown()[1].text,
                 QString("2 checks were printed, numbers 1000 to 1001. To print the rest, start "
                         "from line 3 of batch.csv. The next check number is 1002."));
        QCOMPARE(WindowTestAccess::ui(MainForm)->NumRowsLabel->text(),
                 QString("Stopped after 2 printed"));
        QCOMPARE(status_line(),
                 QString("Printed checks 1000-1001 on CheckPDF; stopped: Invalid Date"));
        QCOMPARE(recorded_numbers(), (QStringList{"CheckNumber=1000", "CheckNumber=1001"}));
        QCOMPARE(next_number(), QString("1002"));
        QCOMPARE(
            IniFile(program_fixture::settings_path()).read_string("Main", "AccountCheckNumber"),
            QString("1002"));
    }

    void cancel_keeps_the_printed_pages() {
        start("Acme,1\nBolt,2\nCable,3\nDelta,4\nEcho,5\nFox,6\n", 2, {}, "UseBatchDatabase=1\n");
        QList<PrintedPage> pages;
        {
            // The user presses Cancel as soon as the first page is done.
            const CancelAfterFirstPage cancel;
            pages = run_batch(1);
        }
        QCOMPARE(pages.size(), 1);
        QCOMPARE(recorded_numbers(), (QStringList{"CheckNumber=1000", "CheckNumber=1001"}));
        QCOMPARE(next_number(), QString("1002"));
        QCOMPARE(next_number_on_disk(), QString("1002"));
        // The stop says what reached paper and where the rest of the file starts; the label
        // no longer shows the file's six rows as if they were printed.
        QCOMPARE(box_titles(), QStringList{"Batch Stopped"});
        QCOMPARE(BoxSeam::shown()[0].text,
                 QString("2 checks were printed, numbers 1000 to 1001. To print the rest, start "
                         "from line 3 of batch.csv. The next check number is 1002."));
        QCOMPARE(WindowTestAccess::ui(MainForm)->NumRowsLabel->text(),
                 QString("Stopped after 2 printed"));
        QCOMPARE(status_line(),
                 QString("Printed checks 1000-1001 on CheckPDF; stopped: Cancel was pressed"));
    }

    // The rest of a stopped run starts after the last line of the last printed page, whatever
    // the lines before it held: a header, blank lines, a memo over two lines.
    void stop_names_the_line_after_the_last_printed_page() {
        start("Name,Amount,Date,Memo\nAcme,1\n\nBolt,2,,\"two\nlines\"\nCable,3\nDelta,4\n"
              "Echo,5,3/35/2025\n",
              2);
        BoxSeam::push(mrYes); // print the memo over two lines as it reads
        const QList<PrintedPage> pages = run_batch(2);
        QCOMPARE(pages.size(), 2);
        QVERIFY2(pages[0].text.contains("A1 1000 | Acme"), qPrintable(pages[0].text));
        QVERIFY2(pages[1].text.contains("A1 1001 | Bolt"), qPrintable(pages[1].text));
        QVERIFY(pages[1].text.contains("A2 1002 | Cable"));
        QCOMPARE(box_titles(),
                 (QStringList{"Cells Over Several Lines", "Invalid Date", "Batch Stopped"}));
        QCOMPARE(BoxSeam::shown()[2].text,
                 QString("3 checks were printed, numbers 1000 to 1002. To print the rest, start "
                         "from line 7 of batch.csv. The next check number is 1003."));
    }

    // A quote the file ends in stops the run before its first page, not after the pages
    // before it have printed.
    void quote_never_closed_prints_nothing() {
        start("Acme,1\nBolt,2,,\"memo\nCable,3\n", 1, {}, "UseBatchDatabase=1\n");
        QCOMPARE(run_batch(0).size(), 0);
        QCOMPARE(box_titles(), QStringList{"Invalid CSV File"});
        QCOMPARE(BoxSeam::shown()[0].text,
                 QString("Line 2: a quoted cell is not closed before the end of the file."));
        QVERIFY(program_fixture::register_rows().isEmpty());
        QCOMPARE(next_number(), QString("1000"));
    }

    // An amount that does not read as written stops the run before its page, as a bad date
    // does: the pages before it stay printed and recorded, and none of its page reaches paper
    // as some other amount.
    void amount_not_as_written_stops_before_its_page_data() {
        QTest::addColumn<QString>("amount");
        QTest::newRow("minus sign") << "-5";
        QTest::newRow("decimal comma in English") << "\"12,50\"";
        QTest::newRow("letters") << "abc";
    }
    void amount_not_as_written_stops_before_its_page() {
        QFETCH(QString, amount);
        start("Acme,1\nBolt,2\nCable," + amount + "\nDelta,4\n", 2, {}, "UseBatchDatabase=1\n");
        const QList<PrintedPage> pages = run_batch(1);
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages[0].text.contains("A1 1000 | Acme | 1.00"), qPrintable(pages[0].text));
        QVERIFY(pages[0].text.contains("A2 1001 | Bolt | 2.00"));
        QCOMPARE(box_titles(), (QStringList{"Invalid Amount", "Batch Stopped"}));
        const QString typed = QString(amount).remove('"');
        QCOMPARE(BoxSeam::shown()[0].text,
                 "Line 3: \"" + typed +
                     "\" is not an amount. Type it as 1,234.56: digits, \",\" between "
                     "thousands and \".\" before the cents.");
        QCOMPARE(BoxSeam::shown()[1].text,
                 QString("2 checks were printed, numbers 1000 to 1001. To print the rest, start "
                         "from line 3 of batch.csv. The next check number is 1002."));
        QCOMPARE(recorded_numbers(), (QStringList{"CheckNumber=1000", "CheckNumber=1001"}));
        QCOMPARE(next_number(), QString("1002"));
        QCOMPARE(next_number_on_disk(), QString("1002"));
    }

    // Under German settings a batch amount is read as a German user writes it: 1.234 is a
    // thousand and more, and a cell quoted for its decimal comma keeps its cents.
    void amounts_are_read_in_the_users_locale() {
        QLocale::setDefault(QLocale("de_DE"));
        start("M\u00fcller GmbH,\"1.234,50\",17.12.2026,Rechnung 1\nBolt,1.234\nCable,12\n", 1, {},
              "UseBatchDatabase=1\n");
        const QList<PrintedPage> pages = run_batch(3);
        QCOMPARE(pages.size(), 3);
        QVERIFY2(pages[0].text.contains("A1 1000 | M\u00fcller GmbH | 1.234,50 | 12-17-2026"),
                 qPrintable(pages[0].text));
        QVERIFY2(pages[1].text.contains("A1 1001 | Bolt | 1.234,00"), qPrintable(pages[1].text));
        QVERIFY2(pages[2].text.contains("A1 1002 | Cable | 12,00"), qPrintable(pages[2].text));
        QVERIFY(BoxSeam::shown().isEmpty());
        const QList<QStringList> rows = program_fixture::register_rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].value(1), QString("Amount=1234.50"));
        QCOMPARE(rows[1].value(1), QString("Amount=1234.00"));
    }

    // A spreadsheet's "CSV" with ";" between the fields is refused whole before anything
    // prints: its header would be a check to "Name;Amount;Date;Memo" and every line a check to
    // part of a name for an amount made of the rest.
    void semicolon_separated_file_prints_nothing_data() {
        QTest::addColumn<bool>("pdf");
        QTest::newRow("to the printer") << false;
        QTest::newRow("to a PDF file") << true;
    }
    void semicolon_separated_file_prints_nothing() {
        QFETCH(bool, pdf);
        QLocale::setDefault(QLocale("de_DE"));
        start("Name;Amount;Date;Memo\nM\u00fcller GmbH;1.234,50;17.12.2026;Rechnung 1\n"
              "B\u00e4ckerei Schmidt;12,5;01.02.2026;Mehl\n",
              1, {}, "UseBatchDatabase=1\n");
        QPushButton* button = pdf ? WindowTestAccess::ui(MainForm)->Button1
                                  : WindowTestAccess::ui(MainForm)->RunBatchButton;
        const QList<PrintedPage> pages = print_fixture::print_and_read(
            [button] { QTest::mouseClick(button, Qt::LeftButton); }, 0);
        QCOMPARE(pages.size(), 0);
        QCOMPARE(box_titles(), QStringList{"Fields Separated by Semicolons"});
        const QString text = BoxSeam::shown()[0].text;
        QVERIFY2(text.startsWith("Line 1 of batch.csv has its fields between \";\""),
                 qPrintable(text));
        QVERIFY2(text.contains("\",\" as the field delimiter"), qPrintable(text));
        QVERIFY(report::DialogSeam::shown().isEmpty());
        QVERIFY(QDir(program_fixture::data_folder() + "pdf").entryList(QDir::Files).isEmpty());
        QVERIFY(program_fixture::register_rows().isEmpty());
        QCOMPARE(next_number(), QString("1000"));
        QCOMPARE(next_number_on_disk(), QString("1000"));
    }

    // A template the engine cannot lay out: said once, nothing printed, recorded or numbered.
    void pages_that_cannot_be_prepared() {
        start("Acme,1\nBolt,2\n", 1, {}, "UseBatchDatabase=1\n");
        QFile damaged(program_fixture::data_folder() + "Batch Test.fr3");
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("this is no template");
        damaged.close();
        QCOMPARE(run_batch(0).size(), 0);
        QCOMPARE(box_titles(), QStringList{"Cannot Prepare Page"});
        QVERIFY(program_fixture::register_rows().isEmpty());
        QCOMPARE(next_number(), QString("1000"));
        QCOMPARE(status_line(), QString("Nothing printed: Cannot Prepare Page"));
    }

    // A request the run refuses at its first page: nothing printed and the number as it was.
    void refused_request_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("title");
        QTest::newRow("no batch template") << 0 << "Need Template File";
        QTest::newRow("template file missing") << 1 << "Cannot Find Report File";
        QTest::newRow("no starting number") << 2 << "Need Starting Check Number";
    }
    void refused_request() {
        QFETCH(int, fault);
        QFETCH(QString, title);
        start("Acme,1\nBolt,2\n", 1, {}, "UseBatchDatabase=1\n");
        if (fault == 0)
            WindowTestAccess::ui(MainForm)->BatchTemplateCombo->setCurrentIndex(-1);
        else if (fault == 1)
            QVERIFY(QFile::remove(program_fixture::data_folder() + "Batch Test.fr3"));
        else
            WindowTestAccess::ui(MainForm)->AccountCheckNumEdit->setText("abc");
        const QString before = next_number();
        QCOMPARE(run_batch(0).size(), 0);
        QCOMPARE(box_titles(), QStringList{title});
        QVERIFY(program_fixture::register_rows().isEmpty());
        QCOMPARE(next_number(), before);
        QCOMPARE(status_line(), "Nothing printed: " + title);
    }
};

LEDGERWICK_TEST_MAIN(TestBatchPrint)
#include "test_batch_print.moc"
