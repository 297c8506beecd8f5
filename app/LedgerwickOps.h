#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QLocale;

namespace report {
class ReportTemplate;
}

// Operations of the check-printing application that take and return values. Each topic has
// its own section below.

// A text that cannot be converted (a date or a number that is not one). The message names the
// text and what it should have been.
class LedgerwickError : public std::runtime_error {
public:
    explicit LedgerwickError(const QString& message);
    QString message() const;
};

// "0" to "9" only, not the digits of other scripts.
bool is_ascii_digit(QChar c);

// ---------------------------------------------------------------------------------------------
// Amounts and figures
//
// Amounts pass through the program as normalised amount text: empty, or decimal digits, "."
// and exactly two digits (1234.50), without sign, currency symbol or separator. It is written
// and read with locale-free code; only the figures printed on a check and the amounts the user
// types use the separators of the user's locale (QLocale()).
// ---------------------------------------------------------------------------------------------

// Sets the decimal separator of the shared number format to "."; called once at start-up.
void set_decimal_point();

// Free text (typed, read from a CSV file or from the payee file) to normalised amount text:
// the user's decimal separator becomes ".", separators, signs, currency symbols and letters
// go, and the value is rounded to cents, halves away from zero. Text without any digit or
// point gives the empty text; text that is not one number gives 0.00. Dollars beyond
// max_dollar_digits are kept digit for digit (cents cut), so amount_too_large sees them.
QString normalize_amount(const QString& amount);

// An amount as a user writes one in `locale`, read to normalised amount text: blanks at the
// ends, an optional leading "$", digits with the locale's thousands separator only between
// groups of three (a blank stands for a locale's blank separator), and at most one decimal
// separator; or the normalised amount text itself, which the program writes back into the
// amount box. Blank text gives the empty text. Nothing for any other text ("1e6", "-5",
// "(25.00)", "12..50", "abc", "12,50" in English): a check is a payment order, so printing
// refuses what it cannot read as written rather than guess at it.
std::optional<QString> read_plain_amount(const QString& text, const QLocale& locale);

// Why an amount was refused, naming the text and showing how the locale writes an amount:
// "\"12,50\" is not an amount. Type it as 1,234.56 (digits, \",\" between thousands, \".\"
// before the cents)."
QString invalid_amount_text(const QString& text, const QLocale& locale);

// Cents text to exactly two characters: "" -> "00", "5" -> "50", "567" -> "56" (cut, never
// rounded).
QString fix_cents(const QString& cents);

// The figures of a check: the normalised amount with the user's thousands separators placed
// before the last three and the last six dollar digits, the user's decimal separator and two
// cent digits; "***" in front when `asterisk` is set. The empty text stays empty.
QString format_pay_amount(const QString& amount, bool asterisk);

// ---------------------------------------------------------------------------------------------
// Amount in words
// ---------------------------------------------------------------------------------------------

// The largest amount a check can carry in words: 999,999,999,999.99.
constexpr int max_dollar_digits = 12;

// True when the amount, once normalised, has more dollar digits than can be written in words,
// however many digits it has. Printing refuses such an amount ("Amount Too Large") so that
// words and figures never differ.
bool amount_too_large(const QString& amount);

// Word pieces. Each takes digits as text and returns the upper-case words, with the blanks the
// written amount is built from.
QString ones_word(const QString& text);       // unit word of the last character, "" for 0
QString tens_words(const QString& digits);    // two digits: "TWENTY FIVE", "NINETEEN", "" for 0x
QString hundreds_words(const QString& digit); // "FIVE HUNDRED " (trailing blank)
QString thousand_words(const QString& digit); // "FIVE THOUSAND"
QString million_words(const QString& digit);  // "FIVE MILLION"
QString billion_words(const QString& digit);  // "FIVE BILLION"

// The text object the written amount prints in, as the asterisk fill measures it: how many
// asterisks can follow a text there, printed in the object's font, with the text still whole
// in the box and on as many lines.
struct WrittenAmountBox {
    std::function<int(const QString& text)> asterisks_that_fit;
};

// The written-amount line: the dollars in words, " and ", the cents and "/100" (only the cents
// and "/100" for less than one dollar). With `asterisk` set and a box given, "*" is appended
// until the line's last line reaches the end of the box (see asterisk_fill).
// The empty text stays empty; an amount_too_large amount gives "Amount Too Large".
QString amount_in_words(const QString& amount, bool asterisk,
                        std::optional<WrittenAmountBox> box = std::nullopt);

// The asterisk fill alone: `line` lengthened with as many "*" as the box holds without the line
// taking another line or leaving the box, so that nothing can be written after it (at most
// 4096). No box gives none.
QString asterisk_fill(const QString& line, const std::optional<WrittenAmountBox>& box);

// The report variables of the amount in words of checks 1 to 4: a page on which one of them
// does not print whole is not printed.
QStringList written_amount_variables();

