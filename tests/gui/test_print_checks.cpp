// Single checks and pages of blank checks printed by the whole program on the CheckPDF queue and
// read back from the PDFs: the numbers on them, the next number and the register.
#include "AddAccountUnit.h"
#include "DataUnit.h"
#include "ExportUnit3.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "PrintFixture.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_ExportUnit3.h"
#include "ui_MainUnit.h"

#include "ini/IniFile.h"
#include "report/DialogSeam.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrinterInfo>
#include <QTabBar>
#include <QtTest>

using namespace program_fixture;
using namespace print_fixture;

namespace {

Ui::TMainForm* ui() {
    return WindowTestAccess::ui(MainForm);
}

void press_single() {
    ui()->PrintSingleButton->click();
}

void press_blank() {
    ui()->PrintButton->click();
}

// Types into a one-line edit as a user does: a click into it, all selected, the keys.
void type_with_keys(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

// A closed box or dialog gives the activation back to the main window, as a window manager
// does; the offscreen platform leaves none active, and then no click gives a field the focus.
void back_to_main_window() {
    if (MainForm->isActiveWindow())
        return;
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
}

} // namespace

class TestPrintChecks : public QObject {
    Q_OBJECT
private slots:
    void init() { arm_seams(); }
    void cleanup() {
        stop_and_disarm();
        QLocale::setDefault(QLocale::c());
    }

    void single_check_printed_recorded_and_numbered_data() {
        QTest::addColumn<QString>("payee");
        QTest::newRow("apostrophe") << "O'Brien";
        QTest::newRow("SQL in the name") << "Robert'); DROP TABLE Checks;--";
    }
    void single_check_printed_recorded_and_numbered() {
        QFETCH(QString, payee);
        start_with_data_folder();
        QVERIFY(QPrinterInfo::availablePrinterNames().contains("CheckPDF"));
        QCOMPARE(get_printer_name(), QString("CheckPDF"));
        ui()->DateEdit->setDate(QDate(2026, 3, 7));
        type_single_check(payee, "1,250.5", "Rent\nDecember");
        const QList<PrintedPage> pages = print_and_read(press_single, 1);
        QCOMPARE(pages.size(), 1);
        QVERIFY2(QFileInfo(pages[0].file).fileName().startsWith("Check1000"),
                 qPrintable(pages[0].file));
        const QString& text = pages[0].text;
        QVERIFY2(text.contains(payee), qPrintable(text));
        QVERIFY(text.contains("1,250.50"));
        QVERIFY(text.contains("ONE THOUSAND TWO HUNDRED FIFTY and 50/100"));
        QVERIFY(text.contains("03-07-2026"));
        QVERIFY(text.contains("1000"));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1001"));
        QCOMPARE(ui()->SingleCheckNumLabel->text(), QString("1001"));
        QCOMPARE(register_rows(),
                 (QList<QStringList>{{"Name=" + payee, "Amount=1250.50", "CheckDate=2026-03-07",
                                      "CheckNumber=1000", "Memo=Rent\nDecember", "Account=Main"}}));
        QVERIFY(BoxSeam::shown().isEmpty());
        QVERIFY(report::DialogSeam::shown().isEmpty());
        // Printing saved the payee under the name shown.
        QVERIFY(read_file("Payees.ini").contains("[" + payee + "]"));
    }

