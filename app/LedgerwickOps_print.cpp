// Single and blank check printing: the printer choice, the tests a print request must pass and
// the check row a single check is printed from.
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MymessageFMX.h"

#include <QLocale>

QString get_printer_name() {
    return main_view().chosen_printer();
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

QString print_request_problem_title(PrintRequestProblem problem) {
    switch (problem) {
    case PrintRequestProblem::None:
        return QString();
    case PrintRequestProblem::NoTemplate:
        return QStringLiteral("Need Template File");
    case PrintRequestProblem::NoPrinterChosen:
        return QStringLiteral("Need to Choose Printer");
    case PrintRequestProblem::NoPrinterName:
        return QStringLiteral("Need Printer Name");
    case PrintRequestProblem::TemplateMissing:
        return QStringLiteral("Cannot Find Report File");
    case PrintRequestProblem::NoStartingNumber:
        return QStringLiteral("Need Starting Check Number");
    case PrintRequestProblem::InvalidAmount:
        return QStringLiteral("Invalid Amount");
    case PrintRequestProblem::AmountTooLarge:
        return QStringLiteral("Amount Too Large");
    }
    return QString();
}

void show_print_request_problem(PrintRequestProblem problem, const QString& template_path,
                                const QString& amount) {
    const QString title = print_request_problem_title(problem);
    switch (problem) {
    case PrintRequestProblem::None:
        return;
    case PrintRequestProblem::NoPrinterChosen:
        show_app_message(title, "Choose the printer in the list on the Settings tab.", 0);
        return;
    case PrintRequestProblem::NoPrinterName:
        show_toolkit_message(title);
        return;
    case PrintRequestProblem::TemplateMissing:
        show_app_message(title, template_path, 0);
        return;
    case PrintRequestProblem::InvalidAmount:
        show_app_message(title, invalid_amount_text(amount, QLocale()), 0);
        return;
    case PrintRequestProblem::AmountTooLarge:
        show_app_message(title, amount, 0);
        return;
    case PrintRequestProblem::NoTemplate:
    case PrintRequestProblem::NoStartingNumber:
        show_app_message(title, QString(), 0);
        return;
    }
}

namespace {

// The numbers as a reader counts them: pages that follow each other make one range
// ("1001-1050"), a gap (a page that could not be laid out) starts another ("1001-1010, 1021").
QString number_ranges_text(const QList<NumberRange>& printed) {
    QList<NumberRange> merged;
    for (const NumberRange& range : printed) {
        if (!merged.isEmpty() && qint64(merged.last().last) + 1 == range.first)
            merged.last().last = range.last;
        else
            merged << range;
    }
    QStringList parts;
    for (const NumberRange& range : merged)
        parts << (range.first == range.last
                      ? QString::number(range.first)
                      : QStringLiteral("%1-%2").arg(range.first).arg(range.last));
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString print_status_text(const PrintTally& tally) {
    if (tally.printed.isEmpty())
        return tally.stop_reason.isEmpty()
                   ? QStringLiteral("Nothing printed")
                   : QStringLiteral("Nothing printed: ") + tally.stop_reason;
    qint64 checks = 0;
    for (const NumberRange& range : tally.printed)
        checks += qint64(range.last) - range.first + 1;
    QString text = QStringLiteral("Printed %1 %2 %3 %4")
                       .arg(checks == 1 ? QStringLiteral("check") : QStringLiteral("checks"),
                            number_ranges_text(tally.printed),
                            tally.into_file ? QStringLiteral("into") : QStringLiteral("on"),
                            tally.destination);
    if (!tally.stop_reason.isEmpty())
        text += QStringLiteral("; stopped: ") + tally.stop_reason;
    return text;
}

CheckRow check_row_from_form() {
    const MainWindowView& form = main_view();
    CheckRow row;
    row.number = to_int_or_zero(form.shown_check_number());
    row.payee = form.shown_payee_name();
    row.amount = normalize_amount(form.shown_payee_amount());
    row.date = form.shown_check_date();
    row.memo = form.shown_payee_memo();
    row.custom_values = custom_item_values();
    return row;
}