// The message refusing a page on which the amount in words was cut: it names the template, and
// the check by its place on the page and its number (`numbers[k - 1]` for check k), and says
// `outcome` (what was not printed). Each cut is a text object and the written-amount variables
// it names. Empty when nothing was cut.
struct CutWords {
    QString object;
    QStringList variables;
};
QString words_cut_message(const QList<CutWords>& cuts, const QString& template_name,
                          const std::array<qint32, 4>& numbers, const QString& outcome);

// ---------------------------------------------------------------------------------------------
// Check numbers and dates
// ---------------------------------------------------------------------------------------------

// The text as a signed 32-bit integer (leading blanks and a sign allowed, nothing after the
// digits); 0 when it is not one.
qint32 to_int_or_zero(const QString& text);

// The next check number's text after one more check: to_int_or_zero of the text, plus one.
QString increment_check_number(const QString& number_text);

// Which extra check numbers a page asked for (CheckNumber2 to CheckNumber4).
struct ExtraCheckNumbers {
    bool uses_check2 = false;
    bool uses_check3 = false;
    bool uses_check4 = false;
    int count() const { return int(uses_check2) + int(uses_check3) + int(uses_check4); }
};

// The number with leading zeros up to `digits` digits; never cut; digits 0 adds nothing.
QString format_check_number(qint32 number, int digits);

// Number of blank-check pages from the page-count text: 0 or no integer gives 1 and sets the
// text to "1"; any other value, negative included, is returned as it is.
int get_page_count(QString& pages_text);

// The largest check number: the settings, the register and the templates keep numbers as
// signed 32-bit integers, so a number past it would come back as another one.
constexpr qint64 largest_check_number = 2147483647;
// The check number a text names, read as to_int_or_zero reads it, except that a number past
// the largest is kept as a number (held at most at 10^15) rather than read as none, so that a
// press can say it is too large.
qint64 read_check_number(const QString& text);
// The message for `count` checks numbered from `first` when the last of them would pass the
// largest check number; nothing when they fit, or when there is nothing to number.
std::optional<QString> numbers_past_largest(qint64 first, qint64 count);

// Date kinds of format_date.
constexpr int register_date_kind = 0; // "yyyy-mm-dd", for the register, filters, file names
constexpr int check_date_kind = 1;    // the check date format the user chose

// Check date formats, numbered as the three radios and the settings file number them.
constexpr int day_first_format = 1;   // "dd-mm-yyyy"
constexpr int month_first_format = 2; // "mm-dd-yyyy", also for any other number
constexpr int year_first_format = 3;  // "yyyy-mm-dd"

// The pattern of a check date format ("dd", "mm", "yyyy" and "-").
QString check_date_pattern(int date_format);
// The format number of the radios' states: the first checked of day, month, year; 2 if none.
int date_format_of_radios(bool day_first, bool month_first, bool year_first);
// The radio a stored format number turns on: 1 and 3 as they are, every other number 2.
int date_format_for_radio(int stored);

// A date in the register form (kind 0, and every kind but 1) or in the check form of
// `date_format` (kind 1). Written by our own code, never by the locale; an invalid date gives
// the empty text.
QString format_date(int kind, const QDate& date, int date_format);

// A register date "yyyy-mm-dd" (parts need no leading zeros) in the check form of
// `date_format`. The empty text stays empty; anything that is not a date throws
// LedgerwickError.
QString db_date_to_check_date(const QString& text, int date_format);

// A check date written in `date_format` back to a date; the inverse of format_date of kind 1.
// A missing or extra part, a part that is not an integer or an impossible date throws
// LedgerwickError.
QDate parse_check_date(const QString& text, int date_format);

// ---------------------------------------------------------------------------------------------
// Lists and names

// Names in lists compare ASCII letters without regard to case and every other character exactly.
bool same_list_text(const QString& a, const QString& b);
// Index of the first entry equal to text, or -1.
int find_list_entry(const QStringList& entries, const QString& text);

// ---------------------------------------------------------------------------------------------
// Settings file

// Multi-line values (the account's name and bank info, the payee's memo) are stored on one line
// of the settings and payee files, each line of the memo followed by ";". Nothing is escaped:
// a ";" typed inside a line comes back as a line break.

// The lines of a memo's plain text: none for an empty text, else the text split at every line
// break (LF, CR LF or CR).
QStringList memo_lines(const QString& text);

// Every line, in order, each followed by ";": First, Second gives "First;Second;"; an empty
// line gives an empty piece; no lines give an empty text.
QString lines_to_semicolons(const QStringList& lines);

// The text split at every ";" (empty pieces included), each piece followed by CR LF, and then
// every character from code 0 to 32 removed from the start and the end of the whole result.
QString semicolons_to_lines(const QString& text);

// The name of the settings file's global section, which is never an account or a payee.
inline const QString kGlobalSection = QStringLiteral("Ledgerwick");

