#pragma once

#include <QWidget>

#include <array>
#include <functional>

#include "LedgerwickOps.h"
#include "report/PdfExport.h"
#include "report/Report.h"

namespace Ui {
class TMainForm;
}
class QLineEdit;
class WindowMenu;
struct RegisterRow;
struct NumberRange;
struct CheckRow;
struct ReportValueSources;
class BatchRows;

// The main window: the header band, the five tabs and the status line.
class TMainForm : public QWidget, public MainWindowView {
    Q_OBJECT
public:
    // Command ids of the program's own items in the window menu.
    static constexpr int kAboutCommand = 1025;
    static constexpr int kHelpCommand = 1033;

    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    void FormCreate();
    void FormActivate();
    // Saves what changed when the window closes; the errors of the saves that failed.
    QStringList FormClose();
    void TabControl1Change();

    // Accounts and settings
    void AccountComboChange();
    void AccountCheckNumEditChangeTracking();
    void PlacesSpinBoxChange();
    void clear_all_info();
    void AddAccountButtonClick();
    void DeleteAccountButtonClick();
    void PrintDialogCheckBoxClick();
    void DayFirstRadioChange();
    void YearFirstRadioChange();
    void MultiTemplateComboChange();
    void EditTemplateButtonClick();
    void AccountCheckNumEditChange();

    // Report values
    void frxReport1GetValue(const QString& VarName, QString& Value);
    void get_value_multi_batch(const QString& VarName, QString& Value);
    // What report values are made from: the account shown, the rows given and the check options.
    ReportValueSources report_value_sources(const BatchRows& rows);
    // Made-up values the template designer previews with (the account's next check number).
    report::ValueCallback designer_preview_values();

    // Payees and custom items
    // A choice of item `chosen` from the payee list, or (-1) an edit of the name by the user.
    void PayeeComboChange(int chosen);
    // Enter in the payee box chooses the listed payee whose name it shows; leaving the box
    // chooses it when the name was typed.
    void enter_in_payee_box();
    void choose_typed_payee();
    void AmountEditChangeTracking();
    void PayeeMemoEditChangeTracking();
    void Button2Click();
    void CustomButtonClick();
    // A save point of the payee: values kept for the payee left, then the amount and memo shown
    // under the name shown when they changed (save_shown_payee).
    void save_changed_payee();
    void save_shown_payee();

    // Single and blank checks
    void PrintSingleButtonClick();
    void PrintButtonClick();
    // Prints a single check (kind 1) or pages of blank checks (kind 0). False when the request
    // stopped at a message or a page was not printed (not laid out, dialog cancelled, printing
    // failed); a single check is recorded only when this is true, from `single_check`, the
    // check as printed.
    bool do_non_batch_print(int check_type, CheckRow* single_check = nullptr);
    // False, after saying so, when a press of `pages` pages of `checks` checks does not fit
    // the template's check slots (a single check is one a page) or would pass the largest
    // check number.
    bool press_fits(const QString& template_name, const QString& template_path, int pages,
                    int checks);

    // Check register
    void UseSingleDatabaseCheckBoxChange();
    void DatabaseButtonClick();

    // Help, about and diagnostics (MainUnit_help.cpp)
    void HelpBatchButtonClick();
    void UserDataFolderLabelMouseUp(QObject* Sender, Qt::MouseButton Button,
                                    Qt::KeyboardModifiers Shift, int X, int Y);

    // CSV batches
    void CVSButtonClick();
    void RunBatchButtonClick();
    void Button1Click();
    // One run over the file CSVFileEdit names: to the printer, or into one PDF (`pdf`).
    void run_batch(bool pdf);
    // False, after saying so, when the batch template holds other than `checks_on_page` checks.
    bool batch_checks_fit_template(int checks_on_page);
    // One reading of the file before anything prints: false, after saying so, when the run
    // must not start (";" between fields, rows over lines the user does not print, a quote
    // the file ends in, numbers past the largest).
    bool batch_file_may_run(const QString& path);
    // A page of a run reached the printer: its numbers are used, said and recorded, and a stop
    // after it names the line after `page_last_line`. False when the register refused its rows
    // (the run stops there, as every later page would print unrecorded).
    bool keep_printed_page(const NumberRange& page, const QList<RegisterRow>& rows,
                           int page_last_line, BatchNumbering& numbers, BatchStop& stop);
    // Writes the prepared pages of a PDF run into one file; only then are their numbers used
    // and their rows recorded.
    void finish_pdf_run(const QList<NumberRange>& pages, const QList<RegisterRow>& rows,
                        BatchNumbering& numbers);
    // Pages of checks (MainUnit_pages.cpp): the one way single, blank and batch presses print.
    // What became of one page.
    enum class PageResult {
        Handled,    // printed, or prepared into the run's PDF
        NotLaidOut, // the engine could not lay it out; nothing printed or numbered
        Stop,       // said, or a cancelled print dialog: the press or run stops
    };
    // Tests the request of a press from template `template_kind` (get_template_name's kinds)
    // starting at `starting_number` (with `amount` for a single check) and sets the press's
    // template. False, after saying so, when it must not print.
    bool check_press_request(PagePress& press, int template_kind, qint32 starting_number,
                             const QString& amount);
    // Prints one page of checks of a press (in PDF mode: adds it to the run's report). The
    // page's slots are its checks (an empty slot prints no number and no MICR line); its
    // numbers move the next check number past them while it goes out, and are given back when
    // it does not print. A template that cannot be read stops the press after saying why.
    PageResult print_check_page(PagePress& press, const PageChecks& page);
    // The loaded template without the check number and MICR line of the slots not numbered.
    void hide_numbers_of_empty_slots(const std::array<bool, 4>& numbered);
    // The engine's printer for the press's pages when no print dialog chooses it.
    QString press_printer(PagePress& press);
    bool batch_running() const { return m_batch_running; }

