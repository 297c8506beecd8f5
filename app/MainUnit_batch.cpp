// The "Batch Printing" tab: choosing the CSV file, the two run buttons, the page loop of a run
// and its PDF file.
#include "MainUnit.h"

#include "DataUnit.h"
#include "LedgerwickOps.h"
#include "LedgerwickOps2.h"
#include "LedgerwickTypes.h"
#include "MyFileOpsFMX.h"
#include "MymessageFMX.h"
#include "ui_MainUnit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>
#include <QScopeGuard>

namespace {

const QString kBatchStopped = QStringLiteral("Batch Stopped");

// The progress of a run: rows done of rows counted. Its Cancel button stops the run between
// pages; the window stays blocked while the run goes on.
class BatchProgress {
public:
    BatchProgress(QWidget* owner, int rows_counted, bool pdf) : m_dialog(owner) {
        m_dialog.setObjectName(QStringLiteral("BatchProgress"));
        m_dialog.setWindowTitle(QStringLiteral("Ledgerwick"));
        m_verb = pdf ? QStringLiteral("Preparing the PDF file") : QStringLiteral("Printing");
        m_dialog.setCancelButtonText(QStringLiteral("Cancel"));
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setAutoReset(false);
        m_dialog.setAutoClose(false);
        m_dialog.setMinimumDuration(0);
        m_dialog.setRange(0, std::max(rows_counted, 0));
        show_rows(0);
        m_shown.invalidate();
        m_dialog.show();
        QCoreApplication::processEvents();
    }

    // After each page: the rows done so far; a press of Cancel is seen here. The window is
    // brought up to date a few times a second, which is all an eye can follow and keeps long
    // runs from spending their time on drawing it.
    void show_rows(int rows) {
        if (m_shown.isValid() && m_shown.elapsed() < kUpdateMs) {
            QCoreApplication::processEvents();
            return;
        }
        m_shown.start();
        if (rows > m_dialog.maximum())
            m_dialog.setMaximum(rows);
        m_dialog.setLabelText(
            QStringLiteral("%1: %2 of %3 rows").arg(m_verb).arg(rows).arg(m_dialog.maximum()));
        m_dialog.setValue(rows);
        QCoreApplication::processEvents();
    }
    bool cancelled() const { return m_dialog.wasCanceled(); }
    // The pages are done; the export's own dialogs take over.
    void close() { m_dialog.hide(); }

private:
    static constexpr int kUpdateMs = 100;
    QProgressDialog m_dialog;
    QString m_verb;
    QElapsedTimer m_shown;
};

// The register rows of the page's checks: every row with data, with its own number.
QList<RegisterRow> page_register_rows(const PageChecks& checks) {
    QList<RegisterRow> rows;
    const QString account = get_current_account();
    for (const std::optional<CheckRow>& check : checks)
        if (check && row_has_data(*check))
            rows << register_row_of(*check, account);
    return rows;
}

// False when the register refused the rows: the run stops there, as every later page would be
// printed without being recorded. `wanted` is the Batch tab's "save to register" box.
bool record_in_register(const QList<RegisterRow>& rows, bool wanted) {
    if (rows.isEmpty() || !wanted)
        return true;
    // The register is opened afresh each time; when it cannot be, it unticks the save boxes
    // itself, so the rest of the run is not recorded either.
    if (open_database())
        return record_printed_checks(rows);
    return true;
}

// Writes the run's prepared pages as one PDF in the pdf folder of the data folder, named after
// the first and last check in it, through the engine's export dialog. The name of the file
// written; none when it was not (a failure is said, a cancel is not), with the reason in `why`.
std::optional<QString> write_batch_pdf(TMainForm& form, const QList<NumberRange>& pages,
                                       qint32 start, QString& why) {
    std::optional<NumberRange> in_file;
    if (!pages.isEmpty())
        in_file = NumberRange{pages.first().first, pages.last().last};
    form.frxReport1.set_file_name(batch_pdf_name(in_file, start));
    report::PdfSettings& pdf = form.frxPDFExport1.settings();
    pdf.embedded_fonts = true;
    pdf.compressed = true;
    pdf.file_name = form.frxReport1.file_name() + QStringLiteral(".pdf");
    pdf.title = form.frxReport1.file_name();
    pdf.default_path = state().data_folder + QStringLiteral("pdf/");
    switch (form.frxPDFExport1.export_report(form.frxReport1)) {
    case report::ExportResult::Written:
        return QFileInfo(form.frxPDFExport1.written_file()).fileName();
    case report::ExportResult::Cancelled:
        why = QStringLiteral("the PDF file was not saved (cancelled)");
        return std::nullopt;
    case report::ExportResult::Failed:
        why = QStringLiteral("Cannot Write PDF File");
        show_app_message(why, form.frxPDFExport1.error_text(), 0);
        return std::nullopt;
    }
    return std::nullopt;
}

// What reading a line of the file needs besides the line: the locale amounts and dates are
// written in, and the day an empty date means. (The date prints in the user's check format,
// chosen when the page is printed.)
struct RowReading {
    QLocale locale;
    QDate today;
};

// Reads the next page's lines into `checks`, each line that fills a check with the next number,
// and counts them in `rows_done`. The number of the last line of the file the page took.
int read_page_lines(CsvBatchFile& file, int checks_on_page, BatchNumbering& numbers,
                    const RowReading& reading, int& rows_done, PageChecks& checks) {
    checks = PageChecks{};
    int page_last_line = 0;
    for (int n = 1; n <= checks_on_page && !file.at_end(); ++n) {
        const CsvLine line = file.read_csv_line();
        page_last_line = line.last_line;
        if (!is_valid_csv_row(line.fields))
            continue;
        checks[size_t(n - 1)] =
            read_csv_check_row(line, numbers.counter(), reading.locale, reading.today);
        numbers.take();
        ++rows_done;
    }
    // The file's lines name the custom items afresh (global names first).
    if (std::any_of(checks.begin(), checks.end(), [](const auto& check) { return check; })) {
        apply_global_field_names();
        refresh_custom_field_names();
    }
    return page_last_line;
}

bool page_has_check(const PageChecks& checks) {
    return std::any_of(checks.begin(), checks.end(), [](const std::optional<CheckRow>& check) {
        return check && row_has_data(*check);
    });
}

} // namespace