QString settings_file_path();
// The message for a data folder that is missing: the folder expected, how to make it, and the
// folder used meanwhile.
QString missing_data_folder_text(const QString& expected, const QString& in_use);
// At start-up: when the data folder expected is missing (the program then works in `in_use`),
// says so once; the settings file's "File Not Found" messages then stay away for this run.
void report_missing_data_folder(const QString& expected, const QString& in_use);
// Accounts and payees from their file's sections: all of them in file order, but the global one.
QStringList names_without_global_section(const QStringList& sections);
// Why an account or payee (`kind`) name cannot be a section of its file; empty when it can.
// The global section's name would write into the program's own settings, and "[", "]" or a
// line break would break the file.
QString section_name_problem(const QString& name, const QString& kind);
// The tab restored from LastTab: 0 to 3 as stored, anything above 3 opens the first tab.
int restored_tab(int last_tab);
// The section an account is kept in: its name, or "Default" for no name.
QString account_section(const QString& account);

// A memo's text as shown (lines separated by line breaks) stored on one line and back (each
// line followed by ";"); the text read back separates its lines by "\n".
QString memo_text_to_semicolons(const QString& text);
QString memo_text_from_semicolons(const QString& value);

// The global settings as the settings file keeps them.
struct GlobalSettings {
    QString last_printer;
    int last_tab = 0; // the tab to open (restored_tab of the stored number)
    QString last_account;
    QString export_file;
    bool print_dialog = false;
    int date_format = month_first_format; // as stored; the radio it turns on is for the window
    std::array<QString, 8> global_field_names;
    QString database_path;
};
// Every global value from one reading of `file`.
GlobalSettings read_global_settings(const QString& file);
// Writes what the window changes (printer, tab, account, export file, print dialog, date
// format) in one replacement of `file`; the custom field names and the register folder are
// only ever set by hand, so the file keeps its own.
void write_global_settings(const QString& file, const GlobalSettings& settings);

// One account's settings as the settings file keeps them and the main window shows them.
struct AccountSettings {
    QString name;
    QString name_info; // memo text, lines separated by "\n"
    QString bank_info; // memo text
    QString bank_code;
    QString routing_number;
    QString bank_account_number;
    QString check_number; // the next check number as typed
    QString csv_file;
    QString multi_template; // empty: none chosen
    QString single_template;
    QString batch_template;
    int places = 0;
    bool use_single_database = false;
    bool use_batch_database = false;
    bool use_asterisk = false;
    int batch_checks_on_page = 1;
    int blank_checks_on_page = 3;

    bool operator==(const AccountSettings&) const = default;
};
// The settings of `account` (its section, account_section) from one reading of `file`; the
// start values above for what the file does not hold.
AccountSettings read_account_settings(const QString& file, const QString& account);
// Writes the whole account, with the payee list entry shown (`payee_index`, -1 for a typed
// name), in one replacement of `file`, so a crash never leaves half of it.
void write_account_settings(const QString& file, const QString& account,
                            const AccountSettings& settings, int payee_index);

// The main window as the operations see it: the values its controls show, read and written as
// values, so the operations never include the window. The window registers itself when it is
// made and withdraws when it goes; the operations that show or read its values need it there.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;

    // Printers: the queues listed (none chosen) and the one chosen (empty: none).
    virtual void show_printers(const QStringList& names) = 0;
    virtual QString chosen_printer() const = 0;
    // Chooses the entry equal to `name` (as lists compare); none when not listed.
    virtual void show_chosen_printer(const QString& name) = 0;

    virtual int shown_tab() const = 0;
    virtual void show_tab_page(int tab) = 0;
    virtual bool print_dialog_wanted() const = 0;
    virtual void show_print_dialog_wanted(bool wanted) = 0;
    // A check date format number (day_first_format ...) and back.
    virtual int shown_date_format() const = 0;
    virtual void show_date_format(int format) = 0;
    virtual void show_page_count(const QString& text) = 0;

    // Accounts: the list (the account last used chosen, else the first; "Default" alone for
    // none), the account chosen and the settings shown for it.
    virtual void show_account_list(const QStringList& names, const QString& last) = 0;
    virtual QString chosen_account() const = 0;
    virtual void choose_account(const QString& account) = 0;
    virtual AccountSettings shown_account() const = 0;
    virtual void show_account(const AccountSettings& settings) = 0;
    // Neither "save to register" box ticked.
    virtual void clear_record_options() = 0;

    // Templates: the four choosers (kinds 1 blank, 2 single, 3 batch, 4 designer) list the same
    // names, the first chosen; the label shows the active tab's.
    virtual void show_template_names(const QStringList& names) = 0;
    virtual std::optional<QString> chosen_template(int kind) const = 0;
    virtual void show_template_label(const QString& name) = 0;

    // Payees: the names listed, the entry the name box shows (-1: a typed name), its amount
    // and memo.
    virtual void show_payee_list(const QStringList& names) = 0;
    // The name as the box shows it, typed or listed.
    virtual QString shown_payee_name() const = 0;
    virtual int shown_payee_index() const = 0;
    virtual QString listed_payee(int index) const = 0;
    // Shows `name`, choosing the entry of exactly that name when there is one.
    virtual void show_payee_name(const QString& name) = 0;
    virtual QString shown_payee_amount() const = 0;
    virtual QString shown_payee_memo() const = 0;
    virtual void show_payee_values(const QString& amount, const QString& memo) = 0;
    // Empties the name (no change event), amount and memo.
    virtual void empty_payee_fields() = 0;

    // The next check number as its box shows it, and the single check's date.
    virtual QString shown_check_number() const = 0;
    virtual QDate shown_check_date() const = 0;
    // The rows counted in the CSV file named on the batch tab; below zero: none to show.
    virtual void show_csv_row_count(int count) = 0;

    // What the other windows ask of the main window.
    // Loads the account the box shows, as choosing it there does (start-up's last step).
    virtual void load_chosen_account() = 0;
    virtual QStringList account_names() const = 0;
    // Adds `name` last to the account list (and the register window's filter) and chooses it,
    // with the fields of the account shown copied or emptied, and saves it. When the settings
    // file refuses it, the refusal is said, the window is put back as it was (the list, the
    // fields and the payee shown) and false comes back.
    virtual bool add_account(const QString& name, bool copy_fields) = 0;
    // A payee the payee dialog deleted leaves the payee box, the fields are emptied, and the
    // first payee left is loaded (nothing of the deleted one is saved back).
    virtual void take_deleted_payee_off_list(const QString& name) = 0;
};
void set_main_window_view(MainWindowView* view);
// The main window registered; throws std::logic_error when there is none (a fault).
MainWindowView& main_view();

