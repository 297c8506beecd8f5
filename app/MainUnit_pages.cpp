// The one routine every page of checks goes through, for single checks, blank pages and CSV
// batches alike: the request, the template, the slots a page uses, the print dialog, the
// printer and the check numbers a page takes or gives back.
#include "MainUnit.h"

#include "DataUnit.h"
#include "LedgerwickOps.h"
#include "LedgerwickOps2.h"
#include "LedgerwickTypes.h"
#include "MyFileOpsFMX.h"
#include "ui_MainUnit.h"

#include "report/ReportTemplate.h"

#include <QFileInfo>
#include <QPrinterInfo>

bool TMainForm::check_press_request(PagePress& press, int template_kind, qint32 starting_number,
                                    const QString& amount) {
    PrintRequest request;
    get_template_name(template_kind, request.template_name);
    request.printer_index = ui->PrinterDropdown->currentIndex();
    request.printer_name = get_printer_name();
    press.template_name = request.template_name;
    press.template_path = qualify_file_name(request.template_name, state().data_folder);
    request.template_exists = QFileInfo(press.template_path).isFile();
    request.starting_number = starting_number;
    request.amount = amount;
    const PrintRequestProblem problem = check_print_request(request);
    if (problem == PrintRequestProblem::None)
        return true;
    m_tally.stop_reason = print_request_problem_title(problem);
    show_print_request_problem(problem, press.template_path, amount);
    return false;
}

void TMainForm::hide_numbers_of_empty_slots(const std::array<bool, 4>& numbered) {
    const report::ReportTemplate* loaded = frxReport1.report_template();
    if (!loaded)
        return;
    if (auto edited = without_numbers_of_empty_slots(*loaded, numbered))
        frxReport1.set_template(std::move(edited));
}

QString TMainForm::press_printer(PagePress& press) {
    if (press.printer.isEmpty()) {
        // The toolkit's printer at the chosen entry's position; a list that changed since it
        // was filled falls back to the system's default printer.
        const int index = ui->PrinterDropdown->currentIndex();
        press.printer = engine_printer_name(get_printer_name(),
                                            QPrinterInfo::availablePrinterNames().value(index));
    }
    return press.printer;
}

TMainForm::PageResult TMainForm::print_check_page(PagePress& press, const PageChecks& page) {
    LedgerwickState& s = state();
    clear_batch_rows();
    const int date_format = get_date_format();
    for (int k = 1; k <= 4; ++k)
        if (const std::optional<CheckRow>& check = page[size_t(k - 1)])
            place_check_row(s.batch_rows, k, *check, date_format);
    m_page_extra_numbers = ExtraCheckNumbers{};
    const std::optional<NumberRange> numbers = page_numbers(page);

    // A template that cannot be read prints nothing: not this page, nor any after it (a failed
    // load also drops a PDF run's pages prepared before it, so that run must not write its
    // file). The page cannot be prepared, and the user reads why.
    if (!frxReport1.load_from_file(press.template_path)) {
        m_tally.stop_reason = QStringLiteral("Cannot Prepare Page");
        show_app_message(m_tally.stop_reason,
                         frxReport1.error_text() + QStringLiteral("\n\n") + press.stop_outcome, 0);
        return PageResult::Stop;
    }
    // A slot that no check fills (the last page of a file) must not pass for a numbered check.
    hide_numbers_of_empty_slots(numbered_slots(page));
    if (!press.pdf)
        frxReport1.set_file_name(press.job_name.isEmpty() && numbers
                                     ? QStringLiteral("Check") + QString::number(numbers->first)
                                     : press.job_name);
    DataModule1->make_template_variables();
    // In PDF mode each page is added to those of the run before it.
    if (!frxReport1.prepare(!press.pdf))
        return PageResult::NotLaidOut;
    if (words_cut_off(press.template_name, press.stop_outcome)) {
        m_tally.stop_reason = QStringLiteral("Amount in Words Does Not Fit");
        return PageResult::Stop;
    }
    if (press.pdf)
        return PageResult::Handled;

    report::PrintOptions& options = frxReport1.print_options();
    if (ui->PrintDialogCheckBox->isChecked()) {
        options.show_dialog = !press.dialog_shown;
        press.dialog_shown = true;
    } else {
        options.show_dialog = false;
        options.printer = press_printer(press);
    }
    // The page takes its numbers before it goes out: the next check number moves past them,
    // and on a run to the printer reaches the disk before the page reaches the printer (a
    // program ended while it prints, killed or by a power cut, starts after them: a number
    // lost that way is a voided check; one given out twice would be a second payment order
    // under the same number). A page that does not print gives them back.
    const QString number_before = ui->AccountCheckNumEdit->text();
    const auto give_back = [this, &number_before] {
        if (ui->AccountCheckNumEdit->text() != number_before)
            ui->AccountCheckNumEdit->setText(number_before);
    };
    if (numbers)
        ui->AccountCheckNumEdit->setText(QString::number(qint64(numbers->last) + 1));
    if (press.numbers_saved_first && !saving([] { save_account(get_current_account()); })) {
        give_back();
        m_tally.stop_reason = QStringLiteral("Unable to Save");
        return PageResult::Stop;
    }
    const report::PrintResult result = frxReport1.print();
    if (result != report::PrintResult::Printed) {
        // Nothing of this page reached paper, and the rest of the press stops: a cancelled
        // dialog means "not now", a failure would repeat on every page.
        give_back();
        m_tally.stop_reason = result == report::PrintResult::Failed
                                  ? QStringLiteral("Printing Failed")
                                  : QStringLiteral("the print dialog was cancelled");
        if (result == report::PrintResult::Failed)
            show_app_message(m_tally.stop_reason, frxReport1.error_text(), 0);
        return PageResult::Stop;
    }
    if (press.single) {
        // A template that asks for further check numbers of a single check printed them.
        for (int k = 0; k < m_page_extra_numbers.count(); ++k)
            increment_check_number(*ui->AccountCheckNumEdit);
    }
    m_tally.destination = printer_printed_on();
    if (numbers)
        m_tally.printed << *numbers;
    return PageResult::Handled;
}
