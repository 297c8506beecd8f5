// Single and blank check requests that print nothing: refused at a message, cancelled at the
// print dialog, failed in printing or not laid out. Nothing is recorded and no number is used.
// Failed printing makes the CheckPDF queue refuse jobs for a moment, so the program runs under
// the queue lock with the printing tests.
#include "DataUnit.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "PrintFixture.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_MainUnit.h"

#include "report/DialogSeam.h"

#include <QFile>
#include <QtTest>
#include <functional>

using namespace program_fixture;
using namespace print_fixture;

namespace {

Ui::TMainForm* ui() {
    return WindowTestAccess::ui(MainForm);
}

// The refusals need a chosen printer entry, not a working queue.
void choose_printer_entry() {
    if (find_combo_item(ui()->PrinterDropdown, "CheckPDF") < 0)
        ui()->PrinterDropdown->addItem("CheckPDF");
    select_combo_item(ui()->PrinterDropdown, "CheckPDF");
}

using Spoil = std::function<void()>;

} // namespace

Q_DECLARE_METATYPE(Spoil)

class TestPrintRequests : public QObject {
    Q_OBJECT
private slots:
    void init() { arm_seams(); }
    void cleanup() { stop_and_disarm(); }

    void refused_single_check_data() {
        QTest::addColumn<Spoil>("spoil");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("kind");
        QTest::newRow("no template")
            << Spoil([] { ui()->SingleTemplateCombo->setCurrentIndex(-1); }) << "Need Template File"
            << "message";
        QTest::newRow("no printer chosen")
            << Spoil([] { ui()->PrinterDropdown->setCurrentIndex(-1); }) << "Need to Choose Printer"
            << "message";
        QTest::newRow("empty printer entry") << Spoil([] {
            ui()->PrinterDropdown->insertItem(0, QString());
            ui()->PrinterDropdown->setCurrentIndex(0);
        }) << "Need Printer Name"
                                             << "plain";
        QTest::newRow("template file gone")
            << Spoil([] { QFile::remove(data_folder() + "Single Check.fr3"); })
            << "Cannot Find Report File"
            << "message";
        QTest::newRow("number no integer")
            << Spoil([] { ui()->AccountCheckNumEdit->setText("abc"); })
            << "Need Starting Check Number"
            << "message";
        QTest::newRow("number zero") << Spoil([] { ui()->AccountCheckNumEdit->setText("0"); })
                                     << "Need Starting Check Number"
                                     << "message";
        QTest::newRow("amount too large for words")
            << Spoil([] { ui()->AmountEdit->setText("1,000,000,000,000"); }) << "Amount Too Large"
            << "message";
        QTest::newRow("amount not as written")
            << Spoil([] { ui()->AmountEdit->setText("-5"); }) << "Invalid Amount"
            << "message";
    }
    void refused_single_check() {
        QFETCH(Spoil, spoil);
        QFETCH(QString, title);
        QFETCH(QString, kind);
        start_with_data_folder();
        choose_printer_entry();
        type_single_check("O'Brien", "1,234.5", "Refused");
        spoil();
        const QString number = ui()->AccountCheckNumEdit->text();
        BoxSeam::clear();
        ui()->PrintSingleButton->click();
        QCOMPARE(BoxSeam::shown().size(), 1);
        const ShownBox& box = BoxSeam::shown()[0];
        QCOMPARE(box.title, title);
        QCOMPARE(box.kind, kind);
        if (kind == "message")
            QCOMPARE(box.caption, QString("Ledgerwick"));
        if (title == "Cannot Find Report File")
            QCOMPARE(box.text, data_folder() + "Single Check.fr3");
        QCOMPARE(MainForm->frxReport1.prepared_page_count(), 0);
        QCOMPARE(ui()->AccountCheckNumEdit->text(), number);
        QVERIFY(register_rows().isEmpty());
        // The amount is normalised even when the request stops; one that does not read as
        // written stays as typed, for the user to mend.
        if (title == "Amount Too Large") {
            QCOMPARE(box.text, QString("1000000000000.00"));
        } else if (title == "Invalid Amount") {
            QCOMPARE(ui()->AmountEdit->text(), QString("-5"));
            QVERIFY2(box.text.startsWith("\"-5\" is not an amount."), qPrintable(box.text));
        } else {
            QCOMPARE(ui()->AmountEdit->text(), QString("1234.50"));
        }
    }