// The register window as the settings and account operations see it (registered like the
// custom items view): the export file name the settings keep for it, and its account filter.
class RegisterWindowView {
public:
    virtual ~RegisterWindowView() = default;
    virtual QString export_file() const = 0;
    virtual void set_export_file(const QString& name) = 0;
    // Replaces the filter's entries and chooses entry `chosen` (-1: none).
    virtual void set_account_filter(const QStringList& entries, int chosen) = 0;
    // The chosen entry's text; empty when none is chosen.
    virtual QString chosen_account_filter() const = 0;
    // A new account joins the filter's entries at the end.
    virtual void add_account_filter_entry(const QString& account) = 0;
    // Takes back an account just added: the last entry, only when it is exactly `account`.
    virtual void drop_added_account_filter_entry(const QString& account) = 0;
    // A deleted account leaves the filter: the first entry equal to it (as lists compare).
    virtual void remove_account_filter_entry(const QString& account) = 0;
    // Start-up's last steps: the columns sized to their values, and the first list read.
    virtual void fit_columns() = 0;
    virtual void list_checks() = 0;
};
void set_register_window_view(RegisterWindowView* view);
// The register window registered; throws std::logic_error when there is none (a fault).
RegisterWindowView& register_view();

void load_settings();
void save_settings();
void load_account(const QString& account);
void save_account(const QString& account);
void set_date_format_radio(int kind);
int get_date_format();

// ---------------------------------------------------------------------------------------------
// Accounts

enum class AccountNameCheck { Ok, Empty, Duplicate, Unusable };
// Whether a typed name (already trimmed) can become a new account; an unusable one is
// explained by section_name_problem().
AccountNameCheck check_new_account_name(const QString& name, const QStringList& existing);
// The entry chosen after deleting entry `deleted` of `count`: the next one when the first was
// deleted, else the one before; -1 when the list is now empty.
int neighbour_after_delete(int deleted, int count);

void load_account_list();
QString get_current_account();
QString get_export_account();

// ---------------------------------------------------------------------------------------------
// Payees

// The payee dialog's list of payees to delete, as the operations see it (registered like the
// custom items view below).
class PayeeListView {
public:
    virtual ~PayeeListView() = default;
    // Replaces the names listed; none is chosen afterwards.
    virtual void set_payee_names(const QStringList& names) = 0;
};
void set_payee_list_view(PayeeListView* view);

QString payee_file_path();
// A name of blanks (or nothing at all) names no payee: nothing is stored under it.
bool is_blank_payee_name(const QString& name);
// Shows the problem of a payee name that cannot be stored; true when the name is fine.
bool payee_name_can_be_stored(const QString& name);
// When the amount and memo shown are written under the name shown.
enum class PayeeSavePoint {
    Choice, // a payee chosen from the list (or Enter, or leaving the box on a listed name)
    Other,  // a tab change, printing, the payee dialog, a new account, closing
};
// The name under which the amount and memo shown are saved at a save point; empty when nothing
// is to be saved. `shown` is the name they are shown with (the payee loaded, or the name the
// user typed since), `listed` whether the payee list holds that name. A listed payee's values
// are written only when edited while its own name was shown: a listed name the user typed over
// another payee's values was not chosen (editing a value would have chosen it), so its stored
// values stay. A new name typed is saved with the values shown, but a choice from the list
// replaces a typed name that no value was typed for: it was the start of a name, not a payee.
QString payee_to_save(const QString& shown, bool listed, bool changed, bool name_edited,
                      bool values_edited, PayeeSavePoint when);

