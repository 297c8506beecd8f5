// The starter check templates filled by the program's values: declared variables, values asked
// while preparing, and the checks read back from a PDF export and from the CheckPDF queue.
#include "DataUnit.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_MainUnit.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace program_fixture;

namespace {

// LastAccount selects the section [Operating], so its values are the ones printed on the checks.
// The PDF tests look for this name and routing number, so a change here needs the same change
// there.
const char* kSettings = "[Ledgerwick]\nLastAccount=Operating\nLastTab=2\n"
                        "[Operating]\nName=Riverside Bakery LLC\n"
                        "NameInfo=412 Mill Street;Springfield, IL 62701;\n"
                        "BankInfo=First Prairie Bank;\nRoutingNumber=071923459\n"
                        "BankAccountNumber=004581237\nAccountCheckNumber=1001\nUseAsterisk=1\n";

void copy_starter_templates() {
    const QString starter = test_support::source_dir() + "/starter/";
    // QFile::copy refuses to overwrite, so the data folder must not hold these templates yet. A
    // failed QVERIFY leaves only this helper; init still goes on to start the program.
    for (const char* name : {"Single Check.fr3", "Three Blank Checks.fr3"})
        QVERIFY(QFile::copy(starter + name, data_folder() + name));
}

void fill_row(int k, const QString& payee, const QString& amount, int number) {
    batch_row& row = state().batch_rows[k];
    row.payname = payee;
    row.payamount = amount;
    row.paydate = "12-17-2026";
    row.paymemo = "Invoice 4471";
    row.check_number = number;
}

// Needs a report that is already prepared. The dialog is switched off so that the export does not
// wait for a user.
QString export_pdf(const QString& file) {
    report::PdfSettings& pdf = MainForm->frxPDFExport1.settings();
    pdf.show_dialog = false;
    pdf.file_name = file;
    // QVERIFY returns no value and cannot be used here, so a failed export gives an empty text and
    // the caller's contains() check fails instead.
    if (MainForm->frxPDFExport1.export_report(MainForm->frxReport1) !=
        report::ExportResult::Written)
        return {};
    return test_support::pdf_text(file);
}

// pdftotext -layout keeps a line's words apart by blanks of any width.
QString squeezed(const QString& text) {
    // Line breaks count as blanks too, so an amount in words is found even when it wraps onto a
    // second line.
    return text.simplified();
}

} // namespace

// Each test runs a freshly started program and keeps one order: load the template, declare its
// variables, fill the rows, prepare, then export or print. Rows filled after prepare() would come
// too late, because the values are asked during it.
class TestReportVariables : public QObject {
    Q_OBJECT
private slots:
    void init() {
        BoxSeam::clear();
        BoxSeam::arm();
        // The settings and templates must be in place before the program starts and reads its
        // folder.
        make_data_folder({{"Ledgerwick.ini", kSettings}});
        copy_starter_templates();
        start_program();
        clear_batch_rows();
    }
    // QtTest calls this after a failed test as well. The seam stays armed until the program has
    // stopped, so a box shown while closing is still caught.
    void cleanup() {
        stop_program();
        BoxSeam::disarm();
    }

    void declared_variables() {
        QVERIFY(MainForm->frxReport1.load_from_file(data_folder() + "Single Check.fr3"));
        DataModule1->make_template_variables();
        QStringList names;
        for (const report::Variable& v : MainForm->frxReport1.variables()) {
            names << v.name;
            // Nothing has been prepared, so every variable still holds the "1" it was declared
            // with.
            QCOMPARE(v.value, QString("1"));
        }
        // 44 names in order: a heading at 0, the fixed variables at 1 to 34, a heading at 35 and
        // the custom ones at 36 to 43. Both headings start with a blank.
        QCOMPARE(names.size(), 1 + 34 + 1 + 8);
        QCOMPARE(names.first(), QString(" Ledgerwick"));
        QCOMPARE(names.mid(1, 34), fixed_report_variables());
        QCOMPARE(names[35], QString(" Custom"));
        QCOMPARE(names.last(), QString("Custom8"));
    }

