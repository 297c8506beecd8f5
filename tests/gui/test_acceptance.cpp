// What a new user does, end to end, on the whole program: each flow is one run of the program
// from start to close, driven through its windows, on the data folder that
// scripts/seed-data-folder.sh makes (the step scripts/run.sh takes for a new user). The flows
// build on each other in order; the last restarts and finds everything as it was left.
#include "AddAccountUnit.h"
#include "CustomVars.h"
#include "EditPayee.h"
#include "ExportUnit3.h"
#include "Help1Unit.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MyFileOpsFMX.h"
#include "MymessageFMX.h"
#include "PrintFixture.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_AddAccountUnit.h"
#include "ui_CustomVars.h"
#include "ui_EditPayee.h"
#include "ui_ExportUnit3.h"
#include "ui_Help1Unit.h"
#include "ui_MainUnit.h"

#include "html/HtPanel.h"
#include "report/DialogSeam.h"
#include "report/designer/Designer.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QPrinterInfo>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

using namespace program_fixture;

namespace {

// The new account and payee, as the user types them.
const QString kAccount = "Payroll";
const QString kHolder = "Harbor Dental Group";
const QStringList kHolderLines{"Harbor Dental Group", "88 Quay Road", "Portland, ME 04101"};
const QStringList kBankLines{"Casco Savings Bank", "Portland, ME"};
const QString kBankCode = "52-117/112";
const QString kRouting = "011200365";
const QString kBankAccount = "7730019284";
const QString kPayee = "Casco Bay Linen";
const QString kAmountTyped = "1834.6";
const QString kMemo = "Linen service";
const QStringList kCustomNames{"Invoice", "Route"};
const QStringList kCustomValues{"INV-2291", "North 4"};
const QDate kCheckDate(2026, 11, 2);
const QStringList kBatchPayees{"Gulf of Maine Seafood", "Pine Tree Paper"};
const QString kEditedPayee = "Casco Bay Linen & Uniform";

Ui::TMainForm* ui() {
    return WindowTestAccess::ui(MainForm);
}

void show_tab(QWidget* tab) {
    ui()->TabControl1->setCurrentWidget(tab);
}

// Ticks a check box with a click on its box, unless it is ticked already.
void tick(QCheckBox* box) {
    if (!box->isChecked())
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
}

bool write_text(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

void type_into(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

void type_lines(QWidget* memo, const QStringList& lines) {
    type_into(memo, lines.first());
    for (const QString& line : lines.mid(1)) {
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, line);
    }
}

// Chooses an entry of a list box by its text from its drop-down, as a user does.
void choose(QComboBox* combo, const QString& text) {
    choose_from_list(combo, combo->findText(text));
    QCOMPARE(combo->currentText(), text);
}

// The check numbers the register window lists, top to bottom.
QStringList listed_numbers() {
    const RegisterGridModel& grid = *ExportForm3->grid();
    QStringList numbers;
    for (int row = 1; row < grid.row_count(); ++row)
        numbers << grid.cell(CheckNumCol, row);
    return numbers;
}

// A double-click on a cell of the register window's list, as the mouse makes it.
void double_click_cell(int column, int row) {
    QTableView* view = WindowTestAccess::ui(ExportForm3)->CheckGrid;
    const QModelIndex index = ExportForm3->grid()->index(RegisterGridModel::model_row(row), column);
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Whether a line of the help page with this text lies inside the help window's view.
bool help_line_in_view(const QString& text) {
    HtPanel* panel = WindowTestAccess::ui(HelpForm)->HtPanel1;
    QTextDocument* doc = panel->document();
    const int top = panel->verticalScrollBar()->value();
    const int height = panel->viewport()->height();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.text().trimmed() != text)
            continue;
        const QRectF rect = doc->documentLayout()->blockBoundingRect(b);
        return rect.top() >= top && rect.bottom() <= top + height;
    }
    return false;
}

} // namespace