// The user begins to edit the name shown over the payee loaded: amount and memo edits made
// so far (`amount` and `memo_text`) are that payee's, kept for the next save point; edits from now
// on belong to the name typed. `memo_text` is the memo as shown.
void payee_name_edit_begins(const QString& amount, const QString& memo_text);
// Writes the values kept by payee_name_edit_begins() under their payee's name, once. Every
// save point of the payee fields calls it first. Raises IniFileError when the file cannot be
// written; the values stay kept then.
void save_values_of_payee_left();

void load_payee_list();
void clear_payee_fields();
// Writes a payee's amount and memo (as typed) and makes it the payee last shown, in one
// replacement of the file. False, writing nothing, for a name that names no payee or cannot be
// stored (the problem is shown); raises IniFileError when the file refuses the write.
bool store_payee(const QString& name, const QString& amount, const QString& memo_text);
// store_payee() of the amount and memo shown; the payee fields count as saved only once written.
// A typed name the payee file cannot hold is not stored: the user is told once for that name
// (payee_not_kept_text) and its checks still print with it.
void save_payee(const QString& name);
// Why a typed payee name cannot be kept in the payee list; empty when it can be.
QString payee_not_kept_text(const QString& name);
void load_payee(const QString& name);
void delete_payee(const QString& name);
QString get_current_payee();
// The index of the payee box's item that its text shows, or -1 when the text is typed.
int selected_payee_index();
// Sets the payee box's text, choosing the item of that name when there is one.
void set_payee_text(const QString& name);

// ---------------------------------------------------------------------------------------------
// Custom items and variable names

// The custom items dialog as the operations see it: eight items (n from 1 to 8), each a value
// and a field name. The operations fill and read the items through this view, never through
// the dialog's widgets, so the dialog's unit may use the operations while the operations never
// include it. The dialog registers itself when it is made and withdraws when it goes; while
// none is registered, the operations leave the items alone.
class CustomItemsView {
public:
    virtual ~CustomItemsView() = default;
    virtual void set_item_value(int n, const QString& value) = 0;
    virtual QString item_value(int n) const = 0;
    virtual QString field_name(int n) const = 0;
    virtual void set_field_name(int n, const QString& name) = 0;
};
void set_custom_items_view(CustomItemsView* view);
// The eight item values the dialog holds, as a check prints them (a semicolon is a line break);
// empty while no dialog is registered.
std::array<QString, 8> custom_item_values();

// The report-variable candidate for a field name: every character but ASCII letters and digits
// becomes "_", and one trailing "_" is dropped.
QString field_name_candidate(const QString& text);
void load_custom_items(const QString& payee);
void apply_global_field_names();
QString sanitize_field_name(int n, const QString& text);
bool is_duplicate_field_name(const QString& name);
QString get_custom_field_name(int n);
void refresh_custom_field_names();

// While one lives, the names of the custom items are computed for one run (a batch of many
// pages and lines), so a duplicate name is reported once for the whole run.
class CustomNameRun {
public:
    CustomNameRun();
    ~CustomNameRun();
    CustomNameRun(const CustomNameRun&) = delete;
    CustomNameRun& operator=(const CustomNameRun&) = delete;
};

// ---------------------------------------------------------------------------------------------
// Templates

// The chosen template of kind 1 (blank checks), 2 (single check), 3 (batch) or 4 (designer);
// `name` is left as it was when there is none.
void get_template_name(int kind, QString& name);
// The template of the active tab when it is a printing tab.
void get_tab_template_name(QString& name);
void show_template_name();

// ---------------------------------------------------------------------------------------------
// Printers

void load_printer_list();

// ---------------------------------------------------------------------------------------------
// CSV batches
//
// A batch file holds one check a line: payee, amount, then optional date, memo, address and
// the eight custom values. It is read as UTF-8, one line at a time; a line ends at LF or CR LF
// and a lone CR is dropped. A UTF-8 byte-order mark at the start of the file is skipped.

struct batch_row;
class BatchRows;
struct CheckRow;
struct RegisterRow;
class QLocale;

// Columns of a batch line (from 1); columns after the last custom value are ignored.
constexpr int csv_name_column = 1;
constexpr int csv_amount_column = 2;
constexpr int csv_date_column = 3;
constexpr int csv_memo_column = 4;
constexpr int csv_address_column = 5;
constexpr int csv_first_custom_column = 6;