void TMainForm::CVSButtonClick() {
    QString name;
    open_file_dialog(QStringLiteral("Data Files"), QStringLiteral("csv"), QStringLiteral("csv"),
                     state().data_folder, name);
    if (name.isEmpty())
        return;
    ui->CSVFileEdit->setText(name);
    count_csv_rows(name);
    // The file belongs to the account and is saved with it.
    state().account_changed = true;
}

void TMainForm::RunBatchButtonClick() {
    if (m_batch_running)
        return;
    begin_tally();
    const auto tell = qScopeGuard([this] { show_tally(); });
    ui->NumRowsLabel->clear();
    if (ui->CSVFileEdit->text().isEmpty()) {
        m_tally.stop_reason = QStringLiteral("Need CSV File");
        show_app_message(m_tally.stop_reason, QString(), 0);
        return;
    }
    // A file the run cannot read (no right to it, a read error) stops the run with the
    // system's reason; the pages handled before keep their numbers.
    if (!saving([this] { run_batch(false); }, kBatchStopped))
        m_tally.stop_reason = kBatchStopped;
    keep_next_number();
}

void TMainForm::Button1Click() {
    if (m_batch_running)
        return;
    begin_tally();
    const auto tell = qScopeGuard([this] { show_tally(); });
    if (!saving([this] { run_batch(true); }, kBatchStopped))
        m_tally.stop_reason = kBatchStopped;
    keep_next_number();
}