    void single_check_exports_filled() {
        QVERIFY(MainForm->frxReport1.load_from_file(data_folder() + "Single Check.fr3"));
        DataModule1->make_template_variables();
        fill_row(1, "Prairie Flour Mills", "1250.00", 1001);
        QVERIFY(MainForm->frxReport1.prepare());
        QTemporaryDir dir;
        const QString text = squeezed(export_pdf(dir.filePath("check.pdf")));
        // The first check prints the whole text on failure, which also shows an empty export.
        QVERIFY2(text.contains("Prairie Flour Mills"), qPrintable(text));
        QVERIFY(text.contains("***1,250.00"));
        QVERIFY(text.contains("ONE THOUSAND TWO HUNDRED FIFTY and 00/100"));
        QVERIFY(text.contains("Riverside Bakery LLC"));
        QVERIFY(text.contains("12-17-2026"));
        QVERIFY(text.contains("071923459"));
        QVERIFY(text.contains("1001"));
        QVERIFY(!WindowTestAccess::page_extra_numbers(MainForm).uses_check2);
    }

    // A value is printed as it is, never read again as a variable.
    void value_text_is_not_scanned_again() {
        QVERIFY(MainForm->frxReport1.load_from_file(data_folder() + "Single Check.fr3"));
        DataModule1->make_template_variables();
        // The payee is spelled like a declared variable. If values were scanned again, the check
        // would show 004581237 in its place.
        fill_row(1, "[BankAccountNumber]", "5.00", 1002);
        QVERIFY(MainForm->frxReport1.prepare());
        QTemporaryDir dir;
        QVERIFY(export_pdf(dir.filePath("check.pdf")).contains("[BankAccountNumber]"));
    }

    void blank_checks_ask_for_their_extra_numbers() {
        QVERIFY(MainForm->frxReport1.load_from_file(data_folder() + "Three Blank Checks.fr3"));
        DataModule1->make_template_variables();
        // A reference, so the marks that prepare() sets can be read through it afterwards.
        ExtraCheckNumbers& asked = WindowTestAccess::page_extra_numbers(MainForm);
        asked = ExtraCheckNumbers{};
        for (int k = 1; k <= 3; ++k)
            state().batch_rows[k].check_number = 2000 + k;
        QVERIFY(MainForm->frxReport1.prepare());
        QVERIFY(asked.uses_check2);
        QVERIFY(asked.uses_check3);
        // Three checks on the page ask for a second and a third number, but not for a fourth.
        QVERIFY(!asked.uses_check4);
    }

    void single_check_prints_on_the_queue() {
        QVERIFY(MainForm->frxReport1.load_from_file(data_folder() + "Single Check.fr3"));
        DataModule1->make_template_variables();
        fill_row(1, "Springfield Electric Co-op", "318.42", 1003);
        QVERIFY(MainForm->frxReport1.prepare());
        const test_support::QueueWatch queue;
        // The machine needs a print queue of this name.
        MainForm->frxReport1.print_options().printer = "CheckPDF";
        MainForm->frxReport1.print_options().show_dialog = false;
        QCOMPARE(MainForm->frxReport1.print(), report::PrintResult::Printed);
        const QStringList pdfs = queue.pdfs(1);
        // Stops the test before first() is called on an empty list.
        QCOMPARE(pdfs.size(), 1);
        const QString text = squeezed(test_support::pdf_text(pdfs.first()));
        QVERIFY2(text.contains("Springfield Electric Co-op"), qPrintable(text));
        QVERIFY(text.contains("THREE HUNDRED EIGHTEEN and 42/100"));
    }
};

LEDGERWICK_TEST_MAIN(TestReportVariables)
#include "test_report_variables.moc"