// The fields of a line, split at every comma; blanks belong to the field. A field that begins
// with a double quote runs to the next quote that is not doubled ("" inside stands for one)
// and loses its quotes; a missing closing quote runs to the end of the line; text after a
// closing quote up to the next comma is a field of its own. A comma at the end adds an empty
// last field; an empty line has no fields.
QStringList split_csv_line(const QString& line);
// A header line: one field equal to "Name" and one equal to "Amount", without regard to case.
bool is_csv_header(const QStringList& fields);
// Field n (from 1), or the empty text when the line has fewer fields.
QString get_csv_field(int n, const QStringList& fields);
// A line that fills a check: at least one field, and either exactly one field or a payee or an
// amount. Other lines take their place on the page but fill nothing.
bool is_valid_csv_row(const QStringList& fields);
// Every ";" becomes a line break (CR LF).
QString semicolons_to_crlf(const QString& text);
// A check with data: a payee or an amount.
bool row_has_data(const batch_row& row);
bool row_has_data(int n);
// True when one of rows 1 to 4 of the page has data.
bool page_has_data(const BatchRows& rows);
bool page_has_data();

// The data lines of a file as the row count beside the file name shows them: every line, less
// a first line that contains both "Amount" and "Name" (exact case, anywhere in it) and less
// every line that is empty once its commas are removed. Lines end at CR, LF or both.
int count_csv_data_lines(const QStringList& lines);
// The rows of a CSV file: its lines (UTF-8, bytes that are no UTF-8 as Windows-1252, a
// byte-order mark skipped), a line break inside a quoted cell kept within its row (see
// csv_row_goes_on); none when the file cannot be read.
QStringList load_text_lines(const QString& path);
// Whether a row's text so far ends inside a quoted cell: a spreadsheet writes a line break in
// a cell as it is, within the cell's quotes, so the row goes on on the next line of the file.
bool csv_row_goes_on(const QString& text);
// Shows the data lines of the file (a bare name is looked up in the data folder) in
// NumRowsLabel as "<count> rows"; empties the label when there is no such file. Returns the
// count, or -1 without a file.
int count_csv_rows(const QString& file_name);

// The order of day, month and year in the locale's short date form: "dmy", "mdy" or "ymd".
QString locale_date_order(const QLocale& locale);
// A two-digit year placed in the hundred years around `current_year` (49 ahead, 50 back).
int expand_two_digit_year(int yy, int current_year);
// A date typed in the locale's order of day, month and year, with any separators, a four- or
// two-digit year and the month as a number or the locale's month name: "3/15/2025", "3-15-25"
// and "Mar 15 2025" in en_US. Nothing when it is no date.
std::optional<QDate> read_locale_date(const QString& text, const QLocale& locale,
                                      const QDate& today);
// The day/month/year order as the user reads it: "month/day/year" and the like.
QString date_order_hint(const QLocale& locale);

// A value of a batch line that cannot be used: a date that cannot be read, an amount that
// does not read as written, or an amount too large for the written amount. The run stops with a
// message that names the line and the text.
class CsvLineError : public LedgerwickError {
public:
    CsvLineError(const QString& title, const QString& message);
    QString title() const { return m_title; }

private:
    QString m_title;
};
CsvLineError csv_date_error(int line_number, const QString& text, const QLocale& locale);
CsvLineError csv_amount_error(int line_number, const QString& text);
// An amount that is no plain amount in the locale (read_plain_amount).
CsvLineError csv_invalid_amount_error(int line_number, const QString& text, const QLocale& locale);

// A quoted cell still open at the end of the file.
CsvLineError csv_unclosed_quote_error(int line_number);

// One row as read_csv_line gives it: its fields, the number of the file's line it starts on
// (from 1) and of the line it ends on (a quoted cell with line breaks spans several).
struct CsvLine {
    QStringList fields;
    int line_number = 0;
    int last_line = 0;
};

// A batch file open for a run, read one line at a time.
class CsvBatchFile {
public:
    // Opens the file; throws LedgerwickError when it cannot be read.
    explicit CsvBatchFile(const QString& path);
    ~CsvBatchFile();
    CsvBatchFile(const CsvBatchFile&) = delete;
    CsvBatchFile& operator=(const CsvBatchFile&) = delete;

    bool at_end() const;
    // The next row's fields (none at the end of the file). A header line is skipped and the
    // row after it is taken in its place, even when it is a header too. A row whose quoted cell
    // holds line breaks spans several lines of the file; a quoted cell that the file ends in
    // throws csv_unclosed_quote_error.
    CsvLine read_csv_line();

private:
    friend struct CsvFileSurvey survey_csv_file(const QString& path);
    // The fields of the next row, which spans lines while a quoted cell holds line breaks.
    QStringList read_row();
    struct Private;
    std::unique_ptr<Private> d;
};