void TMainForm::run_batch(bool pdf) {
    LedgerwickState& s = state();
    // One run at a time: the progress window lets events through between pages.
    if (m_batch_running)
        return;
    const QString path = qualify_file_name(ui->CSVFileEdit->text(), s.data_folder);
    if (!QFileInfo(path).isFile()) {
        m_tally.stop_reason = QStringLiteral("Cannot find file");
        show_message_box(m_tally.stop_reason, path, 0, QString());
        return;
    }
    m_batch_running = true;
    const auto running = qScopeGuard([this] { m_batch_running = false; });

    // A page set to hold other than the template's checks prints checks numbered 0 or drops
    // lines it numbers: the run is refused before the file is even read.
    const int checks_on_page = std::clamp(ui->NumBatchChecksOnPage->value(), 1, 4);
    if (!batch_checks_fit_template(checks_on_page))
        return;
    const int rows_counted = count_csv_rows(ui->CSVFileEdit->text());
    if (!batch_file_may_run(path))
        return;

    // A run starts from nothing: no pages of an earlier print end up in its PDF.
    frxReport1.clear();
    const QString number_before = ui->AccountCheckNumEdit->text();
    BatchNumbering numbers(to_int_or_zero(number_before));
    // However the run ends (its end, a message, a cancel, an error), the next number is one
    // past the last check that was printed or written into the PDF file; numbers set aside for
    // a page that then did not print are given back.
    const auto next_number = qScopeGuard([this, &numbers, &number_before] {
        const QString next =
            numbers.handled_range() ? QString::number(numbers.next_number()) : number_before;
        if (ui->AccountCheckNumEdit->text() != next)
            ui->AccountCheckNumEdit->setText(next);
    });

    const RowReading reading{QLocale(), QDate::currentDate()};
    // A duplicate custom variable name is reported once for the whole run.
    const CustomNameRun names;
    BatchProgress progress(this, rows_counted, pdf);
    QList<NumberRange> pdf_pages;
    QList<RegisterRow> pdf_rows;
    bool told_not_prepared = false;
    bool any_check = false;
    int rows_done = 0;
    // What a stop reports: the printed checks and the line the rest of the file starts at.
    BatchStop stop;
    stop.pdf = pdf;
    // The run's pages share the template, the printer and the print dialog shown once.
    PagePress press;
    press.pdf = pdf;
    press.numbers_saved_first = !pdf;
    press.stop_outcome = pdf ? QStringLiteral("The run stopped there: no PDF file was written.")
                             : QStringLiteral("The run stopped there: this check and those "
                                              "after it were not printed.");
    // Said when the run stops part way with checks on paper, or when the user stopped it, so
    // the rest of the file can be printed without printing a check twice.
    const auto stopped = [&](bool by_user) {
        stop.numbers = numbers.handled_range();
        stop.next_number = numbers.handled_range() ? numbers.next_number() : numbers.start();
        ui->NumRowsLabel->setText(batch_stopped_label(stop));
        progress.close();
        if (by_user || stop.checks > 0)
            show_app_message(QStringLiteral("Batch Stopped"),
                             batch_stopped_text(stop, QFileInfo(path).fileName()), 0);
    };

    try {
        CsvBatchFile file(path);
        while (!file.at_end()) {
            PageChecks checks;
            const int page_last_line =
                read_page_lines(file, checks_on_page, numbers, reading, rows_done, checks);
            const std::optional<NumberRange> page = numbers.take_page();
            if (page && page_has_check(checks)) {
                any_check = true;
                const PageResult result = check_press_request(press, 3, page->first, QString())
                                              ? print_check_page(press, checks)
                                              : PageResult::Stop;
                if (result == PageResult::Stop) {
                    stopped(false);
                    return;
                }
                // A page the engine cannot lay out is skipped, said once a run.
                if (result == PageResult::NotLaidOut && !told_not_prepared) {
                    told_not_prepared = true;
                    show_app_message(QStringLiteral("Cannot Prepare Page"), frxReport1.error_text(),
                                     0);
                }
                if (result == PageResult::Handled && pdf) {
                    pdf_pages << *page;
                    pdf_rows << page_register_rows(checks);
                } else if (result == PageResult::Handled &&
                           !keep_printed_page(*page, page_register_rows(checks), page_last_line,
                                              numbers, stop)) {
                    stopped(false);
                    return;
                }
            }
            progress.show_rows(rows_done);
            if (progress.cancelled()) {
                m_tally.stop_reason = QStringLiteral("Cancel was pressed");
                stopped(true);
                return;
            }
        }
    } catch (const CsvLineError& e) {
        m_tally.stop_reason = e.title();
        show_app_message(e.title(), e.message(), 0);
        stopped(false);
        return;
    }
    progress.close();
    // Every page that had checks was one the engine could not lay out.
    if (told_not_prepared && pdf_pages.isEmpty() && m_tally.printed.isEmpty())
        m_tally.stop_reason = QStringLiteral("Cannot Prepare Page");
    // Said before any print or save dialog: there is nothing to print, name or number.
    if (!any_check) {
        m_tally.stop_reason = QStringLiteral("No checks to print");
        show_app_message(m_tally.stop_reason,
                         path + QStringLiteral(" has no line with a payee or an amount."), 0);
        return;
    }
    if (!pdf)
        return;

    finish_pdf_run(pdf_pages, pdf_rows, numbers);
}

