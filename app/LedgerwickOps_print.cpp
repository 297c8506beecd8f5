// Single and blank check printing: the printer choice, the tests a print request must pass and
// the check row a single check is printed from.
#include "CustomVars.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "ui_MainUnit.h"

#include <QLineEdit>
#include <QLocale>

QString get_printer_name() {
    const QComboBox* list = MainForm->ui->PrinterDropdown;
    if (list->count() == 0 || list->currentIndex() < 0)
        return QString();
    return list->itemText(list->currentIndex());
}

QString engine_printer_name(const QString& chosen, const QString& device_name) {
    return device_name == chosen ? chosen : QStringLiteral("Default");
}

PrintRequestProblem check_print_request(const PrintRequest& request) {
    if (request.template_name.isEmpty())
        return PrintRequestProblem::NoTemplate;
    if (request.printer_index < 0)
        return PrintRequestProblem::NoPrinterChosen;
    if (request.printer_name.isEmpty())
        return PrintRequestProblem::NoPrinterName;
    if (!request.template_exists)
        return PrintRequestProblem::TemplateMissing;
    if (request.starting_number < 1)
        return PrintRequestProblem::NoStartingNumber;
    // A check is a payment order: an amount that does not read as the user wrote it ("1e6",
    // "-5", "12,50" in English) is refused, never printed as some other amount.
    if (!read_plain_amount(request.amount, QLocale()))
        return PrintRequestProblem::InvalidAmount;
    // Words and figures of a check must never differ, so an amount the words cannot carry stops
    // the check before it is printed, numbered or recorded.
    if (amount_too_large(request.amount))
        return PrintRequestProblem::AmountTooLarge;
    return PrintRequestProblem::None;
}

void show_print_request_problem(PrintRequestProblem problem, const QString& template_path,
                                const QString& amount) {
    switch (problem) {
    case PrintRequestProblem::None:
        return;
    case PrintRequestProblem::NoTemplate:
        show_app_message("Need Template File", QString(), 0);
        return;
    case PrintRequestProblem::NoPrinterChosen:
        show_app_message("Need to Choose Printer",
                         "Choose the printer in the list on the Settings tab.", 0);
        return;
    case PrintRequestProblem::NoPrinterName:
        show_toolkit_message("Need Printer Name");
        return;
    case PrintRequestProblem::TemplateMissing:
        show_app_message("Cannot Find Report File", template_path, 0);
        return;
    case PrintRequestProblem::NoStartingNumber:
        show_app_message("Need Starting Check Number", QString(), 0);
        return;
    case PrintRequestProblem::InvalidAmount:
        show_app_message("Invalid Amount", invalid_amount_text(amount, QLocale()), 0);
        return;
    case PrintRequestProblem::AmountTooLarge:
        show_app_message("Amount Too Large", amount, 0);
        return;
    }
}

void fill_row_from_form(int n) {
    Ui::TMainForm* ui = MainForm->ui;
    batch_row& row = state().batch_rows[n];
    row.check_number = to_int_or_zero(ui->AccountCheckNumEdit->text());
    row.payname = ui->PayeeCombo->currentText();
    row.payamount = normalize_amount(ui->AmountEdit->text());
    row.paydate = format_date(check_date_kind, ui->DateEdit->date(), get_date_format());
    row.paymemo = ui->PayeeMemoEdit->toPlainText();
    batch_row& first = state().batch_rows[1];
    for (int k = 1; k <= 8; ++k)
        first.Custom(k) = semicolons_to_lines(VarForm->value_edit(k)->text());
}