    void add_system_menu_items(const QString& options);
    void hook_main_window_proc();
    void main_window_proc(int command);

    WindowMenu* window_menu() const { return m_window_menu; }

    // The operations' view of this window, from its making to its end (MainUnit_view.cpp).
    void show_printers(const QStringList& names) override;
    QString chosen_printer() const override;
    void show_chosen_printer(const QString& name) override;
    int shown_tab() const override;
    void show_tab_page(int tab) override;
    bool print_dialog_wanted() const override;
    void show_print_dialog_wanted(bool wanted) override;
    int shown_date_format() const override;
    void show_date_format(int format) override;
    void show_page_count(const QString& text) override;
    void show_account_list(const QStringList& names, const QString& last) override;
    QString chosen_account() const override;
    void choose_account(const QString& account) override;
    AccountSettings shown_account() const override;
    void show_account(const AccountSettings& settings) override;
    void clear_record_options() override;
    void show_template_names(const QStringList& names) override;
    std::optional<QString> chosen_template(int kind) const override;
    void show_template_label(const QString& name) override;
    void show_payee_list(const QStringList& names) override;
    QString shown_payee_name() const override;
    int shown_payee_index() const override;
    QString listed_payee(int index) const override;
    void show_payee_name(const QString& name) override;
    QString shown_payee_amount() const override;
    QString shown_payee_memo() const override;
    void show_payee_values(const QString& amount, const QString& memo) override;
    void empty_payee_fields() override;
    QString shown_check_number() const override;
    QDate shown_check_date() const override;
    void show_csv_row_count(int count) override;
    void load_chosen_account() override;
    QStringList account_names() const override;
    bool add_account(const QString& name, bool copy_fields) override;
    void take_deleted_payee_off_list(const QString& name) override;

    // The report component every check goes through, and its PDF export.
    report::Report frxReport1;
    report::PdfExport frxPDFExport1;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Tests reach the controls through WindowTestAccess; the program goes through the window.
    friend struct WindowTestAccess;
    Ui::TMainForm* ui;

    void wire_handlers();
    void wire_help_handlers();
    void setup_report_components();
    // Saves the account once a press or run has used check numbers.
    void keep_next_number();
    // The queue the engine printed its last page on (the system's default printer by name).
    QString printer_printed_on();
    // Starts the tally of a press or run; the status line says what it printed when it ends.
    void begin_tally();
    void show_tally();
    // After a page was prepared: true, with the user told which check and `outcome`, when the
    // amount in words of a check on it does not print whole (the page is then not printed).
    bool words_cut_off(const QString& template_name, const QString& outcome);
    // Shows `account` in the header box without running the account switch.
    void show_account_in_box(const QString& account);
    // The account chosen, the fields a new account empties and the payee shown, as they were
    // before an account was added: a new account that the settings file refuses is put back with
    // them (put_back_account, run while the state's `loading` is set), so the window lists and
    // shows only what the files hold.
    struct ShownAccountState {
        bool account_changed = false;
        QString current_payee;
        std::array<bool, 3> payee_marks{}; // payee changed, values edited, name edited
        int account_index = -1;
        QStringList edit_texts; // the one-line fields of account_edits()
        QString name_memo, bank_memo;
        int payee_index = -1;
        QString payee_text, amount, payee_memo;
    };
    ShownAccountState shown_account_state() const;
    void put_back_account(const ShownAccountState& shown, const QString& added);
    // Lists a new account last, here and in the register window's filter, and chooses it.
    void add_account_entry(const QString& name);
    // The one-line fields a new account empties, in the order ShownAccountState keeps them.
    QList<QLineEdit*> account_edits() const;
    // Shows `name` in the payee box without running a payee choice or edit.
    void show_payee_in_box(const QString& name);

    WindowMenu* m_window_menu;
    // The window menu gets the program's own items once, at the window's first activation.
    bool m_first_activation = true;
    bool m_about_item_added = false;
    bool m_help_item_added = false;
    bool m_batch_running = false;
    // What the press or run under way has printed, and why it stopped.
    PrintTally m_tally;
    // The further check numbers the page being printed asked for, as the report reads them.
    ExtraCheckNumbers m_page_extra_numbers;

    // Asks whether to close although saves failed (listed in `errors`).
    bool close_without_saving(const QStringList& errors);
};

extern TMainForm* MainForm;
