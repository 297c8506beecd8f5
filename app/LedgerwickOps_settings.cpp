// Lists and names, the settings file and the accounts.
#include "LedgerwickOps.h"

#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "ini/IniFile.h"
#include "ui_MainUnit.h"

#include <QFileInfo>
#include <QRegularExpression>

// ---------------------------------------------------------------------------------------------
// Lists and names

namespace {

QChar ascii_lower(QChar c) {
    return (c >= 'A' && c <= 'Z') ? QChar(c.unicode() + 32) : c;
}

} // namespace

QStringList combo_items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

bool same_list_text(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

int find_list_entry(const QStringList& entries, const QString& text) {
    for (int i = 0; i < entries.size(); ++i)
        if (same_list_text(entries[i], text))
            return i;
    return -1;
}

int find_combo_item(const QComboBox* combo, const QString& text) {
    return find_list_entry(combo_items(combo), text);
}

void select_combo_item(QComboBox* combo, const QString& text) {
    combo->setCurrentIndex(find_combo_item(combo, text));
}

QString get_combo_text(QComboBox* combo) {
    return combo->currentIndex() >= 0 ? combo->itemText(combo->currentIndex()) : QString();
}

// ---------------------------------------------------------------------------------------------
// Settings file

QStringList memo_lines(const QString& text) {
    if (text.isEmpty())
        return {};
    static const QRegularExpression line_break(QStringLiteral("\r\n|\r|\n"));
    return text.split(line_break);
}

QString lines_to_semicolons(const QStringList& lines) {
    QString result;
    for (const QString& line : lines)
        result += line + QLatin1Char(';');
    return result;
}

QString semicolons_to_lines(const QString& text) {
    QString joined;
    for (const QString& piece : text.split(QLatin1Char(';')))
        joined += piece + QStringLiteral("\r\n");
    // Only control characters and the blank go, not every Unicode space as QString::trimmed
    // would take.
    qsizetype start = 0;
    qsizetype end = joined.size();
    while (start < end && joined[start].unicode() <= 32)
        ++start;
    while (end > start && joined[end - 1].unicode() <= 32)
        --end;
    return joined.mid(start, end - start);
}

QStringList names_without_global_section(const QStringList& sections) {
    QStringList names = sections;
    const int global = find_list_entry(names, kGlobalSection);
    if (global >= 0)
        names.removeAt(global);
    return names;
}

QString section_name_problem(const QString& name, const QString& kind) {
    if (same_list_text(name, kGlobalSection))
        return QString("\"Ledgerwick\" is the name the program keeps its own settings under. "
                       "Please choose another %1 name.")
            .arg(kind);
    // The register window lists every account under "All".
    if (kind == QLatin1String("account") && name == QLatin1String("All"))
        return QString("\"All\" stands for every account in the register window. Please choose "
                       "another account name.");
    if (name.contains('[') || name.contains(']') || name.contains('\n') || name.contains('\r')) {
        const bool vowel = !kind.isEmpty() && QString("aeiou").contains(kind[0].toLower());
        return QString("%1 %2 name cannot hold \"[\", \"]\" or a line break. Please choose "
                       "another %2 name.")
            .arg(vowel ? "An" : "A", kind);
    }
    return {};
}

QString missing_data_folder_text(const QString& expected, const QString& in_use) {
    return QString("Ledgerwick keeps its settings, payees and check templates in\n%1\nwhich "
                   "does not exist. Run scripts/run.sh from the Ledgerwick folder to create it "
                   "from the starter files, then start Ledgerwick again. Until then, settings "
                   "are read from and saved in\n%2")
        .arg(expected, in_use);
}

void report_missing_data_folder(const QString& expected, const QString& in_use) {
    LedgerwickState& s = state();
    s.data_folder_missing = expected != in_use && !QFileInfo(expected).isDir();
    if (s.data_folder_missing)
        show_app_message("Data Folder Not Found", missing_data_folder_text(expected, in_use), 0);
}

QString settings_file_path() {
    return state().data_folder + "Ledgerwick.ini";
}

int restored_tab(int last_tab) {
    return last_tab > 3 ? 0 : last_tab;
}

QString account_section(const QString& account) {
    return account.isEmpty() ? QStringLiteral("Default") : account;
}

QString memo_to_semicolons(const QPlainTextEdit* memo) {
    return lines_to_semicolons(memo_lines(memo->toPlainText()));
}

void set_memo_from_semicolons(QPlainTextEdit* memo, const QString& value) {
    QString text = semicolons_to_lines(value);
    text.replace("\r\n", "\n");
    memo->setPlainText(text);
}

namespace {

RegisterWindowView* register_window_view = nullptr;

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

void load_settings() {
    LedgerwickState& s = state();
    if (s.loading)
        return;
    Ui::TMainForm* ui = MainForm->ui;
    if (!settings_file_exists()) {
        show_settings_file_missing();
    } else {
        // Every value from one reading of the file.
        QStringList keys{"LastPrinter", "LastTab",     "LastAccount",
                         "ExportFile",  "PrintDialog", "DateFormat"};
        for (int n = 1; n <= 8; ++n)
            keys << QString("GlobalCustomFieldname%1").arg(n);
        keys << "DatabasePath";
        const QStringList v = IniFile(settings_file_path()).read_strings(kGlobalSection, keys);
        select_combo_item(ui->PrinterDropdown, v[0]);
        const int tab = restored_tab(IniFile::integer_value(v[1], 0));
        s.account_changed = false;
        ui->TabControl1->setCurrentIndex(tab);
        select_combo_item(ui->AccountCombo, v[2]);
        if (register_window_view)
            register_window_view->set_export_file(v[3]);
        ui->PrintDialogCheckBox->setChecked(IniFile::integer_value(v[4], 0) != 0);
        set_date_format_radio(IniFile::integer_value(v[5], 2));
        for (int n = 1; n <= 8; ++n)
            s.global_field_names(n) = v[6 + n - 1];
        s.database_path = v[14];
    }
    ui->NumberOfPagesEdit->setText("1");
    s.settings_changed = false;
    show_template_name();
}

void save_settings() {
    Ui::TMainForm* ui = MainForm->ui;
    IniFile ini(settings_file_path());
    ini.begin_batch();
    ini.write_string(kGlobalSection, "LastPrinter", get_combo_text(ui->PrinterDropdown));
    ini.write_integer(kGlobalSection, "LastTab", ui->TabControl1->currentIndex());
    ini.write_string(kGlobalSection, "LastAccount", get_current_account());
    ini.write_string(kGlobalSection, "ExportFile",
                     register_window_view ? register_window_view->export_file() : QString());
    ini.write_bool(kGlobalSection, "PrintDialog", ui->PrintDialogCheckBox->isChecked());
    ini.write_integer(kGlobalSection, "DateFormat", get_date_format());
    ini.commit();
    state().settings_changed = false;
}

void load_account(const QString& account) {
    LedgerwickState& s = state();
    if (s.loading)
        return;
    if (!settings_file_exists()) {
        show_settings_file_missing();
        return;
    }
    Ui::TMainForm* ui = MainForm->ui;
    const QString section = account_section(account);
    // Every value of the account from one reading of the file.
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
    const QStringList v = IniFile(settings_file_path()).read_strings(section, keys);
    auto text = [&](const char* key) { return v[keys.indexOf(QLatin1String(key))]; };
    auto integer = [&](const char* key, int default_value) {
        return IniFile::integer_value(text(key), default_value);
    };
    ui->NameEdit->setText(text("Name"));
    set_memo_from_semicolons(ui->NameMemo, text("NameInfo"));
    set_memo_from_semicolons(ui->BankMemo, text("BankInfo"));
    ui->BankCodeEdit->setText(text("BankCode"));
    ui->RoutingNumberEdit->setText(text("RoutingNumber"));
    ui->BankAccountNumberEdit->setText(text("BankAccountNumber"));
    ui->AccountCheckNumEdit->setText(text("AccountCheckNumber"));
    ui->CSVFileEdit->setText(text("CSVFile"));
    // The count beside the file name is the account's file's, never the last account's.
    count_csv_rows(ui->CSVFileEdit->text());
    select_combo_item(ui->MultiTemplateCombo, text("MultiTemplate"));
    select_combo_item(ui->SingleTemplateCombo, text("SingleTemplate"));
    select_combo_item(ui->BatchTemplateCombo, text("BatchTemplate"));
    ui->PlacesSpinBox->setValue(integer("Places", 0));
    ui->UseSingleDatabaseCheckBox->setChecked(integer("UseSingleDatabase", 0) != 0);
    ui->UseBatchDatabaseCheckBox->setChecked(integer("UseBatchDatabase", 0) != 0);
    ui->AsterickCheckBox->setChecked(integer("UseAsterisk", 0) != 0);
    ui->NumBatchChecksOnPage->setValue(integer("BatchChecksOnPage", 1));
    ui->NumBlankChecksSpinBox->setValue(integer("NumBlankChecksOnPage", 3));
    load_custom_items(get_current_payee());
    ui->NumberOfPagesEdit->setText("1");
    s.account_changed = false;
    show_template_name();
}

void save_account(const QString& account) {
    LedgerwickState& s = state();
    // Nothing is saved before the main window was first shown: the controls still hold the
    // layout's values, not an account's.
    if (!s.activated_once)
        return;
    Ui::TMainForm* ui = MainForm->ui;
    const QString section = account_section(account);
    // One replacement of the file for the whole account, so a crash never leaves half of it.
    IniFile ini(settings_file_path());
    ini.begin_batch();
    ini.write_string(section, "Name", ui->NameEdit->text());
    ini.write_string(section, "NameInfo", memo_to_semicolons(ui->NameMemo));
    ini.write_string(section, "BankCode", ui->BankCodeEdit->text());
    ini.write_string(section, "RoutingNumber", ui->RoutingNumberEdit->text());
    ini.write_string(section, "BankAccountNumber", ui->BankAccountNumberEdit->text());
    ini.write_string(section, "BankInfo", memo_to_semicolons(ui->BankMemo));
    ini.write_string(section, "AccountCheckNumber", ui->AccountCheckNumEdit->text());
    ini.write_string(section, "CSVFile", ui->CSVFileEdit->text());
    ini.write_string(section, "MultiTemplate", get_combo_text(ui->MultiTemplateCombo));
    ini.write_string(section, "SingleTemplate", get_combo_text(ui->SingleTemplateCombo));
    ini.write_string(section, "BatchTemplate", get_combo_text(ui->BatchTemplateCombo));
    ini.write_integer(section, "Places", ui->PlacesSpinBox->value());
    ini.write_integer(section, "Payee", selected_payee_index());
    ini.write_bool(section, "UseSingleDatabase", ui->UseSingleDatabaseCheckBox->isChecked());
    ini.write_bool(section, "UseBatchDatabase", ui->UseBatchDatabaseCheckBox->isChecked());
    ini.write_bool(section, "UseAsterisk", ui->AsterickCheckBox->isChecked());
    ini.write_integer(section, "BatchChecksOnPage", ui->NumBatchChecksOnPage->value());
    ini.write_integer(section, "NumBlankChecksOnPage", ui->NumBlankChecksSpinBox->value());
    ini.commit();
    // Only a save that reached the file: a refused one stays to be saved.
    s.account_changed = false;
}

void set_date_format_radio(int kind) {
    Ui::TMainForm* ui = MainForm->ui;
    if (kind == 1)
        ui->DayFirstRadio->setChecked(true);
    else if (kind == 3)
        ui->YearFirstRadio->setChecked(true);
    else
        ui->MonthFirstRadio->setChecked(true);
}

int get_date_format() {
    Ui::TMainForm* ui = MainForm->ui;
    if (ui->DayFirstRadio->isChecked())
        return 1;
    if (ui->MonthFirstRadio->isChecked())
        return 2;
    if (ui->YearFirstRadio->isChecked())
        return 3;
    return 2;
}

// ---------------------------------------------------------------------------------------------
// Accounts

AccountNameCheck check_new_account_name(const QString& name, const QStringList& existing) {
    if (name.isEmpty())
        return AccountNameCheck::Empty;
    if (find_list_entry(existing, name) >= 0)
        return AccountNameCheck::Duplicate;
    if (!section_name_problem(name, "account").isEmpty())
        return AccountNameCheck::Unusable;
    return AccountNameCheck::Ok;
}

int neighbour_after_delete(int deleted, int count) {
    if (deleted == 0)
        return count >= 2 ? 0 : -1;
    return deleted - 1;
}

void load_account_list() {
    LedgerwickState& s = state();
    s.loading = true;
    Ui::TMainForm* ui = MainForm->ui;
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
    ui->AccountCombo->clear();
    ui->AccountCombo->addItems(names);
    QStringList filter = QStringList{"All"} + names;
    int filter_chosen = -1;
    if (names.isEmpty()) {
        ui->AccountCombo->addItem("Default");
        filter << "Default";
        ui->AccountCombo->setCurrentIndex(0);
        filter_chosen = 0;
    } else {
        ui->AccountCombo->setCurrentIndex(0);
        if (!last.isEmpty()) {
            select_combo_item(ui->AccountCombo, last);
            filter_chosen = find_list_entry(filter, last);
        }
    }
    if (register_window_view)
        register_window_view->set_account_filter(filter, filter_chosen);
    s.loading = false;
}

QString get_current_account() {
    return get_combo_text(MainForm->ui->AccountCombo);
}

QString get_export_account() {
    return register_window_view ? register_window_view->chosen_account_filter() : QString();
}
