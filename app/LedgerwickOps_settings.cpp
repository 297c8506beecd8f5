// Lists and names, the settings file and the accounts.
#include "LedgerwickOps.h"

#include "LedgerwickTypes.h"
#include "MymessageFMX.h"
#include "ini/IniFile.h"

#include <QFileInfo>
#include <QRegularExpression>

// ---------------------------------------------------------------------------------------------
// Lists and names

namespace {

// Folds A to Z only, by adding 32 to the code ('A' 65 becomes 'a' 97). Other characters pass
// unchanged, so "É" and "é" remain different in list comparisons.
QChar ascii_lower(QChar c) {
    return (c >= 'A' && c <= 'Z') ? QChar(c.unicode() + 32) : c;
}

} // namespace

// Comparing the sizes first also keeps b[i] in range in the loop below.
bool same_list_text(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

// Gives the index of the first match, ignoring ASCII case, or -1 when no entry matches. Callers
// test for a negative result before they use it as a position.
int find_list_entry(const QStringList& entries, const QString& text) {
    for (int i = 0; i < entries.size(); ++i)
        if (same_list_text(entries[i], text))
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Settings file

QStringList memo_lines(const QString& text) {
    // Splitting an empty text would give one empty line, which lines_to_semicolons would turn into
    // ";". An empty memo therefore gives no lines and is stored as an empty value.
    if (text.isEmpty())
        return {};
    // The pair "\r\n" has to come first in the pattern. With "\r" ahead of it, one Windows line
    // break would count as two and add an empty line.
    static const QRegularExpression line_break(QStringLiteral("\r\n|\r|\n"));
    return text.split(line_break);
}

// Every line gets its semicolon, the last one too: "a" and "b" become "a;b;". The empty piece this
// leaves at the end is trimmed away in semicolons_to_lines.
QString lines_to_semicolons(const QStringList& lines) {
    QString result;
    for (const QString& line : lines)
        result += line + QLatin1Char(';');
    return result;
}

// "a;b;" splits into "a", "b" and an empty piece, is joined to "a\r\nb\r\n\r\n" and trimmed to
// "a\r\nb". Empty lines between others survive; those at the start or end of the text go.
QString semicolons_to_lines(const QString& text) {
    QString joined;
    for (const QString& piece : text.split(QLatin1Char(';')))
        joined += piece + QStringLiteral("\r\n");
    // Only control characters and the blank go, not every Unicode space as QString::trimmed
    // would take.
    qsizetype start = 0;
    // start and end close in on the text from both sides, and end never passes below start. A text
    // of nothing but blanks and breaks therefore ends as an empty string.
    qsizetype end = joined.size();
    while (start < end && joined[start].unicode() <= 32)
        ++start;
    while (end > start && joined[end - 1].unicode() <= 32)
        --end;
    return joined.mid(start, end - start);
}

// Works on a copy and keeps the order of the remaining names. The global section is found without
// regard to ASCII case, and a file that lacks it gives the list back unchanged.
QStringList names_without_global_section(const QStringList& sections) {
    QStringList names = sections;
    const int global = find_list_entry(names, kGlobalSection);
    if (global >= 0)
        names.removeAt(global);
    return names;
}

// An empty result means the name can be used; otherwise the result is the message to show. The
// program's own section is refused in any ASCII case, while "All" is refused for accounts only and
// in exactly that spelling.
QString section_name_problem(const QString& name, const QString& kind) {
    if (same_list_text(name, kGlobalSection))
        return QString("\"Ledgerwick\" is the name the program keeps its own settings under. "
                       "Please choose another %1 name.")
            .arg(kind);
    // The register window lists every account under "All".
    if (kind == QLatin1String("account") && name == QLatin1String("All"))
        return QString("\"All\" stands for every account in the register window. Please choose "
                       "another account name.");
    // The name becomes a section header between brackets on a line of its own in the settings
    // file, so a bracket or a line break in it would make the header unreadable.
    if (name.contains('[') || name.contains(']') || name.contains('\n') || name.contains('\r')) {
        // Chooses the article for the message: "account" gives "An account name", "payee" gives "A
        // payee name". The test for an empty kind comes first because kind[0] needs at least one
        // character.
        const bool vowel = !kind.isEmpty() && QString("aeiou").contains(kind[0].toLower());
        return QString("%1 %2 name cannot hold \"[\", \"]\" or a line break. Please choose "
                       "another %2 name.")
            .arg(vowel ? "An" : "A", kind);
    }
    return {};
}

QString missing_data_folder_text(const QString& expected, const QString& in_use) {
    // Both paths go in through one arg call. Chained calls would search the first path for place
    // markers too, so a folder name holding "%2" would be altered.
    return QString("Ledgerwick keeps its settings, payees and check templates in\n%1\nwhich "
                   "does not exist. Run scripts/run.sh from the Ledgerwick folder to create it "
                   "from the starter files, then start Ledgerwick again. Until then, settings "
                   "are read from and saved in\n%2")
        .arg(expected, in_use);
}

void report_missing_data_folder(const QString& expected, const QString& in_use) {
    LedgerwickState& s = state();
    // The flag is set only if another folder is in use and the expected one is not a directory. It
    // then keeps the "File Not Found" messages of the later loads quiet, so this has to run before
    // them for the user to see one message, not several.
    s.data_folder_missing = expected != in_use && !QFileInfo(expected).isDir();
    if (s.data_folder_missing)
        show_app_message("Data Folder Not Found", missing_data_folder_text(expected, in_use), 0);
}

// The file name is appended directly, so data_folder has to end with its separator.
QString settings_file_path() {
    return state().data_folder + "Ledgerwick.ini";
}

// Stored tabs above 3 fall back to the first one: 3 stays 3, and 4 becomes 0.
int restored_tab(int last_tab) {
    return last_tab > 3 ? 0 : last_tab;
}

// Reading and writing both take their section from here, so values saved while no account is
// chosen are found again under "Default".
QString account_section(const QString& account) {
    return account.isEmpty() ? QStringLiteral("Default") : account;
}

QString memo_text_to_semicolons(const QString& text) {
    return lines_to_semicolons(memo_lines(text));
}

// The inverse of memo_text_to_semicolons apart from the kind of break and the trimmed ends:
// "a\r\nb" is stored as "a;b;" and comes back as "a\nb".
QString memo_text_from_semicolons(const QString& value) {
    QString text = semicolons_to_lines(value);
    text.replace("\r\n", "\n");
    return text;
}

namespace {

// Both pointers are null until the setters below are called, and nothing here deletes the views.
// Whoever sets one must keep the view alive for as long as it is set.
RegisterWindowView* register_window_view = nullptr;
MainWindowView* main_window_view = nullptr;

// Stays silent when report_missing_data_folder has set its flag, since the user has then already
// been told why there is no settings file.
void show_settings_file_missing() {
    if (!state().data_folder_missing)
        show_message_box("File Not Found", settings_file_path(), 0, QString());
}

bool settings_file_exists() {
    return QFileInfo::exists(settings_file_path());
}

} // namespace

void set_register_window_view(RegisterWindowView* view) {
    register_window_view = view;
}

void set_main_window_view(MainWindowView* view) {
    main_window_view = view;
}

// For callers that cannot go on without the register window. Code that can do without it, such as
// load_settings and load_account_list, tests the pointer itself instead of calling this.
RegisterWindowView& register_view() {
    if (!register_window_view)
        throw std::logic_error("The register window is not there to list the checks.");
    return *register_window_view;
}

// There is no fallback for a missing main window: loading and saving both work through its
// controls, so set_main_window_view has to come before them.
MainWindowView& main_view() {
    if (!main_window_view)
        throw std::logic_error("The main window is not there to show or read its values.");
    return *main_window_view;
}

// The values are picked by position, so the key list and the indexes below must change together: 0
// to 5 are the single settings, 6 to 13 the eight custom field names and 14 the database path.
GlobalSettings read_global_settings(const QString& file) {
    QStringList keys{"LastPrinter", "LastTab",     "LastAccount",
                     "ExportFile",  "PrintDialog", "DateFormat"};
    for (int n = 1; n <= 8; ++n)
        keys << QString("GlobalCustomFieldname%1").arg(n);
    keys << "DatabasePath";
    const QStringList v = IniFile(file).read_strings(kGlobalSection, keys);
    GlobalSettings g;
    g.last_printer = v[0];
    g.last_tab = restored_tab(IniFile::integer_value(v[1], 0));
    g.last_account = v[2];
    g.export_file = v[3];
    g.print_dialog = IniFile::integer_value(v[4], 0) != 0;
    g.date_format = IniFile::integer_value(v[5], month_first_format);
    // Field name n sits at v[5 + n] and goes to array place n - 1: name 1 comes from v[6], name 8
    // from v[13].
    for (int n = 1; n <= 8; ++n)
        g.global_field_names[n - 1] = v[6 + n - 1];
    g.database_path = v[14];
    return g;
}

// The custom field names and the database path are read by read_global_settings but not written
// here. That is why save_settings can leave them unset in the structure it passes.
void write_global_settings(const QString& file, const GlobalSettings& g) {
    IniFile ini(file);
    ini.begin_batch();
    ini.write_string(kGlobalSection, "LastPrinter", g.last_printer);
    ini.write_integer(kGlobalSection, "LastTab", g.last_tab);
    ini.write_string(kGlobalSection, "LastAccount", g.last_account);
    ini.write_string(kGlobalSection, "ExportFile", g.export_file);
    ini.write_bool(kGlobalSection, "PrintDialog", g.print_dialog);
    ini.write_integer(kGlobalSection, "DateFormat", g.date_format);
    ini.commit();
}

void load_settings() {
    LedgerwickState& s = state();
    // load_account_list holds this flag while it fills the lists, so a load set off by that
    // filling ends here and doesn't overwrite the controls halfway through.
    if (s.loading)
        return;
    MainWindowView& view = main_view();
    if (!settings_file_exists()) {
        show_settings_file_missing();
    } else {
        const GlobalSettings g = read_global_settings(settings_file_path());
        view.show_chosen_printer(g.last_printer);
        // Cleared before the tab and the account are chosen, so anything that reacts to those
        // choices doesn't find a change left over from earlier.
        s.account_changed = false;
        view.show_tab_page(g.last_tab);
        view.choose_account(g.last_account);
        if (register_window_view)
            register_window_view->set_export_file(g.export_file);
        view.show_print_dialog_wanted(g.print_dialog);
        view.show_date_format(g.date_format);
        // The state counts the names from 1 and the settings array from 0, hence the n - 1.
        for (int n = 1; n <= 8; ++n)
            s.global_field_names(n) = g.global_field_names[n - 1];
        s.database_path = g.database_path;
    }
    view.show_page_count("1");
    // Comes after the controls are filled, so a change mark set by the filling itself doesn't
    // count as an edit by the user. It is reached without a settings file too.
    s.settings_changed = false;
    show_template_name();
}

void save_settings() {
    const MainWindowView& view = main_view();
    GlobalSettings g;
    g.last_printer = view.chosen_printer();
    g.last_tab = view.shown_tab();
    g.last_account = get_current_account();
    g.export_file = register_window_view ? register_window_view->export_file() : QString();
    g.print_dialog = view.print_dialog_wanted();
    g.date_format = get_date_format();
    write_global_settings(settings_file_path(), g);
    // Reached only once the write has returned; an exception from it leaves the settings marked as
    // changed.
    state().settings_changed = false;
}

AccountSettings read_account_settings(const QString& file, const QString& account) {
    const QStringList keys{"Name",
                           "NameInfo",
                           "BankInfo",
                           "BankCode",
                           "RoutingNumber",
                           "BankAccountNumber",
                           "AccountCheckNumber",
                           "CSVFile",
                           "MultiTemplate",
                           "SingleTemplate",
                           "BatchTemplate",
                           "Places",
                           "UseSingleDatabase",
                           "UseBatchDatabase",
                           "UseAsterisk",
                           "BatchChecksOnPage",
                           "NumBlankChecksOnPage"};
    // Every value of the account from one reading of the file.
    const QStringList v = IniFile(file).read_strings(account_section(account), keys);
    // Values are looked up by key name, so the order of the list above doesn't matter. Each name
    // asked for must be in it, though: indexOf would give -1 for a missing one, which is no valid
    // place in v.
    auto text = [&](const char* key) { return v[keys.indexOf(QLatin1String(key))]; };
    auto integer = [&](const char* key, int default_value) {
        return IniFile::integer_value(text(key), default_value);
    };
    AccountSettings a;
    a.name = text("Name");
    a.name_info = memo_text_from_semicolons(text("NameInfo"));
    a.bank_info = memo_text_from_semicolons(text("BankInfo"));
    a.bank_code = text("BankCode");
    a.routing_number = text("RoutingNumber");
    a.bank_account_number = text("BankAccountNumber");
    a.check_number = text("AccountCheckNumber");
    a.csv_file = text("CSVFile");
    a.multi_template = text("MultiTemplate");
    a.single_template = text("SingleTemplate");
    a.batch_template = text("BatchTemplate");
    a.places = integer("Places", 0);
    a.use_single_database = integer("UseSingleDatabase", 0) != 0;
    a.use_batch_database = integer("UseBatchDatabase", 0) != 0;
    a.use_asterisk = integer("UseAsterisk", 0) != 0;
    // The two page counts have defaults other than 0: one check a page for batches and three for
    // blank checks.
    a.batch_checks_on_page = integer("BatchChecksOnPage", 1);
    a.blank_checks_on_page = integer("NumBlankChecksOnPage", 3);
    return a;
}

// The payee's position is a separate argument because AccountSettings as filled by
// read_account_settings doesn't carry it; the "Payee" key is written here but not read back there.
void write_account_settings(const QString& file, const QString& account, const AccountSettings& a,
                            int payee_index) {
    const QString section = account_section(account);
    IniFile ini(file);
    ini.begin_batch();
    ini.write_string(section, "Name", a.name);
    // The memo fields hold several lines while a value in the file takes one, so their breaks are
    // stored as semicolons.
    ini.write_string(section, "NameInfo", memo_text_to_semicolons(a.name_info));
    ini.write_string(section, "BankCode", a.bank_code);
    ini.write_string(section, "RoutingNumber", a.routing_number);
    ini.write_string(section, "BankAccountNumber", a.bank_account_number);
    ini.write_string(section, "BankInfo", memo_text_to_semicolons(a.bank_info));
    ini.write_string(section, "AccountCheckNumber", a.check_number);
    ini.write_string(section, "CSVFile", a.csv_file);
    ini.write_string(section, "MultiTemplate", a.multi_template);
    ini.write_string(section, "SingleTemplate", a.single_template);
    ini.write_string(section, "BatchTemplate", a.batch_template);
    ini.write_integer(section, "Places", a.places);
    ini.write_integer(section, "Payee", payee_index);
    ini.write_bool(section, "UseSingleDatabase", a.use_single_database);
    ini.write_bool(section, "UseBatchDatabase", a.use_batch_database);
    ini.write_bool(section, "UseAsterisk", a.use_asterisk);
    ini.write_integer(section, "BatchChecksOnPage", a.batch_checks_on_page);
    ini.write_integer(section, "NumBlankChecksOnPage", a.blank_checks_on_page);
    ini.commit();
}

void load_account(const QString& account) {
    LedgerwickState& s = state();
    if (s.loading)
        return;
    // Without the file the controls, the row count and the change flag all stay as they were.
    if (!settings_file_exists()) {
        show_settings_file_missing();
        return;
    }
    const AccountSettings a = read_account_settings(settings_file_path(), account);
    main_view().show_account(a);
    // The count beside the file name is the account's file's, never the last account's.
    count_csv_rows(a.csv_file);
    load_custom_items(get_current_payee());
    main_view().show_page_count("1");
    // Cleared after show_account and the custom items have filled the controls, for the same
    // reason as settings_changed in load_settings.
    s.account_changed = false;
    show_template_name();
}

// The section comes from the argument but the values come from the controls. When the user
// switches accounts, this has to run while the controls still show the old one, or its section
// receives another account's values.
void save_account(const QString& account) {
    LedgerwickState& s = state();
    // Nothing is saved before the main window was first shown: the controls still hold the
    // layout's values, not an account's.
    if (!s.activated_once)
        return;
    const MainWindowView& view = main_view();
    write_account_settings(settings_file_path(), account, view.shown_account(),
                           selected_payee_index());
    // Only a save that reached the file: a refused one stays to be saved.
    s.account_changed = false;
}

void set_date_format_radio(int kind) {
    main_view().show_date_format(kind);
}

int get_date_format() {
    return main_view().shown_date_format();
}

// ---------------------------------------------------------------------------------------------
// Accounts

AccountNameCheck check_new_account_name(const QString& name, const QStringList& existing) {
    // The first failing test decides the answer. With "Checking" in the list, "checking" is a
    // Duplicate, because the lookup ignores ASCII case; a new name such as "My[1]" passes that
    // test and is Unusable.
    if (name.isEmpty())
        return AccountNameCheck::Empty;
    if (find_list_entry(existing, name) >= 0)
        return AccountNameCheck::Duplicate;
    if (!section_name_problem(name, "account").isEmpty())
        return AccountNameCheck::Unusable;
    return AccountNameCheck::Ok;
}

// Takes the position of the deleted entry and the count before the deletion. Deleting 2 selects 1;
// deleting 0 of 3 selects 0 again, which is now the former second entry; deleting the only entry
// gives -1, no selection.
int neighbour_after_delete(int deleted, int count) {
    if (deleted == 0)
        return count >= 2 ? 0 : -1;
    return deleted - 1;
}

void load_account_list() {
    LedgerwickState& s = state();
    // While this is set, load_settings and load_account return at once. Both ways out of this
    // function clear it again; an added early return must do so too, or no account would load
    // afterwards.
    s.loading = true;
    if (!settings_file_exists()) {
        if (!s.data_folder_missing)
            show_app_message("File Not Found", settings_file_path(), 0);
        s.loading = false;
        return;
    }
    // The names and the account last used from one reading of the file.
    QString last;
    const QStringList names = names_without_global_section(
        IniFile(settings_file_path()).section_names(kGlobalSection, "LastAccount", last));
    main_view().show_account_list(names, last);
    // "All" takes position 0, so each account sits one place further down here than in names. For
    // Savings and Checking, a last account of "Checking" gives filter position 2.
    QStringList filter = QStringList{"All"} + names;
    // -1 means no choice: it remains when accounts exist but no last account is stored, or when
    // the stored one is no longer in the list.
    int filter_chosen = -1;
    // With no accounts the filter offers "All" and "Default", the section account_section uses for
    // an empty name, and "All" is chosen.
    if (names.isEmpty()) {
        filter << "Default";
        filter_chosen = 0;
    } else if (!last.isEmpty()) {
        filter_chosen = find_list_entry(filter, last);
    }
    if (register_window_view)
        register_window_view->set_account_filter(filter, filter_chosen);
    s.loading = false;
}

QString get_current_account() {
    return main_view().chosen_account();
}

// Without a register window the result is an empty string, not an exception as from register_view.
QString get_export_account() {
    return register_window_view ? register_window_view->chosen_account_filter() : QString();
}