void TMainForm::finish_pdf_run(const QList<NumberRange>& pages, const QList<RegisterRow>& rows,
                               BatchNumbering& numbers) {
    // Only once the file is written do the PDF's checks count as done and go into the
    // register, all in one transaction.
    const std::optional<QString> written =
        write_batch_pdf(*this, pages, numbers.start(), m_tally.stop_reason);
    if (!written)
        return;
    for (const NumberRange& page : pages)
        numbers.handled(page);
    m_tally.printed = pages;
    m_tally.destination = *written;
    m_tally.into_file = true;
    record_in_register(rows, ui->UseBatchDatabaseCheckBox->isChecked());
}

bool TMainForm::keep_printed_page(const NumberRange& page, const QList<RegisterRow>& rows,
                                  int page_last_line, BatchNumbering& numbers, BatchStop& stop) {
    numbers.handled(page);
    stop.checks += int(rows.size());
    stop.resume_line = page_last_line + 1;
    if (record_in_register(rows, ui->UseBatchDatabaseCheckBox->isChecked()))
        return true;
    m_tally.stop_reason = QStringLiteral("Cannot Save to Database");
    return false;
}

bool TMainForm::batch_file_may_run(const QString& path) {
    // A row over several lines is what a stray quote makes of the lines after it: the user sees
    // where before anything is printed or numbered, and may stop. A quote the file ends in stops
    // the run here, before a page of it is printed.
    try {
        // One reading of the file, before anything prints.
        const CsvFileSurvey survey = survey_csv_file(path);
        // A file saved with ";" between its fields would print every line as some other payee
        // and amount, and its header as a check: it is refused whole, before anything prints.
        if (survey.semicolon_line)
            throw csv_semicolon_file_error(*survey.semicolon_line, QFileInfo(path).fileName());
        if (!survey.spans.isEmpty() &&
            show_app_message(QStringLiteral("Cells Over Several Lines"),
                             csv_rows_over_lines_text(survey.spans), 1) != mrYes) {
            m_tally.stop_reason = QStringLiteral("Cells Over Several Lines");
            return false;
        }
        // Every line that fills a check takes a number: a file that would pass the largest
        // number is refused whole, never printed up to it.
        if (const auto past = numbers_past_largest(
                read_check_number(ui->AccountCheckNumEdit->text()), survey.check_rows)) {
            m_tally.stop_reason = QStringLiteral("Check Number Too Large");
            show_app_message(m_tally.stop_reason, *past, 0);
            return false;
        }
    } catch (const CsvLineError& e) {
        m_tally.stop_reason = e.title();
        show_app_message(e.title(), e.message(), 0);
        return false;
    }
    return true;
}

bool TMainForm::batch_checks_fit_template(int checks_on_page) {
    QString name;
    get_template_name(3, name);
    const int held = template_file_check_slots(qualify_file_name(name, state().data_folder));
    // A template that cannot be read is said by the page that would print from it.
    if (held == 0 || held == checks_on_page)
        return true;
    m_tally.stop_reason = QStringLiteral("Checks on Page Do Not Match Template");
    show_app_message(m_tally.stop_reason, checks_on_page_mismatch_text(name, held, checks_on_page),
                     0);
    return false;
}