// A row of a batch file that spans lines: the line it starts on and how many it takes.
struct CsvRowSpan {
    int first_line = 0;
    int lines = 0;
};
// What a run must know of the file at `path` before it prints anything, from one reading
// that reads rows as the run does (linear in the file's size):
// - the first row (a header too) that has a ";" and no comma outside quotes: the file was
//   saved with ";" between its fields, and every check of it would carry the wrong payee and
//   amount; the reading stops there, so the rest below covers the rows before it;
// - the rows that span lines;
// - the rows that fill a check: the check numbers a run of the whole file takes.
// Throws csv_unclosed_quote_error as the run would, and LedgerwickError when the file cannot be
// read.
struct CsvFileSurvey {
    std::optional<int> semicolon_line;
    QList<CsvRowSpan> spans;
    qint64 check_rows = 0;
};
CsvFileSurvey survey_csv_file(const QString& path);
// Parts of survey_csv_file, each from a reading of its own.
QList<CsvRowSpan> csv_rows_over_lines(const QString& path);
std::optional<int> csv_semicolon_separated_line(const QString& path);
qint64 csv_check_rows(const QString& path);
// Why a file with ";" between its fields is refused, and how to save it with commas.
CsvLineError csv_semicolon_file_error(int line_number, const QString& file_name);
// The question before a run over a file with such rows: where each starts (the first few) and
// how many lines it takes, and that printing goes on only when the user says so.
QString csv_rows_over_lines_text(const QList<CsvRowSpan>& spans);

// The check a valid line stands for: payee; amount normalised; the date (empty: today); memo
// and address with ";" as line breaks; the check number; the line's custom values. Throws
// CsvLineError for a date that cannot be read, an amount that is no plain amount in `locale`
// (read_plain_amount) or an amount too large for words.
CheckRow read_csv_check_row(const CsvLine& line, qint32 check_number, const QLocale& locale,
                            const QDate& today);
// Fills row n of the page from a valid line (read_csv_check_row, the date in the check date
// format), and row 1's custom variable names are computed afresh. On a CsvLineError the row is
// left as it was.
void read_csv_row(int n, const CsvLine& line, qint32 check_number, int date_format,
                  const QLocale& locale, const QDate& today);

// ---------------------------------------------------------------------------------------------
// Check rows (LedgerwickOps_rows.cpp)

// A check with data: a payee or an amount.
bool row_has_data(const CheckRow& row);
// Puts `row` into slot n (1 to 4) of the page as the report prints it: the slot is cleared
// first, the date is written in the check date format `date_format`, and the row's custom
// values become the page's (row 1's), as the templates' custom variables are the page's.
void place_check_row(BatchRows& rows, int n, const CheckRow& row, int date_format);
// What the register keeps of a printed check of `account`: the date as "yyyy-mm-dd", the
// number in digits.
RegisterRow register_row_of(const CheckRow& row, const QString& account);

// ---------------------------------------------------------------------------------------------
// Pages and numbers of a batch run

// The first and last check number on a page.
struct NumberRange {
    qint32 first = 0;
    qint32 last = 0;
};

// The check numbers of one run. Every line that fills a row takes the next number, in the
// order of the file. A page counts once it is handled: printed, or written into the PDF file.
// However the run ends, the next check number is one more than the last number on a handled
// page (the number at the start when none was), so no number that went onto paper is given
// out again.
class BatchNumbering {
public:
    explicit BatchNumbering(qint32 start) : m_start(start), m_counter(start) {}
    qint32 start() const { return m_start; }
    // The number the next line that fills a row takes. A line past the largest check number
    // throws LedgerwickError: no number is ever wrapped (a run checks its count before it
    // starts; this holds when the file grew since).
    qint32 counter() const;
    qint32 take();
    // The numbers taken since the previous call (a page's), or nothing when none were.
    std::optional<NumberRange> take_page();
    void handled(const NumberRange& page);
    std::optional<NumberRange> handled_range() const { return m_handled; }
    // One past the last handled number: past the largest check number after it was printed.
    qint64 next_number() const;

private:
    qint32 m_start;
    qint64 m_counter;
    qint64 m_page_start = m_start;
    std::optional<NumberRange> m_handled;
};

// What a run that stopped before the end of its file had done: the checks that reached paper
// (a stopped PDF run writes nothing), their numbers, and the first line of the file that no
// printed page took, where the rest of the file starts.
struct BatchStop {
    bool pdf = false;
    int checks = 0;
    std::optional<NumberRange> numbers;
    int resume_line = 1;
    qint64 next_number = 0;
};
// The message a stopped run ends with, naming the file the rest is in.
QString batch_stopped_text(const BatchStop& stop, const QString& file_name);
// The rows label after a stopped run.
QString batch_stopped_label(const BatchStop& stop);

// The PDF file of a run: "Check" + first + "-" + last number (Check1000-1004).
QString batch_pdf_name(const std::optional<NumberRange>& numbers, qint32 start);

// ---------------------------------------------------------------------------------------------
// Check slots of a template