    void refused_blank_checks() {
        start_with_data_folder();
        choose_printer_entry();
        ui()->MultiTemplateCombo->setCurrentIndex(-1);
        ui()->PrintButton->click();
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Need Template File"));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1000"));
    }

    // A cancelled print dialog prints nothing: a single check is not numbered or recorded.
    void cancelled_single_check() {
        start_with_data_folder();
        ui()->PrintDialogCheckBox->setChecked(true);
        type_single_check("Prairie Flour Mills", "12", "");
        report::DialogSeam::push_answer({false, {}, {}});
        ui()->PrintSingleButton->click();
        QCOMPARE(report::DialogSeam::shown(), QStringList{"Print"});
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1000"));
        QVERIFY(register_rows().isEmpty());
        QVERIFY(BoxSeam::shown().isEmpty());
    }

    // Cancelling the dialog of the first blank page ends the press and gives its numbers back.
    void cancelled_blank_pages() {
        start_with_data_folder();
        ui()->PrintDialogCheckBox->setChecked(true);
        ui()->NumberOfPagesEdit->setText("3");
        report::DialogSeam::push_answer({false, {}, {}});
        ui()->PrintButton->click();
        QCOMPARE(report::DialogSeam::shown(), QStringList{"Print"});
        QCOMPARE(report::DialogSeam::unanswered(), 0);
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1000"));
        QVERIFY(BoxSeam::shown().isEmpty());
    }

    // Printing that fails after the print dialog says so; the check is neither numbered nor
    // recorded. (The dialog offers only the machine's queues; the one chosen there refuses jobs.)
    void failed_printing() {
        start_with_data_folder();
        ui()->PrintDialogCheckBox->setChecked(true);
        type_single_check("Prairie Flour Mills", "12", "");
        report::DialogSeam::push_answer({true, {}, "CheckPDF"});
        {
            const QueueRejectingJobs refusing;
            ui()->PrintSingleButton->click();
        }
        QCOMPARE(report::DialogSeam::shown(), QStringList{"Print"});
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Printing Failed"));
        QVERIFY(BoxSeam::shown()[0].text.contains("CheckPDF"));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1000"));
        QVERIFY(register_rows().isEmpty());
    }

    // A template the engine cannot lay out: the user is told, and nothing is printed, numbered
    // or recorded.
    void single_check_not_laid_out() {
        start_with_data_folder({{"Single Check.fr3", "this is no template"}});
        choose_printer_entry();
        ui()->UseSingleDatabaseCheckBox->setChecked(true);
        type_single_check("Prairie Flour Mills", "12", "");
        ui()->PrintSingleButton->click();
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Cannot Prepare Page"));
        QVERIFY(!BoxSeam::shown()[0].text.isEmpty());
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1000"));
        QVERIFY(register_rows().isEmpty());
        QVERIFY(report::DialogSeam::shown().isEmpty());
    }

    // Blank pages that cannot be laid out: said once, the press stops and no number is used.
    void blank_pages_not_laid_out_use_no_numbers_data() {
        QTest::addColumn<QByteArray>("template_bytes");
        QTest::newRow("no template at all") << QByteArray("this is no template");
        QTest::newRow("cut short") << QByteArray();
    }
    void blank_pages_not_laid_out_use_no_numbers() {
        QFETCH(QByteArray, template_bytes);
        start_with_data_folder();
        const QString path = data_folder() + "Three Blank Checks.fr3";
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray whole = file.readAll();
        file.resize(0);
        file.write(template_bytes.isEmpty() ? whole.left(whole.size() / 3) : template_bytes);
        file.close();
        choose_printer_entry();
        ui()->NumberOfPagesEdit->setText("2");
        ui()->PrintButton->click();
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Cannot Prepare Page"));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1000"));
    }

    // A template that stops reading part way through a press (replaced on disk while it
    // prints) stops it at that page: nothing of the page goes out or is numbered, and a PDF
    // run, whose earlier pages the failed load dropped, is told to stop rather than write a
    // file without them.
    void unreadable_template_stops_at_its_page_data() {
        QTest::addColumn<bool>("pdf");
        QTest::newRow("to the printer") << false;
        QTest::newRow("into a PDF") << true;
    }
    void unreadable_template_stops_at_its_page() {
        QFETCH(bool, pdf);
        start_with_data_folder({{"Damaged.fr3", "this is no template"}});
        choose_printer_entry();
        PagePress press;
        press.pdf = pdf;
        press.stop_outcome = "The run stopped there.";
        QVERIFY(MainForm->check_press_request(press, 1, 1000, QString()));
        QCOMPARE(press.template_path, data_folder() + "Three Blank Checks.fr3");
        if (pdf) {
            QCOMPARE(MainForm->print_check_page(press, blank_check_page(1000, 3)),
                     TMainForm::PageResult::Handled);
            QCOMPARE(MainForm->frxReport1.prepared_page_count(), 1);
        }
        const QString number = ui()->AccountCheckNumEdit->text();
        press.template_path = data_folder() + "Damaged.fr3";
        TMainForm::PageResult result = TMainForm::PageResult::Handled;
        const QList<PrintedPage> pages = print_and_read(
            [&press, &result] {
                result = MainForm->print_check_page(press, blank_check_page(1003, 3));
            },
            0);
        QCOMPARE(result, TMainForm::PageResult::Stop);
        QVERIFY(pages.isEmpty());
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Cannot Prepare Page"));
        QVERIFY2(BoxSeam::shown()[0].text.endsWith("The run stopped there."),
                 qPrintable(BoxSeam::shown()[0].text));
        QCOMPARE(MainForm->frxReport1.prepared_page_count(), 0);
        QCOMPARE(ui()->AccountCheckNumEdit->text(), number);
        QVERIFY(report::DialogSeam::shown().isEmpty());
    }
};

LEDGERWICK_TEST_MAIN(TestPrintRequests)
#include "test_print_requests.moc"