    // The amount on paper is the amount typed, read in the user's locale, or the check is
    // refused with the text named: nothing printed, numbered or recorded. The payee file keeps
    // the amount that was printed, or the text as typed, never another amount.
    void amount_prints_as_typed_or_not_at_all_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("prints");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("stored");
        auto refused = [](const char* locale, const char* typed) {
            QTest::addRow("%s '%s' refused", locale, typed)
                << locale << typed << false << QString() << QString() << typed;
        };
        auto printed = [](const char* locale, const char* typed, const char* figures,
                          const char* words, const char* stored) {
            QTest::addRow("%s '%s'", locale, typed)
                << locale << typed << true << figures << words << stored;
        };
        refused("en_US", "1e6");
        refused("en_US", "-5");
        refused("en_US", "(25.00)");
        refused("en_US", "12..50");
        refused("en_US", "12,50");
        refused("en_US", "abc");
        printed("en_US", "1,234.50", "1,234.50", "ONE THOUSAND TWO HUNDRED THIRTY FOUR and 50/100",
                "1234.50");
        printed("en_US", "$12.50", "12.50", "TWELVE and 50/100", "12.50");
        printed("en_US", " 7.25 ", "7.25", "SEVEN and 25/100", "7.25");
        printed("en_US", "1234", "1,234.00", "ONE THOUSAND TWO HUNDRED THIRTY FOUR and 00/100",
                "1234.00");
        printed("en_US", "", "", "", "");
        printed("de_DE", "1.234", "1.234,00", "ONE THOUSAND TWO HUNDRED THIRTY FOUR and 00/100",
                "1234.00");
        printed("de_DE", "12,5", "12,50", "TWELVE and 50/100", "12.50");
    }
    void amount_prints_as_typed_or_not_at_all() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(bool, prints);
        QFETCH(QString, figures);
        QFETCH(QString, words);
        QFETCH(QString, stored);
        QLocale::setDefault(QLocale(locale));
        start_with_data_folder();
        type_with_keys(ui()->PayeeCombo->lineEdit(), "Quarry Stone Co");
        type_with_keys(ui()->AmountEdit, typed);
        const auto press = [] { QTest::mouseClick(ui()->PrintSingleButton, Qt::LeftButton); };
        const QList<PrintedPage> pages = print_and_read(press, prints ? 1 : 0);
        // Printing saved the payee's amount.
        QCOMPARE(IniFile(data_folder() + "Payees.ini").read_string("Quarry Stone Co", "Amount"),
                 stored);
        if (!prints) {
            QCOMPARE(pages.size(), 0);
            QCOMPARE(BoxSeam::shown().size(), 1);
            QCOMPARE(BoxSeam::shown()[0].title, QString("Invalid Amount"));
            QVERIFY2(BoxSeam::shown()[0].text.startsWith("\"" + typed + "\" is not an amount."),
                     qPrintable(BoxSeam::shown()[0].text));
            QCOMPARE(ui()->AmountEdit->text(), typed);
            QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1000"));
            QVERIFY(register_rows().isEmpty());
            return;
        }
        QCOMPARE(pages.size(), 1);
        QVERIFY(BoxSeam::shown().isEmpty());
        QVERIFY2(pages[0].text.contains(figures) && pages[0].text.contains(words),
                 qPrintable(pages[0].text));
        QCOMPARE(register_rows().size(), 1);
        QCOMPARE(register_rows()[0].value(1), "Amount=" + stored);
        // The amount written back into the box prints the same check again.
        QCOMPARE(ui()->AmountEdit->text(), stored);
        const QList<PrintedPage> again = print_and_read(press, 1);
        QCOMPARE(again.size(), 1);
        QVERIFY(BoxSeam::shown().isEmpty());
        QVERIFY2(again[0].text.contains(figures) && again[0].text.contains(words),
                 qPrintable(again[0].text));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1002"));
    }

    // A single check on a template of several checks a page is refused: its other checks
    // would print numbered 0. Nothing prints, no number is used, nothing is recorded.
    void single_check_on_a_template_of_several_checks() {
        start_with_data_folder(
            {{"Numbers.fr3", numbers_template({"One=[CheckNumber]", "Two=[CheckNumber2]",
                                               "Three=[CheckNumber3]", "Again=[CheckNumber2]"})}});
        select_combo_item(ui()->SingleTemplateCombo, "Numbers.fr3");
        type_single_check("Prairie Flour Mills", "5", "");
        QCOMPARE(print_and_read(press_single, 0).size(), 0);
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Checks on Page Do Not Match Template"));
        QVERIFY2(BoxSeam::shown()[0].text.contains("Numbers.fr3"),
                 qPrintable(BoxSeam::shown()[0].text));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1000"));
        QVERIFY(register_rows().isEmpty());
    }

    void blank_checks_three_a_page_two_pages() {
        start_with_data_folder();
        ui()->NumberOfPagesEdit->setText("2");
        const QList<PrintedPage> pages = print_and_read(press_blank, 2);
        QCOMPARE(pages.size(), 2);
        for (const PrintedPage& page : pages)
            QVERIFY2(QFileInfo(page.file).fileName().startsWith("Check1000"),
                     qPrintable(page.file));
        for (const char* n : {"1000", "1001", "1002"}) {
            QVERIFY2(pages[0].text.contains(n), qPrintable(pages[0].text));
            QVERIFY(!pages[1].text.contains(n));
        }
        for (const char* n : {"1003", "1004", "1005"}) {
            QVERIFY2(pages[1].text.contains(n), qPrintable(pages[1].text));
            QVERIFY(!pages[0].text.contains(n));
        }
        QVERIFY(pages[0].text.contains("Riverside Bakery LLC"));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1006"));
        QCOMPARE(ui()->MultiCheckNumLabel->text(), QString("1006"));
        // Blank checks are not recorded.
        QVERIFY(register_rows().isEmpty());
    }

    // A queue that refuses jobs prints nothing: the user is told, no number is used and the
    // single check is not recorded.
    void queue_refusing_jobs_data() {
        QTest::addColumn<bool>("single");
        QTest::newRow("single check") << true;
        QTest::newRow("blank checks") << false;
    }
    void queue_refusing_jobs() {
        QFETCH(bool, single);
        start_with_data_folder();
        type_single_check("Prairie Flour Mills", "12", "");
        ui()->NumberOfPagesEdit->setText("2");
        QList<PrintedPage> pages;
        {
            const QueueRejectingJobs refusing;
            pages = print_and_read(single ? press_single : press_blank, 0);
        }
        QCOMPARE(pages.size(), 0);
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Printing Failed"));
        QCOMPARE(BoxSeam::shown()[0].text, QString("The printer CheckPDF is not accepting jobs"));
        QCOMPARE(ui()->StatusLabel->text(), QString("Nothing printed: Printing Failed"));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1000"));
        QVERIFY(register_rows().isEmpty());
    }

    void page_count_that_is_no_number_prints_one_page() {
        start_with_data_folder();
        ui()->NumberOfPagesEdit->setText("abc");
        const QList<PrintedPage> pages = print_and_read(press_blank, 1);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(ui()->NumberOfPagesEdit->text(), QString("1"));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1003"));
    }

    void negative_page_count_prints_nothing() {
        start_with_data_folder();
        ui()->NumberOfPagesEdit->setText("-2");
        QCOMPARE(print_and_read(press_blank, 0).size(), 0);
        QCOMPARE(ui()->NumberOfPagesEdit->text(), QString("-2"));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1000"));
        // The press says why nothing printed.
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Need Number of Pages"));
        QVERIFY2(BoxSeam::shown()[0].text.contains("-2"), qPrintable(BoxSeam::shown()[0].text));
    }

    // "Show Print Dialog": the dialog comes once per press, before its first page, and the
    // pages after it go to the printer chosen there.
    void print_dialog_once_per_press() {
        start_with_data_folder();
        ui()->PrintDialogCheckBox->setChecked(true);
        ui()->NumberOfPagesEdit->setText("3");
        report::DialogSeam::push_answer({true, {}, "CheckPDF"});
        QCOMPARE(print_and_read(press_blank, 3).size(), 3);
        QCOMPARE(report::DialogSeam::shown(), QStringList{"Print"});
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1009"));

        report::DialogSeam::push_answer({true, {}, "CheckPDF"});
        type_single_check("Prairie Flour Mills", "12", "");
        QCOMPARE(print_and_read(press_single, 1).size(), 1);
        QCOMPARE(report::DialogSeam::shown(), (QStringList{"Print", "Print"}));
        QCOMPARE(report::DialogSeam::unanswered(), 0);
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1010"));
    }

    // The chosen entry is no longer the toolkit's printer at its position: the engine prints
    // on the system's default printer.
    void default_printer_when_the_list_changed() {
        if (QPrinterInfo::defaultPrinterName() != "CheckPDF")
            QSKIP("CheckPDF is not the default printer");
        start_with_data_folder();
        ui()->PrinterDropdown->insertItem(0, "Ghost Printer");
        ui()->PrinterDropdown->setCurrentIndex(0);
        type_single_check("Prairie Flour Mills", "12", "");
        QCOMPARE(print_and_read(press_single, 1).size(), 1);
        QCOMPARE(MainForm->frxReport1.print_options().printer, QString("Default"));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1001"));
    }

    // After every press the status line says what went where, with the numbers that reached
    // the printer (never the next one), or why nothing printed. Driven as a user does: keys
    // into the focused fields, clicks on the tabs and buttons.
    void status_line_says_what_each_press_printed() {
        start_with_data_folder();
        QLabel* status = ui()->StatusLabel;
        type_with_keys(ui()->PayeeCombo->lineEdit(), "Prairie Flour Mills");
        type_with_keys(ui()->AmountEdit, "12");
        const auto click_single = [] {
            QTest::mouseClick(ui()->PrintSingleButton, Qt::LeftButton);
        };
        QCOMPARE(print_and_read(click_single, 1).size(), 1);
        QCOMPARE(status->text(), QString("Printed check 1000 on CheckPDF"));

        QTabBar* tabs = ui()->TabControl1->tabBar();
        const int blank_tab = ui()->TabControl1->indexOf(ui()->BlankChecksTab);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(blank_tab).center());
        type_with_keys(ui()->NumberOfPagesEdit, "2");
        const auto click_blank = [] { QTest::mouseClick(ui()->PrintButton, Qt::LeftButton); };
        QCOMPARE(print_and_read(click_blank, 2).size(), 2);
        QCOMPARE(status->text(), QString("Printed checks 1001-1006 on CheckPDF"));

        // A cancelled print dialog prints nothing and says so.
        ui()->PrintDialogCheckBox->setChecked(true);
        report::DialogSeam::push_answer({false, {}, {}});
        QCOMPARE(print_and_read(click_blank, 0).size(), 0);
        QCOMPARE(status->text(), QString("Nothing printed: the print dialog was cancelled"));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1007"));
        ui()->PrintDialogCheckBox->setChecked(false);
        back_to_main_window();

        type_with_keys(ui()->NumberOfPagesEdit, "-1");
        BoxSeam::push(mrOk);
        QCOMPARE(print_and_read(click_blank, 0).size(), 0);
        QCOMPARE(status->text(), QString("Nothing printed: Need Number of Pages"));
        QCOMPARE(BoxSeam::shown().size(), 1);
    }

    // A payee name the payee file cannot hold prints as typed; the user is told once that the
    // name is not kept in the payee list and why, and the save points after it (tab switches,
    // "Add New Account", closing) neither say it again nor write the name.
    void payee_name_the_file_cannot_hold_prints_and_is_said_once() {
        start_with_data_folder();
        const QString payees_before = read_file("Payees.ini");
        type_with_keys(ui()->PayeeCombo->lineEdit(), "Smith [Trustee]");
        type_with_keys(ui()->AmountEdit, "40");
        const QList<PrintedPage> pages =
            print_and_read([] { QTest::mouseClick(ui()->PrintSingleButton, Qt::LeftButton); }, 1);
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages[0].text.contains("Smith [Trustee]"), qPrintable(pages[0].text));
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Payee Name Not Kept"));
        const QString told = BoxSeam::shown()[0].text;
        QVERIFY2(told.contains("\"Smith [Trustee]\" prints as typed") &&
                     told.contains("cannot be kept in the payee list") &&
                     told.contains("cannot hold \"[\", \"]\""),
                 qPrintable(told));
        QCOMPARE(ui()->StatusLabel->text(), QString("Printed check 1000 on CheckPDF"));
        QCOMPARE(register_rows().value(0).value(0), QString("Name=Smith [Trustee]"));

        back_to_main_window();
        QTabBar* tabs = ui()->TabControl1->tabBar();
        const int single_tab = ui()->TabControl1->currentIndex();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(single_tab).center());
        type_with_keys(ui()->AmountEdit, "41");
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        with_dialog(AddAccountForm, ui()->AddAccountButton, [] {});
        stop_program();
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(read_file("Payees.ini"), payees_before);
    }

    // The rows of an earlier batch page leave nothing on a single check.
    void single_check_after_a_batch_has_no_address() {
        start_with_data_folder();
        for (int k = 1; k <= 4; ++k) {
            state().batch_rows[k].payname = "Batch Payee";
            state().batch_rows[k].payaddress = "77 Batch Road";
            state().batch_rows[k].check_number = 4242;
        }
        type_single_check("Fresh Payee", "3", "");
        const QList<PrintedPage> pages = print_and_read(press_single, 1);
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages[0].text.contains("Fresh Payee"), qPrintable(pages[0].text));
        QVERIFY(!pages[0].text.contains("Batch"));
        QVERIFY(!pages[0].text.contains("4242"));
    }

    // The register went missing after start-up: the check prints and is numbered, the user is
    // told, and nothing is appended anywhere.
    // A register that refuses the row: the check is on paper, so its number is used, and the
    // user is told which check the register lacks.
    void register_refusing_the_printed_check() {
        start_with_data_folder();
        make_register_refuse_rows();
        type_single_check("Prairie Flour Mills", "12", "");
        QCOMPARE(print_and_read(press_single, 1).size(), 1);
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1001"));
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Cannot Save to Database"));
        QVERIFY2(BoxSeam::shown()[0].text.contains("check 1000"),
                 qPrintable(BoxSeam::shown()[0].text));
        QVERIFY(register_rows().isEmpty());
    }

    // The next number must be on disk once a check is on paper: a program that is ended
    // without closing (a crash, a power cut, a killed session) otherwise starts again at the
    // old number and prints the same check numbers a second time.
    void next_number_on_disk_once_printed_data() {
        QTest::addColumn<bool>("single");
        QTest::newRow("single check") << true;
        QTest::newRow("blank checks") << false;
    }
    void next_number_on_disk_once_printed() {
        QFETCH(bool, single);
        start_with_data_folder();
        type_single_check("Prairie Flour Mills", "12", "");
        QCOMPARE(print_and_read(single ? press_single : press_blank, 1).size(), 1);
        const QString next = single ? "1001" : "1003";
        QCOMPARE(ui()->AccountCheckNumEdit->text(), next);
        QCOMPARE(IniFile(settings_path()).read_string("Main", "AccountCheckNumber"), next);
    }

    void register_missing_when_recording() {
        start_with_data_folder();
        QFile::remove(register_path());
        type_single_check("Prairie Flour Mills", "12", "");
        QCOMPARE(print_and_read(press_single, 1).size(), 1);
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1001"));
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Database file not found"));
        QCOMPARE(BoxSeam::shown()[0].text, register_path());
        QVERIFY(!QFile::exists(register_path()));
    }

    // Checks printed after the register window was shown appear in its list when it opens
    // again, as its "Last 30" filter lists them (newest first), and "Delete" asks for and removes
    // exactly those.
    void register_window_lists_the_checks_printed_since() {
        start_with_data_folder();
        auto open_register_window = [](const std::function<void()>& act) {
            ui()->TabControl1->setCurrentIndex(4);
            with_dialog(ExportForm3, ui()->DatabaseButton, act);
            ui()->TabControl1->setCurrentIndex(2);
        };
        int before = -1;
        open_register_window([&before] { before = ExportForm3->grid()->row_count() - 1; });
        QCOMPARE(before, 0);
        for (const QString& payee :
             {QStringLiteral("First Payee"), QStringLiteral("Second Payee")}) {
            type_single_check(payee, "12", "");
            QCOMPARE(print_and_read(press_single, 1).size(), 1);
        }
        QStringList listed;
        BoxSeam::push(mrYes);
        open_register_window([&listed] {
            const RegisterGridModel& grid = *ExportForm3->grid();
            for (int row = 1; row < grid.row_count(); ++row)
                listed << grid.cell(CheckNumCol, row) + " " + grid.cell(NameCol, row);
            QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->DeleteButton, Qt::LeftButton);
        });
        QCOMPARE(listed, (QStringList{"1001 Second Payee", "1000 First Payee"}));
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("2 records"));
        QVERIFY(register_rows().isEmpty());
    }
};

LEDGERWICK_TEST_MAIN(TestPrintChecks)
#include "test_print_checks.moc"
