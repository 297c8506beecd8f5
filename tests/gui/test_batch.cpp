// CSV batches into one PDF, through the whole program: the file's lines on the pages, the PDF
// file and its name, the register and the next check number after every way a run ends.
#include "BatchFixture.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MyFileOpsFMX.h"
#include "MymessageFMX.h"
#include "PrintFixture.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_MainUnit.h"

#include "files/SaveFile.h"
#include "report/DialogSeam.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPrinterInfo>
#include <QtTest>
#include <cerrno>
#include <memory>

using namespace batch_fixture;
using namespace program_fixture;

namespace {

QString pdf_folder() {
    return data_folder() + "pdf/";
}

void write_file(const QString& name, const QByteArray& bytes) {
    QFile f(data_folder() + name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QStringList pdf_names() {
    return QDir(pdf_folder()).entryList({"*.pdf"}, QDir::Files, QDir::Name);
}

// Presses "Print to PDF" and accepts the export dialog with the name it proposes.
void print_to_pdf(bool accept = true) {
    report::DialogSeam::push_answer({accept, {}, {}});
    QTest::mouseClick(WindowTestAccess::ui(MainForm)->Button1, Qt::LeftButton);
}

// The pages of a PDF, each as its text with blanks squeezed.
QStringList pdf_pages(const QString& name) {
    QStringList pages = test_support::pdf_text(pdf_folder() + name).split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString& page : pages)
        page = page.simplified();
    return pages;
}

} // namespace

class TestBatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(!QPrinterInfo::availablePrinterNames().isEmpty(),
                 "the CheckPDF queue must exist: run scripts/cups-test-queue.sh");
    }
    void init() {
        QLocale::setDefault(QLocale("en_US"));
        BoxSeam::clear();
        BoxSeam::arm();
        FileDialogSeam::clear();
        FileDialogSeam::arm();
        report::DialogSeam::disarm();
        report::DialogSeam::arm();
    }
    void cleanup() {
        stop_program();
        files::SaveFaultSeam::clear();
        report::DialogSeam::disarm();
        FileDialogSeam::disarm();
        BoxSeam::disarm();
        QLocale::setDefault(QLocale::c());
    }

    void header_first_one_check_a_page() {
        start("Name,Amount,Date,Memo,Address\nAcme Supply,12.5,3/15/2025\n"
              "Bolt & Nut,7,3/16/25\nCable Co,1000,03-17-2025\n");
        print_to_pdf();
        QCOMPARE(pdf_names(), QStringList{"Check1000-1002.pdf"});
        const QStringList pages = pdf_pages("Check1000-1002.pdf");
        QCOMPARE(pages.size(), 3);
        QVERIFY2(pages[0].contains("A1 1000 | Acme Supply | 12.50 | 03-15-2025"),
                 qPrintable(pages[0]));
        QVERIFY(pages[1].contains("A1 1001 | Bolt & Nut | 7.00 | 03-16-2025"));
        QVERIFY(pages[2].contains("A1 1002 | Cable Co | 1,000.00 | 03-17-2025"));
        QCOMPARE(next_number(), QString("1003"));
        QCOMPARE(WindowTestAccess::ui(MainForm)->NumRowsLabel->text(), QString("3 rows"));
        QCOMPARE(WindowTestAccess::ui(MainForm)->StatusLabel->text(),
                 QString("Printed checks 1000-1002 into Check1000-1002.pdf"));
        QCOMPARE(report::DialogSeam::shown(), QStringList{"Export to PDF"});
        QVERIFY(BoxSeam::shown().isEmpty());
        // Nothing was recorded: the register option is off.
        QVERIFY(program_fixture::register_rows().isEmpty());
        // The next number is the account's, kept when the program closes.
        stop_program();
        QVERIFY(read_file("Ledgerwick.ini").contains("AccountCheckNumber=1003\n"));
    }

    void two_checks_a_page() {
        start("Name,Amount\nAcme,1\nBolt,2\nCable,3\n", 2);
        print_to_pdf();
        const QStringList pages = pdf_pages("Check1000-1002.pdf");
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains("A1 1000 | Acme"));
        QVERIFY(pages[0].contains("A2 1001 | Bolt"));
        QVERIFY(pages[1].contains("A1 1002 | Cable"));
        // The second page's second check has no line: it carries no number at all.
        QVERIFY2(!pages[1].contains("A2"), qPrintable(pages[1]));
        QCOMPARE(next_number(), QString("1003"));
    }

    void header_rules_data() {
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QStringList>("payees"); // one check a page, in order
        QTest::addColumn<QString>("rows");       // or the start of the message the run stops at
        QTest::newRow("lower case header") << "name,amount\nAcme,1\nBolt,2\nCable,3\n"
                                           << QStringList{"Acme", "Bolt", "Cable"} << "4 rows";
        // A header the run does not know is a line like any other, and its amount is no
        // amount: the run stops there rather than print a check to "Name".
        QTest::newRow("blank after the comma")
            << "Name, Amount\nAcme,1\nBolt,2\n"
            << QStringList{} << "Line 1: \" Amount\" is not an amount.";
        QTest::newRow("header mid-file") << "Acme,1\nName,Amount\nBolt,2\n"
                                         << QStringList{"Acme", "Bolt"} << "3 rows";
        QTest::newRow("two headers in a row")
            << "Name,Amount\nName,Amount\nAcme,1\n"
            << QStringList{} << "Line 2: \"Amount\" is not an amount.";
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBFName,Amount\nAcme,1\nBolt,2\n"
                                         << QStringList{"Acme", "Bolt"} << "2 rows";
        QTest::newRow("one field, no comma") << "Acme\nBolt,2\n"
                                             << QStringList{"Acme", "Bolt"} << "2 rows";
    }
    void header_rules() {
        QFETCH(QString, csv);
        QFETCH(QStringList, payees);
        QFETCH(QString, rows);
        start(csv);
        print_to_pdf();
        if (payees.isEmpty()) {
            QVERIFY(pdf_names().isEmpty());
            QCOMPARE(box_titles(), QStringList{"Invalid Amount"});
            QVERIFY2(BoxSeam::shown()[0].text.startsWith(rows),
                     qPrintable(BoxSeam::shown()[0].text));
            QCOMPARE(next_number(), QString("1000"));
            return;
        }
        const QString name = QString("Check1000-%1.pdf").arg(999 + payees.size());
        QCOMPARE(pdf_names(), QStringList{name});
        const QStringList pages = pdf_pages(name);
        QCOMPARE(pages.size(), payees.size());
        for (int i = 0; i < payees.size(); ++i)
            QVERIFY2(pages[i].contains(QString("A1 %1 | %2 |").arg(1000 + i).arg(payees[i])),
                     qPrintable(pages[i]));
        QCOMPARE(WindowTestAccess::ui(MainForm)->NumRowsLabel->text(), rows);
    }

    void one_field_line_has_no_amount() {
        start("Acme\n");
        print_to_pdf();
        QVERIFY(pdf_pages("Check1000-1000.pdf").first().contains("A1 1000 | Acme | |"));
    }

    // Empty lines and lines of commas take their place on the page but fill nothing.
    void empty_and_comma_lines() {
        start("\nAcme,1\n,,,\nBolt,2\n,\n,\n", 2);
        print_to_pdf();
        const QStringList pages = pdf_pages("Check1000-1001.pdf");
        QCOMPARE(pages.size(), 2); // the third page, two comma lines, is not printed
        // A slot whose line fills nothing prints no check number.
        QVERIFY2(!pages[0].contains("A1"), qPrintable(pages[0]));
        QVERIFY(pages[0].contains("A2 1000 | Acme | 1.00"));
        QVERIFY(!pages[1].contains("A1"));
        QVERIFY(pages[1].contains("A2 1001 | Bolt | 2.00"));
        QCOMPARE(next_number(), QString("1002"));
    }

    void empty_date_is_today_in_the_chosen_form() {
        start("Acme,1,,memo\n");
        WindowTestAccess::ui(MainForm)->YearFirstRadio->setChecked(true);
        print_to_pdf();
        QVERIFY(pdf_pages("Check1000-1000.pdf")
                    .first()
                    .contains(QDate::currentDate().toString("yyyy-MM-dd")));
    }

    void memo_and_address_lines() {
        start("Acme,1,,Net 30;Thank you,12 Oak St;Springfield IL\n");
        print_to_pdf();
        const QStringList lines =
            test_support::pdf_text(pdf_folder() + "Check1000-1000.pdf").split('\n');
        const auto line_of = [&lines](const QString& text) {
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].contains(text))
                    return i;
            return -1;
        };
        QVERIFY(line_of("M1 Net 30") >= 0);
        QCOMPARE(line_of("Thank you"), line_of("M1 Net 30") + 1);
        QCOMPARE(line_of("Springfield IL"), line_of("R1 12 Oak St") + 1);
    }

    // The page's last line that fills a check decides its custom values.
    void custom_columns_on_a_two_line_page() {
        start("Acme,1,,,,first-1,first-2\nBolt,2,,,,second-1,second-2\n", 2);
        print_to_pdf();
        const QString page = pdf_pages("Check1000-1001.pdf").first();
        QVERIFY2(page.contains("C second-1 | second-2"), qPrintable(page));
    }

    void pdf_holds_only_its_run() {
        start("Acme,1\nBolt,2\nCable,3\nDelta,4\nEcho,5\n");
        // Pages left in the report by an earlier print.
        QVERIFY(MainForm->frxReport1.load_from_file(data_folder() + "Batch Test.fr3"));
        QVERIFY(MainForm->frxReport1.prepare());
        QVERIFY(MainForm->frxReport1.prepare(false));
        print_to_pdf();
        QCOMPARE(pdf_names(), QStringList{"Check1000-1004.pdf"});
        const QStringList pages = pdf_pages("Check1000-1004.pdf");
        QCOMPARE(pages.size(), 5);
        QVERIFY(pages[4].contains("A1 1004 | Echo"));
        QCOMPARE(next_number(), QString("1005"));
    }

    // A file with no check in it says so before any dialog: no file, no job, no number used.
    void file_with_no_checks_data() {
        QTest::addColumn<bool>("pdf");
        QTest::newRow("Print to PDF") << true;
        QTest::newRow("Run Template With CSV File") << false;
    }
    void file_with_no_checks() {
        QFETCH(bool, pdf);
        start("Name,Amount\n\n,,\n");
        const test_support::QueueWatch queue;
        if (pdf)
            QTest::mouseClick(WindowTestAccess::ui(MainForm)->Button1, Qt::LeftButton);
        else
            QTest::mouseClick(WindowTestAccess::ui(MainForm)->RunBatchButton, Qt::LeftButton);
        QCOMPARE(box_titles(), QStringList{"No checks to print"});
        QVERIFY(BoxSeam::shown()[0].text.startsWith(data_folder() + "batch.csv"));
        QVERIFY(report::DialogSeam::shown().isEmpty());
        QVERIFY(pdf_names().isEmpty());
        QVERIFY(queue.jobs().isEmpty());
        QCOMPARE(next_number(), QString("1000"));
    }

    void no_printer_chosen() {
        start("Acme,1\n");
        WindowTestAccess::ui(MainForm)->PrinterDropdown->setCurrentIndex(-1);
        print_to_pdf();
        QCOMPARE(box_titles(), QStringList{"Need to Choose Printer"});
        // It says where the printer is chosen.
        QVERIFY2(BoxSeam::shown()[0].text.contains("Settings tab"),
                 qPrintable(BoxSeam::shown()[0].text));
        QVERIFY(pdf_names().isEmpty());
        QVERIFY(report::DialogSeam::shown().isEmpty());
        QCOMPARE(next_number(), QString("1000"));
    }

    void missing_file_and_empty_name() {
        start("Acme,1\n");
        WindowTestAccess::ui(MainForm)->CSVFileEdit->setText("nothing.csv");
        print_to_pdf();
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Cannot find file"));
        QCOMPARE(BoxSeam::shown()[0].text, data_folder() + "nothing.csv");

        BoxSeam::clear();
        WindowTestAccess::ui(MainForm)->CSVFileEdit->clear();
        QTest::mouseClick(WindowTestAccess::ui(MainForm)->RunBatchButton, Qt::LeftButton);
        QCOMPARE(box_titles(), QStringList{"Need CSV File"});
        // "Print to PDF" has no test of its own for an empty name: the run finds no file.
        BoxSeam::clear();
        print_to_pdf();
        QCOMPARE(box_titles(), QStringList{"Cannot find file"});
        QVERIFY(pdf_names().isEmpty());
    }

    void records_after_the_file_is_written() {
        start("Name,Amount,Date,Memo\nAcme,12.5,3/15/2025,Inv 1\n,,\nBolt,7,1/2/26,Inv 2\n"
              "Cable,3,,\n",
              2, "DateFormat=1\n", "UseBatchDatabase=1\n");
        print_to_pdf();
        QCOMPARE(pdf_names(), QStringList{"Check1000-1002.pdf"});
        const QList<QStringList> rows = program_fixture::register_rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], (QStringList{"Name=Acme", "Amount=12.50", "CheckDate=2025-03-15",
                                       "CheckNumber=1000", "Memo=Inv 1", "Account=Main"}));
        QCOMPARE(rows[1], (QStringList{"Name=Bolt", "Amount=7.00", "CheckDate=2026-01-02",
                                       "CheckNumber=1001", "Memo=Inv 2", "Account=Main"}));
        QCOMPARE(rows[2][2], "CheckDate=" + QDate::currentDate().toString("yyyy-MM-dd"));
        QCOMPARE(rows[2][3], QString("CheckNumber=1002"));
    }

    // The status line names the file the checks went into, as the user named it in the
    // export dialog.
    void status_names_the_pdf_file_written() {
        start("Acme,1\nBolt,2\n");
        report::DialogSeam::push_answer({true, pdf_folder() + "March rent.pdf", {}});
        QTest::mouseClick(WindowTestAccess::ui(MainForm)->Button1, Qt::LeftButton);
        QCOMPARE(pdf_names(), QStringList{"March rent.pdf"});
        QCOMPARE(WindowTestAccess::ui(MainForm)->StatusLabel->text(),
                 QString("Printed checks 1000-1001 into March rent.pdf"));
    }

    void cancelled_export_changes_nothing() {
        start("Acme,1\nBolt,2\n", 1, {}, "UseBatchDatabase=1\n");
        print_to_pdf(false);
        QCOMPARE(report::DialogSeam::shown(), QStringList{"Export to PDF"});
        QVERIFY(pdf_names().isEmpty());
        QVERIFY(program_fixture::register_rows().isEmpty());
        QCOMPARE(next_number(), QString("1000"));
        QCOMPARE(WindowTestAccess::ui(MainForm)->StatusLabel->text(),
                 QString("Nothing printed: the PDF file was not saved (cancelled)"));
    }

    // A template that cannot be read stops the run at its first page with the engine's reason:
    // no export dialog, no file, nothing recorded or numbered.
    void unreadable_template_writes_nothing() {
        start("Acme,1\nBolt,2\n", 1, {}, "UseBatchDatabase=1\n");
        write_file("Batch Test.fr3", "this is no template");
        print_to_pdf();
        QCOMPARE(box_titles(), QStringList{"Cannot Prepare Page"});
        const QString text = BoxSeam::shown()[0].text;
        QVERIFY2(text.startsWith(MainForm->frxReport1.error_text()), qPrintable(text));
        QVERIFY2(text.endsWith("no PDF file was written."), qPrintable(text));
        QVERIFY(report::DialogSeam::shown().isEmpty());
        QVERIFY(pdf_names().isEmpty());
        QVERIFY(program_fixture::register_rows().isEmpty());
        QCOMPARE(next_number(), QString("1000"));
        QCOMPARE(WindowTestAccess::ui(MainForm)->StatusLabel->text(),
                 QString("Nothing printed: Cannot Prepare Page"));
    }

    void failed_export_changes_nothing() {
        start("Acme,1\n", 1, {}, "UseBatchDatabase=1\n");
        // A file where the pdf folder should be: the export cannot write there.
        QDir(pdf_folder()).removeRecursively();
        QFile blocker(data_folder() + "pdf");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        print_to_pdf();
        QCOMPARE(box_titles(), QStringList{"Cannot Write PDF File"});
        QVERIFY(program_fixture::register_rows().isEmpty());
        QCOMPARE(next_number(), QString("1000"));
        QCOMPARE(WindowTestAccess::ui(MainForm)->StatusLabel->text(),
                 QString("Nothing printed: Cannot Write PDF File"));
    }

    // The pdf folder's disk is full: the PDF is not reported as written, so its checks are
    // neither recorded nor numbered; once there is room the same press writes them with the
    // same numbers.
    void full_disk_writes_and_records_nothing_data() {
        QTest::addColumn<bool>("real_disk");
        QTest::newRow("full file system") << true;
        QTest::newRow("write seam") << false;
    }
    void full_disk_writes_and_records_nothing() {
        QFETCH(bool, real_disk);
        start("Acme,1\nBolt,2\n", 1, {}, "UseBatchDatabase=1\n");
        std::unique_ptr<test_support::FullDisk> disk;
        if (real_disk) {
            disk = std::make_unique<test_support::FullDisk>(pdf_folder());
            if (!disk->mounted())
                QSKIP(qPrintable(disk->why_not()));
        } else {
            files::SaveFaultSeam::fail_saves_under(pdf_folder(), ENOSPC);
        }
        BoxSeam::clear();
        print_to_pdf();
        QCOMPARE(box_titles(), QStringList{"Cannot Write PDF File"});
        QVERIFY2(BoxSeam::shown()[0].text.contains(qt_error_string(ENOSPC)),
                 qPrintable(BoxSeam::shown()[0].text));
        QStringList left = QDir(pdf_folder()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(test_support::FullDisk::filler_name());
        QCOMPARE(left, QStringList());
        QVERIFY(program_fixture::register_rows().isEmpty());
        QCOMPARE(next_number(), QString("1000"));

        if (disk)
            disk->free_space();
        files::SaveFaultSeam::clear();
        BoxSeam::clear();
        print_to_pdf();
        QVERIFY(BoxSeam::shown().isEmpty());
        QCOMPARE(pdf_names(), QStringList{"Check1000-1001.pdf"});
        QCOMPARE(pdf_pages("Check1000-1001.pdf").size(), 2);
        QCOMPARE(program_fixture::register_rows().size(), 2);
        QCOMPARE(next_number(), QString("1002"));
        stop_program();
    }

    void bad_date_stops_the_run() {
        start("Name,Amount,Date\nAcme,1,3/15/2025\nBolt,2,3/35/2025\nCable,3\n", 1, {},
              "UseBatchDatabase=1\n");
        print_to_pdf();
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Invalid Date"));
        QCOMPARE(BoxSeam::shown()[0].text,
                 QString("Line 3: \"3/35/2025\" is not a date (month/day/year)."));
        QVERIFY(report::DialogSeam::shown().isEmpty());
        QVERIFY(pdf_names().isEmpty());
        QVERIFY(program_fixture::register_rows().isEmpty());
        QCOMPARE(next_number(), QString("1000"));
    }

    void cancel_between_pages() {
        QString csv;
        for (int i = 1; i <= 40; ++i)
            csv += QString("Payee %1,%1\n").arg(i);
        start(csv, 1, {}, "UseBatchDatabase=1\n");
        {
            // The user presses Cancel as soon as the first page is done.
            const CancelAfterFirstPage cancel;
            print_to_pdf();
        }
        QVERIFY(report::DialogSeam::shown().isEmpty());
        QVERIFY(pdf_names().isEmpty());
        QVERIFY(program_fixture::register_rows().isEmpty());
        QCOMPARE(next_number(), QString("1000"));
        QVERIFY(!MainForm->batch_running());
        // The user is told that the stop left nothing behind, and the label no longer claims
        // the file's rows.
        QCOMPARE(box_titles(), QStringList{"Batch Stopped"});
        QCOMPARE(BoxSeam::shown()[0].text,
                 QString("No PDF file was written. The next check number is still 1000."));
        QCOMPARE(WindowTestAccess::ui(MainForm)->NumRowsLabel->text(),
                 QString("Stopped, no PDF written"));
    }

    // A quote left open on line 1 takes the next three data lines into its memo. The user types
    // the file's name, leaves the box with Tab and presses "Print to PDF": before anything is
    // prepared or named, a question says where the cell starts and how many lines it takes.
    void cell_over_lines_is_asked_about_first_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("payees"); // on the PDF's pages; none: no PDF
        QTest::newRow("print as it reads") << int(mrYes) << QStringList{"Ann", "Eve"};
        QTest::newRow("stop") << int(mrNo) << QStringList{};
        QTest::newRow("box closed") << int(mrCancel) << QStringList{};
    }
    void cell_over_lines_is_asked_about_first() {
        QFETCH(int, answer);
        QFETCH(QStringList, payees);
        start("Acme,1\n");
        write_file("stray.csv", "Ann,5.00,,\"memo, with comma,and more\nBob,6.00\nCal,7.00\n"
                                "Dee,8.00,,\"late\nEve,9.00\n");
        QLineEdit* file_edit = WindowTestAccess::ui(MainForm)->CSVFileEdit;
        QTest::mouseClick(file_edit, Qt::LeftButton);
        QTRY_VERIFY(file_edit->hasFocus());
        QTest::keyClick(file_edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(file_edit, "stray.csv");
        QTest::keyClick(file_edit, Qt::Key_Tab);
        QTRY_VERIFY(!file_edit->hasFocus());
        BoxSeam::push(answer);
        print_to_pdf();

        QCOMPARE(box_titles(), QStringList{"Cells Over Several Lines"});
        QVERIFY2(BoxSeam::shown()[0].text.startsWith(
                     "Line 1: a quoted cell starts here and takes 4 lines (1 to 4), which print "
                     "as one check."),
                 qPrintable(BoxSeam::shown()[0].text));
        if (payees.isEmpty()) {
            QVERIFY(report::DialogSeam::shown().isEmpty());
            QVERIFY(pdf_names().isEmpty());
            QCOMPARE(next_number(), QString("1000"));
            return;
        }
        QCOMPARE(report::DialogSeam::shown(), QStringList{"Export to PDF"});
        const QStringList pages = pdf_pages("Check1000-1001.pdf");
        QCOMPARE(pages.size(), payees.size());
        for (int i = 0; i < payees.size(); ++i)
            QVERIFY2(pages[i].contains(QString("A1 %1 | %2 |").arg(1000 + i).arg(payees[i])),
                     qPrintable(pages[i]));
        QCOMPARE(next_number(), QString("1002"));
    }

    // A quote opened near the start of a large file and never closed: the count and the run
    // read the file once each way, and the run stops before any dialog, naming the line.
    void open_quote_in_a_large_file() {
        QByteArray csv = "Name,Amount\nAcme,1\nBolt,2,,\"memo, never closed\n";
        while (csv.size() < 2 * 1024 * 1024)
            csv += "Payee " + QByteArray::number(csv.size()) + ",12.50,3/15/2025,memo\n";
        start(QString::fromUtf8(csv), 1, {}, "UseBatchDatabase=1\n");
        print_to_pdf();
        QCOMPARE(box_titles(), QStringList{"Invalid CSV File"});
        QCOMPARE(BoxSeam::shown()[0].text,
                 QString("Line 3: a quoted cell is not closed before the end of the file."));
        QCOMPARE(WindowTestAccess::ui(MainForm)->NumRowsLabel->text(), QString("2 rows"));
        QVERIFY(report::DialogSeam::shown().isEmpty());
        QVERIFY(pdf_names().isEmpty());
        QVERIFY(program_fixture::register_rows().isEmpty());
        QCOMPARE(next_number(), QString("1000"));
        QVERIFY(!MainForm->batch_running());
    }

    void duplicate_name_reported_once_a_run() {
        start("Acme,1\nBolt,2\nCable,3\n", 1,
              "GlobalCustomFieldname1=Memo2\nGlobalCustomFieldname2=memo2\n");
        BoxSeam::clear();
        print_to_pdf();
        QCOMPARE(box_titles(), QStringList{"Duplicate variable name"});
        QCOMPARE(BoxSeam::shown()[0].text, QString("memo2"));
        QCOMPARE(pdf_names(), QStringList{"Check1000-1002.pdf"});
    }

    void choosing_the_file() {
        start("Name,Amount\nAcme,1\nBolt,2\n");
        const QString chosen = data_folder() + "other.csv";
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Name,Amount\nA,1\nB,2\nC,3\n");
        f.close();
        state().account_changed = false;
        FileDialogSeam::push(chosen);
        QTest::mouseClick(WindowTestAccess::ui(MainForm)->CVSButton, Qt::LeftButton);
        QCOMPARE(FileDialogSeam::shown().size(), 1);
        QCOMPARE(FileDialogSeam::shown()[0].title, QString("Data Files"));
        QCOMPARE(FileDialogSeam::shown()[0].filter,
                 QString("csv Files (*.csv)|*.csv|All Files (*.*)|*.*"));
        QCOMPARE(QDir(FileDialogSeam::shown()[0].folder).canonicalPath(),
                 QDir(data_folder()).canonicalPath());
        QCOMPARE(WindowTestAccess::ui(MainForm)->CSVFileEdit->text(), chosen);
        QCOMPARE(WindowTestAccess::ui(MainForm)->NumRowsLabel->text(), QString("3 rows"));
        QVERIFY(state().account_changed);

        // A cancelled dialog changes nothing.
        state().account_changed = false;
        FileDialogSeam::push_cancel();
        QTest::mouseClick(WindowTestAccess::ui(MainForm)->CVSButton, Qt::LeftButton);
        QCOMPARE(WindowTestAccess::ui(MainForm)->CSVFileEdit->text(), chosen);
        QVERIFY(!state().account_changed);
    }
};

LEDGERWICK_TEST_MAIN(TestBatch)
#include "test_batch.moc"