class TestAcceptance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        remove_data_folder();
        QProcess seed;
        seed.start(test_support::source_dir() + "/scripts/seed-data-folder.sh",
                   {LEDGERWICK_BUILT_STARTER_DIR});
        QVERIFY(seed.waitForFinished(60000));
        QCOMPARE(seed.exitCode(), 0);
        QVERIFY(QFileInfo::exists(settings_path()));
        QVERIFY(QPrinterInfo::availablePrinterNames().contains("CheckPDF"));
    }
    void init() {
        print_fixture::arm_seams();
        FileDialogSeam::clear();
        FileDialogSeam::arm();
    }
    void cleanup() {
        print_fixture::stop_and_disarm();
        FileDialogSeam::disarm();
        for (const ShownBox& box : BoxSeam::shown())
            QVERIFY2(box.answered, qPrintable(box.title + ": " + box.text));
    }

    void add_an_account() {
        start_program();
        show_tab(ui()->AccountsTab);
        with_dialog(AddAccountForm, ui()->AddAccountButton, [] {
            QTest::keyClicks(WindowTestAccess::ui(AddAccountForm)->NewAccountEdit, kAccount);
            QTest::mouseClick(WindowTestAccess::ui(AddAccountForm)->AddButton, Qt::LeftButton);
        });
        QCOMPARE(ui()->AccountCombo->currentText(), kAccount);
        type_into(ui()->NameEdit, kHolder);
        type_lines(ui()->NameMemo, kHolderLines);
        type_into(ui()->BankCodeEdit, kBankCode);
        type_into(ui()->RoutingNumberEdit, kRouting);
        type_into(ui()->BankAccountNumberEdit, kBankAccount);
        type_lines(ui()->BankMemo, kBankLines);
        type_into(ui()->AccountCheckNumEdit, "5001");
    }

    void add_a_payee_with_custom_items() {
        start_program();
        QCOMPARE(ui()->AccountCombo->currentText(), kAccount);
        show_tab(ui()->TabItem4);
        with_dialog(EditPayeeForm, ui()->Button2, [] {
            QTest::keyClicks(WindowTestAccess::ui(EditPayeeForm)->AddPayeeEdit, kPayee);
            QTest::mouseClick(WindowTestAccess::ui(EditPayeeForm)->AddButton, Qt::LeftButton);
        });
        choose(ui()->PayeeCombo, kPayee);
        type_into(ui()->AmountEdit, kAmountTyped);
        type_into(ui()->PayeeMemoEdit, kMemo);
        with_dialog(VarForm, ui()->CustomButton, [] {
            for (int n = 1; n <= kCustomNames.size(); ++n) {
                type_into(VarForm->field_name_edit(n), kCustomNames[n - 1]);
                type_into(VarForm->value_edit(n), kCustomValues[n - 1]);
            }
            QTest::mouseClick(WindowTestAccess::ui(VarForm)->SaveCustomButton, Qt::LeftButton);
        });
    }

    void print_a_single_check() {
        start_program();
        show_tab(ui()->SettingsTab);
        choose(ui()->PrinterDropdown, "CheckPDF");
        show_tab(ui()->TabItem4);
        choose(ui()->PayeeCombo, kPayee);
        QCOMPARE(ui()->AmountEdit->text(), QString("1834.60"));
        ui()->DateEdit->setDate(kCheckDate);
        tick(ui()->UseSingleDatabaseCheckBox);
        const QList<print_fixture::PrintedPage> pages = print_fixture::print_and_read(
            [] { QTest::mouseClick(ui()->PrintSingleButton, Qt::LeftButton); }, 1);
        QCOMPARE(pages.size(), 1);
        const QString& text = pages[0].text;
        QStringList expected = kHolderLines + kBankLines;
        expected << kBankCode << "5001"
                 << "11-02-2026" << kPayee << "1,834.60"
                 << "ONE THOUSAND EIGHT HUNDRED THIRTY FOUR and 60/100" << kMemo
                 << "A" + kRouting + "A" << kBankAccount + "C"
                 << "C5001C";
        for (const QString& field : expected)
            QVERIFY2(text.contains(field), qPrintable(field + " is not in: " + text));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("5002"));
        QCOMPARE(register_rows(), (QList<QStringList>{{"Name=" + kPayee, "Amount=1834.60",
                                                       "CheckDate=2026-11-02", "CheckNumber=5001",
                                                       "Memo=" + kMemo, "Account=" + kAccount}}));
    }

    void print_two_pages_of_blank_checks() {
        start_program();
        show_tab(ui()->BlankChecksTab);
        type_into(ui()->NumberOfPagesEdit, "2");
        const QList<print_fixture::PrintedPage> pages = print_fixture::print_and_read(
            [] { QTest::mouseClick(ui()->PrintButton, Qt::LeftButton); }, 2);
        QCOMPARE(pages.size(), 2);
        for (int page = 0; page < 2; ++page) {
            const QString& text = pages[page].text;
            QVERIFY2(text.contains(kHolder) && text.contains("A" + kRouting + "A"),
                     qPrintable(text));
            for (int n = 5002 + 3 * page; n < 5005 + 3 * page; ++n)
                QVERIFY2(text.contains("C" + QString::number(n) + "C"), qPrintable(text));
        }
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("5008"));
        QCOMPARE(register_rows().size(), 1);
    }

    void run_a_csv_batch_to_the_printer_and_into_one_pdf() {
        start_program();
        show_tab(ui()->BatchPrintingTab);
        QVERIFY(write_text(data_folder() + "november.csv",
                           "Name,Amount,Date,Memo\n" + kBatchPayees[0] +
                               ",412.75,11/3/2026,"
                               "Order 77\n" +
                               kBatchPayees[1] + ",89.1,11/4/2026,Stationery\n"));
        FileDialogSeam::push(data_folder() + "november.csv");
        QTest::mouseClick(ui()->CVSButton, Qt::LeftButton);
        tick(ui()->UseBatchDatabaseCheckBox);
        QCOMPARE(ui()->NumRowsLabel->text(), QString("2 rows"));

        const QList<print_fixture::PrintedPage> pages = print_fixture::print_and_read(
            [] { QTest::mouseClick(ui()->RunBatchButton, Qt::LeftButton); }, 2);
        QCOMPARE(pages.size(), 2);
        const QStringList printed[] = {
            {kBatchPayees[0], "412.75", "11-03-2026", "Order 77", "C5008C"},
            {kBatchPayees[1], "89.10", "11-04-2026", "Stationery", "C5009C"}};
        for (int page = 0; page < 2; ++page)
            for (const QString& field : printed[page])
                QVERIFY2(pages[page].text.contains(field),
                         qPrintable(field + " is not in: " + pages[page].text));

        report::DialogSeam::push_answer({true, {}, {}});
        QTest::mouseClick(ui()->Button1, Qt::LeftButton);
        const QString pdf = data_folder() + "pdf/Check5010-5011.pdf";
        QVERIFY2(QFileInfo::exists(pdf),
                 qPrintable(QDir(data_folder() + "pdf").entryList().join(", ")));
        const QString text = test_support::pdf_text(pdf).simplified();
        for (const QString& field :
             {kBatchPayees[0], kBatchPayees[1], QString("C5010C"), QString("C5011C")})
            QVERIFY2(text.contains(field), qPrintable(field + " is not in: " + text));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("5012"));
        QCOMPARE(register_rows().size(), 5);
    }

    void edit_a_check_in_the_register_and_export_it() {
        start_program();
        with_dialog(ExportForm3, ui()->DatabaseButton, [] {
            Ui::TExportForm3* form = WindowTestAccess::ui(ExportForm3);
            form->CustomRadio->setChecked(true);
            form->DateEdit1->setDate(QDate(2026, 11, 1));
            form->DateEdit2->setDate(QDate(2026, 11, 30));
            choose(form->ExportAccountsComboBox, kAccount);
            QTest::mouseClick(form->FilterButton, Qt::LeftButton);
            QCOMPARE(listed_numbers(), (QStringList{"5011", "5010", "5009", "5008", "5001"}));

            BoxSeam::push(BoxAnswer{mrSave, kEditedPayee, false});
            double_click_cell(NameCol, listed_numbers().indexOf("5001") + 1);
            QCOMPARE(register_rows()[0][0], "Name=" + kEditedPayee);

            FileDialogSeam::push("november-checks.csv");
            QTest::mouseClick(form->ExportButton, Qt::LeftButton);
            const QList<QStringList> records =
                test_support::read_csv(read_file("november-checks.csv"));
            QCOMPARE(records.size(), 6);
            auto has = [&records](const QString& a, const QString& b) {
                return std::any_of(records.cbegin(), records.cend(), [&](const QStringList& r) {
                    return r.contains(a) && r.contains(b);
                });
            };
            QVERIFY(has(kEditedPayee, "5001"));
            QVERIFY(has(kBatchPayees[0], "5008") && has(kBatchPayees[1], "5011"));
            QTest::mouseClick(form->CloseButton, Qt::LeftButton);
        });
    }

    void edit_a_starter_template_and_print_with_the_change() {
        start_program();
        show_tab(ui()->SettingsTab);
        choose(ui()->EditTemplateCombo, "Single Check.fr3");
        report::designer::Designer::set_open_hook([](report::designer::Designer& designer) {
            designer.select_object("DateLabel");
            designer.text_editor()->setPlainText("Dated");
            designer.action("saveAction")->trigger();
            designer.action("closeAction")->trigger();
        });
        QTest::mouseClick(ui()->EditTemplateButton, Qt::LeftButton);
        report::designer::Designer::set_open_hook({});

        show_tab(ui()->TabItem4);
        choose(ui()->PayeeCombo, kPayee);
        const QList<print_fixture::PrintedPage> pages = print_fixture::print_and_read(
            [] { QTest::mouseClick(ui()->PrintSingleButton, Qt::LeftButton); }, 1);
        QCOMPARE(pages.size(), 1);
        for (const QString& field : {QString("Dated"), kPayee, QString("C5012C")})
            QVERIFY2(pages[0].text.contains(field),
                     qPrintable(field + " is not in: " + pages[0].text));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("5013"));
    }

    void open_help_at_each_tab() {
        start_program();
        const QStringList headings{"Accounts", "Blank Checks", "Single Check", "Batch Printing",
                                   "Settings"};
        for (int tab = 0; tab < ui()->TabControl1->count(); ++tab) {
            ui()->TabControl1->setCurrentIndex(tab);
            QTest::mouseClick(ui()->HelpBatchButton, Qt::LeftButton);
            QVERIFY(QTest::qWaitForWindowExposed(HelpForm));
            QTRY_VERIFY2(help_line_in_view(headings[tab]), qPrintable(headings[tab]));
        }
        HelpForm->close();
    }

    void restart_finds_everything_as_left() {
        start_program();
        QCOMPARE(ui()->AccountCombo->currentText(), kAccount);
        QCOMPARE(ui()->NameEdit->text(), kHolder);
        QCOMPARE(ui()->NameMemo->toPlainText(), kHolderLines.join('\n'));
        QCOMPARE(ui()->BankMemo->toPlainText(), kBankLines.join('\n'));
        QCOMPARE(ui()->BankCodeEdit->text(), kBankCode);
        QCOMPARE(ui()->RoutingNumberEdit->text(), kRouting);
        QCOMPARE(ui()->BankAccountNumberEdit->text(), kBankAccount);
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("5013"));
        QCOMPARE(ui()->UseSingleDatabaseCheckBox->isChecked(), true);
        QCOMPARE(ui()->UseBatchDatabaseCheckBox->isChecked(), true);
        QCOMPARE(ui()->PrinterDropdown->currentText(), QString("CheckPDF"));
        QCOMPARE(ui()->AccountCombo->findText("Operating") >= 0, true);

        show_tab(ui()->TabItem4);
        choose(ui()->PayeeCombo, kPayee);
        QCOMPARE(ui()->AmountEdit->text(), QString("1834.60"));
        QCOMPARE(ui()->PayeeMemoEdit->toPlainText(), kMemo);
        with_dialog(VarForm, ui()->CustomButton, [] {
            for (int n = 1; n <= kCustomNames.size(); ++n) {
                QCOMPARE(VarForm->field_name_edit(n)->text(), kCustomNames[n - 1]);
                QCOMPARE(VarForm->value_edit(n)->text(), kCustomValues[n - 1]);
            }
        });
        QCOMPARE(register_rows().size(), 6);
        QCOMPARE(register_rows()[0][0], "Name=" + kEditedPayee);
        QCOMPARE(ui()->CSVFileEdit->text(), data_folder() + "november.csv");
    }
};

LEDGERWICK_TEST_MAIN(TestAcceptance)
#include "test_acceptance.moc"
