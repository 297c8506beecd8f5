// The main window's print buttons for single checks and pages of blank checks: what a press
// prints, page by page through print_check_page.
#include "MainUnit.h"

#include "DataUnit.h"
#include "LedgerwickOps.h"
#include "LedgerwickOps2.h"
#include "LedgerwickTypes.h"
#include "MyFileOpsFMX.h"
#include "ui_MainUnit.h"

#include <QLocale>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QSignalBlocker>

void TMainForm::PrintSingleButtonClick() {
    LedgerwickState& s = state();
    begin_tally();
    const auto tell = qScopeGuard([this] { show_tally(); });
    s.current_payee = ui->PayeeCombo->currentText();
    // Printing is a save point of the payee's amount and memo. When the file refuses them the
    // press stops before anything is printed or numbered: the user is told, and prints again
    // once the cause is mended.
    if (!saving([this] { save_changed_payee(); })) {
        m_tally.stop_reason = QStringLiteral("Unable to Save");
        return;
    }
    clear_batch_rows();
    CheckRow check;
    const bool printed = do_non_batch_print(single_check_print, &check);
    keep_next_number();
    if (!printed)
        return;
    // The register keeps the check as it was printed.
    if (ui->UseSingleDatabaseCheckBox->isChecked() && open_database())
        record_printed_checks({register_row_of(check, get_current_account())});
}

void TMainForm::keep_next_number() {
    // Checks on paper have used their numbers: the next one goes to disk now, or a program
    // ended without closing (a crash, a power cut) would print the same numbers again.
    if (state().account_changed)
        saving([] { save_account(get_current_account()); });
}

bool TMainForm::words_cut_off(const QString& template_name, const QString& outcome) {
    QList<CutWords> cuts;
    for (const report::CutText& cut : frxReport1.cut_texts())
        cuts.append({cut.object, cut.variables});
    std::array<qint32, 4> numbers{};
    for (int k = 1; k <= 4; ++k)
        numbers[size_t(k - 1)] = state().batch_rows[k].check_number;
    const QString message = words_cut_message(cuts, template_name, numbers, outcome);
    if (message.isEmpty())
        return false;
    show_app_message(QStringLiteral("Amount in Words Does Not Fit"), message, 0);
    return true;
}

void TMainForm::begin_tally() {
    m_tally = PrintTally{};
    clear_status();
}

void TMainForm::show_tally() {
    set_status(print_status_text(m_tally));
}

QString TMainForm::printer_printed_on() {
    const QString printer = frxReport1.print_options().printer.trimmed();
    if (printer.isEmpty() || printer.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
        return QPrinterInfo::defaultPrinterName();
    return printer;
}

void TMainForm::PrintButtonClick() {
    begin_tally();
    const auto tell = qScopeGuard([this] { show_tally(); });
    clear_batch_rows();
    ui->NumberOfPagesEdit->setText(QString::number(to_int_or_zero(ui->NumberOfPagesEdit->text())));
    do_non_batch_print(blank_checks_print);
    keep_next_number();
}

bool TMainForm::press_fits(const QString& template_name, const QString& template_path, int pages,
                           int checks) {
    // A page set to other than the template's checks prints checks numbered 0, or uses
    // numbers it never prints. A single check is one check a page: on a template of several,
    // the others would print as checks numbered 0, with the account's MICR line.
    const int held = template_file_check_slots(template_path);
    if (held != 0 && held != checks) {
        m_tally.stop_reason = QStringLiteral("Checks on Page Do Not Match Template");
        show_app_message(m_tally.stop_reason,
                         checks_on_page_mismatch_text(template_name, held, checks), 0);
        return false;
    }
    // No number is ever wrapped: a press that would pass the largest prints none of its pages.
    const qint64 first = read_check_number(ui->AccountCheckNumEdit->text());
    if (const auto past = numbers_past_largest(first, qint64(pages) * checks)) {
        m_tally.stop_reason = QStringLiteral("Check Number Too Large");
        show_app_message(m_tally.stop_reason, *past, 0);
        return false;
    }
    return true;
}

bool TMainForm::do_non_batch_print(int check_type, CheckRow* single_check) {
    const bool single = check_type == single_check_print;
    // The amount written back in its normal form is the same amount: no edit of the user's,
    // so it makes no typed name a payee with values. An amount that does not read as written
    // stays as typed, for the user to see and mend.
    if (const std::optional<QString> amount =
            read_plain_amount(ui->AmountEdit->text(), QLocale())) {
        const QSignalBlocker blocker(ui->AmountEdit);
        ui->AmountEdit->setText(*amount);
    }
    PagePress press;
    press.single = single;
    // Every page of the press is one print job named after the press's first check.
    press.job_name =
        QStringLiteral("Check") + QString::number(to_int_or_zero(ui->AccountCheckNumEdit->text()));
    press.stop_outcome = single ? QStringLiteral("The check was not printed.")
                                : QStringLiteral("This page and those after it were not printed.");
    // A number past the largest is a number, not none: the press says it is too large.
    const qint32 starting_number =
        qint32(std::min(read_check_number(ui->AccountCheckNumEdit->text()), largest_check_number));
    if (!check_press_request(press, single ? 2 : 1, starting_number,
                             single ? ui->AmountEdit->text() : QString()))
        return false;

    const int pages = single ? 1 : get_page_count(*ui->NumberOfPagesEdit);
    const int checks = single ? 1 : std::clamp(ui->NumBlankChecksSpinBox->value(), 1, 4);
    // A count below one prints nothing: the press says so rather than ending in silence.
    if (pages < 1) {
        m_tally.stop_reason = QStringLiteral("Need Number of Pages");
        show_app_message(m_tally.stop_reason,
                         QStringLiteral("Nothing was printed: the number of pages is %1. Type 1 "
                                        "or more pages on the Blank Checks tab.")
                             .arg(pages),
                         0);
        return false;
    }
    if (!press_fits(press.template_name, press.template_path, pages, checks))
        return false;
    // A duplicate custom variable name is reported once for the whole press.
    const CustomNameRun names;
    for (int page = 0; page < pages; ++page) {
        const PageChecks checks_on_page =
            single ? PageChecks{check_row_from_form()}
                   : blank_check_page(to_int_or_zero(ui->AccountCheckNumEdit->text()), checks);
        const PageResult result = print_check_page(press, checks_on_page);
        // A page the engine cannot lay out prints nothing: the user is told why and the press
        // stops, as every later page would fail the same way.
        if (result == PageResult::NotLaidOut) {
            m_tally.stop_reason = QStringLiteral("Cannot Prepare Page");
            show_app_message(m_tally.stop_reason, frxReport1.error_text(), 0);
            return false;
        }
        if (result == PageResult::Stop)
            return false;
        if (single && single_check)
            *single_check = *checks_on_page[0];
    }
    return true;
}
