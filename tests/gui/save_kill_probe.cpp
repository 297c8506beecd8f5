// Runs the program's own save paths in a loop until it is killed: one account, the global
// settings, one payee with its custom items, a few register rows and a PDF export, each round
// writing values that carry the round's number (KillProbeValues.h). Before each step it prints
// "begin <step> <round>", after a whole round "done <round>", so the test that kills it knows
// what was under way. Started on a data folder the test made; the first round is argv[1].
#include "CustomVars.h"
#include "ExportUnit3.h"
#include "KillProbeValues.h"
#include "LedgerwickOps.h"
#include "LedgerwickOps2.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "Program.h"
#include "WindowTestAccess.h"
#include "ui_MainUnit.h"

#include "report/DialogSeam.h"
#include "report/PdfExport.h"
#include "report/Report.h"

#include <QApplication>
#include <QTest>
#include <cstdio>

namespace {

void say(const char* what, int round) {
    std::printf("%s %d\n", what, round);
    std::fflush(stdout);
}

void fill_account(int n) {
    Ui::TMainForm* ui = WindowTestAccess::ui(MainForm);
    const QMap<QString, QString> v = kill_probe::account_values(n);
    ui->NameEdit->setText(v["Name"]);
    ui->NameMemo->setPlainText(v["NameInfo"].chopped(1));
    ui->BankCodeEdit->setText(v["BankCode"]);
    ui->RoutingNumberEdit->setText(v["RoutingNumber"]);
    ui->BankAccountNumberEdit->setText(v["BankAccountNumber"]);
    ui->BankMemo->setPlainText(v["BankInfo"].chopped(1));
    ui->AccountCheckNumEdit->setText(v["AccountCheckNumber"]);
    ui->CSVFileEdit->setText(v["CSVFile"]);
    ui->PlacesSpinBox->setValue(v["Places"].toInt());
    ui->AsterickCheckBox->setChecked(v["UseAsterisk"] == "1");
    ui->NumBatchChecksOnPage->setValue(v["BatchChecksOnPage"].toInt());
    ui->NumBlankChecksSpinBox->setValue(v["NumBlankChecksOnPage"].toInt());
}

void fill_settings(int n) {
    const QMap<QString, QString> v = kill_probe::settings_values(n);
    ExportForm3->set_export_file(v["ExportFile"]);
    WindowTestAccess::ui(MainForm)->PrintDialogCheckBox->setChecked(v["PrintDialog"] == "1");
    set_date_format_radio(v["DateFormat"].toInt());
}

void fill_payee(int n) {
    Ui::TMainForm* ui = WindowTestAccess::ui(MainForm);
    const QMap<QString, QString> v = kill_probe::payee_values(n);
    set_payee_text(kill_probe::kPayee);
    ui->AmountEdit->setText(v["Amount"]);
    ui->PayeeMemoEdit->setPlainText(v["Memo"].chopped(1));
}

void save_custom_items(int n) {
    for (int k = 1; k <= 8; ++k) {
        VarForm->value_edit(k)->setText(kill_probe::custom_item(k, n));
        VarForm->field_name_edit(k)->setText(kill_probe::custom_field_name(k));
    }
    state().custom_items_changed = true;
    VarForm->SaveCustomButtonClick();
}

void append_rows(int n) {
    if (!open_database())
        qFatal("the register does not open");
    QList<RegisterRow> rows;
    for (int i = 0; i < kill_probe::kRowsPerAppend; ++i)
        rows << RegisterRow{kill_probe::kPayee, QString::number(n) + ".25",  "2026-01-15",
                            QString::number(n), "row " + QString::number(i), kill_probe::kAccount};
    append_register_rows(rows);
}

void export_pdf(report::Report& report, int n) {
    report.set_value_callback([n](const QString& name) -> std::optional<QString> {
        if (name == "Round")
            return QString::number(n);
        return std::nullopt;
    });
    for (int page = 0; page < kill_probe::kPdfPages; ++page)
        if (!report.prepare(page == 0))
            qFatal("the PDF template does not lay out");
    report::PdfExport& pdf = MainForm->frxPDFExport1;
    pdf.settings().file_name = state().data_folder + kill_probe::kPdfName;
    pdf.settings().show_dialog = false;
    pdf.settings().show_progress = false;
    if (pdf.export_report(report) != report::ExportResult::Written)
        qFatal("the PDF export failed: %s", qPrintable(pdf.error_text()));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Ledgerwick");
    if (argc != 2)
        return 2;
    // A box nobody answers would stop the loop: every box is answered, none is expected.
    BoxSeam::arm();
    report::DialogSeam::arm();
    reset_state();
    create_forms();
    MainForm->show();
    MainForm->activateWindow();
    if (!QTest::qWaitForWindowActive(MainForm))
        return 3;

    report::Report report;
    if (!report.load_from_file(state().data_folder + "Kill Test.fr3"))
        return 4;
    for (int n = QString(argv[1]).toInt();; ++n) {
        say("begin account", n);
        fill_account(n);
        save_account(kill_probe::kAccount);
        say("begin settings", n);
        fill_settings(n);
        save_settings();
        say("begin payee", n);
        fill_payee(n);
        save_payee(kill_probe::kPayee);
        say("begin custom", n);
        save_custom_items(n);
        say("begin register", n);
        append_rows(n);
        say("begin pdf", n);
        export_pdf(report, n);
        say("done", n);
        if (!BoxSeam::shown().isEmpty())
            qFatal("a box opened: %s %s", qPrintable(BoxSeam::shown().constLast().title),
                   qPrintable(BoxSeam::shown().constLast().text));
    }
}