// The checks one page of the template holds: 1, or the highest k (2 to 4) whose
// "CheckNumber<k>" or "PayName<k>" a visible text object names.
int template_check_slots(const report::ReportTemplate& t);
// The same for a template file; 0 when it cannot be read.
int template_file_check_slots(const QString& path);
// The refusal of a press or run set to print a number of checks a page that the template does
// not hold: it names both numbers.
QString checks_on_page_mismatch_text(const QString& template_name, int held, int checks_on_page);
// A copy of the template in which every slot whose row carries no check number
// (numbered[k - 1] false for row k) prints no check number and no MICR line: its
// "CheckNumber<k>" objects, and the objects of its MICR line (a MICR font, the routing or
// account number) that stand in that slot, are hidden. Null when nothing is to be hidden.
std::shared_ptr<const report::ReportTemplate>
without_numbers_of_empty_slots(const report::ReportTemplate& t,
                               const std::array<bool, 4>& numbered);

// ---------------------------------------------------------------------------------------------
// Single and blank check printing

// Print kinds of TMainForm::do_non_batch_print.
constexpr int blank_checks_print = 0;
constexpr int single_check_print = 1;

// The chosen printer's name; empty when the list is empty or nothing is chosen.
QString get_printer_name();

// The printer the engine is told to print on: the chosen entry when the toolkit's printer at
// that entry's position carries the same name, else the system's "Default".
QString engine_printer_name(const QString& chosen, const QString& device_name);

// What a print request is tested for, in this order, before anything prints or is numbered.
struct PrintRequest {
    QString template_name;  // empty when none is chosen
    int printer_index = -1; // entry chosen in the printer list
    QString printer_name;   // that entry's text
    bool template_exists = false;
    qint32 starting_number = 0;
    QString amount; // single checks: the amount box's text; empty for blank checks
};
enum class PrintRequestProblem {
    None,
    NoTemplate,       // "Need Template File"
    NoPrinterChosen,  // "Need to Choose Printer"
    NoPrinterName,    // "Need Printer Name"
    TemplateMissing,  // "Cannot Find Report File" with the path
    NoStartingNumber, // "Need Starting Check Number"
    InvalidAmount,    // "Invalid Amount": the text is no plain amount in the user's locale
    AmountTooLarge,   // "Amount Too Large": the words could not say it
};
PrintRequestProblem check_print_request(const PrintRequest& request);
// The title of a problem's message ("Need Template File"; empty for None).
QString print_request_problem_title(PrintRequestProblem problem);
// Shows the message of a problem (nothing for None).
void show_print_request_problem(PrintRequestProblem problem, const QString& template_path,
                                const QString& amount);

// What one press or batch run put on paper or into its PDF file, for the status line.
struct PrintTally {
    QList<NumberRange> printed; // the numbers that reached the printer or the file, in order
    QString destination;        // the printer's queue, or the PDF file's name
    bool into_file = false;
    QString stop_reason; // why nothing (or not all) printed; empty when the press ended whole
};
// "Printed check 1001 on CheckPDF", "Printed checks 1001-1050 into Check1001-1050.pdf", with
// "; stopped: <reason>" after a run that ended part way, or "Nothing printed: <reason>".
QString print_status_text(const PrintTally& tally);

// The check the "Single Check" tab shows, numbered with the next check number, with the
// custom items' values. A single check has no address.
CheckRow check_row_from_form();

// ---------------------------------------------------------------------------------------------
// Pages of checks (LedgerwickOps_rows.cpp; printed by TMainForm::print_check_page)

// The checks of one page, slot 1 first; a slot that no check fills is empty.
using PageChecks = std::array<std::optional<CheckRow>, 4>;
// A page of `checks` blank checks numbered from `first` on: nothing but their numbers.
PageChecks blank_check_page(qint32 first, int checks);
// A made-up page for the template designer's preview, so a template is seen with values of the
// kind it prints: four checks paying "Sample Payee" 1234.56 on `date`, numbered from
// `next_number` on as blank checks are (the last numbers of the range stay themselves rather
// than overflow), with the custom items' values given.
PageChecks preview_check_page(qint32 next_number, const QDate& date,
                              const std::array<QString, 8>& custom_values);
// The first and last check number on a page (its numbered slots); none when no slot is.
std::optional<NumberRange> page_numbers(const PageChecks& page);
// Which slots carry a check number: the others print neither a number nor a MICR line.
std::array<bool, 4> numbered_slots(const PageChecks& page);

// What the pages of one press or run share, from its first page to its last.
struct PagePress {
    QString template_name; // as chosen; set by the press's request check
    QString template_path;
    // A single check: a template that asks for further check numbers uses them too.
    bool single = false;
    // The pages go into one report for a PDF file written after the run: they are prepared
    // only, and their numbers are the run's to keep once the file is written.
    bool pdf = false;
    // A run on the printer: a page's numbers reach the disk before the page is sent, so a
    // program ended while it prints never gives them out again.
    bool numbers_saved_first = false;
    // The print dialog, when the user wants it, opens for the first page only.
    bool dialog_shown = false;
    // The engine's printer, found at the first page that needs it: asking the print system
    // costs a round trip, and the choice cannot change during a press.
    QString printer;
    // The print job's name; empty: "Check" and the page's first number.
    QString job_name;
    // What the user is told became of the press when a page stops it (its template cannot be
    // read, an amount in words does not fit).
    QString stop_outcome;
};
