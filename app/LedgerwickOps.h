#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QPlainTextEdit;

// ---------------------------------------------------------------------------------------------
// Lists and names

// Names in lists compare ASCII letters without regard to case and every other character exactly.
bool same_list_text(const QString& a, const QString& b);
// Index of the first entry equal to text, or -1.
int find_list_entry(const QStringList& entries, const QString& text);
// Chooses the entry equal to text; none when the list has no such entry.
void select_combo_item(QComboBox* combo, const QString& text);
// The text of the chosen entry; empty when none is chosen.
QString get_combo_text(QComboBox* combo);

// ---------------------------------------------------------------------------------------------
// Settings file

// The name of the settings file's global section, which is never an account or a payee.
inline const QString kGlobalSection = QStringLiteral("Ledgerwick");

QString settings_file_path();
// The tab restored from LastTab: 0 to 3 as stored, anything above 3 opens the first tab.
int restored_tab(int last_tab);
// The section an account is kept in: its name, or "Default" for no name.
QString account_section(const QString& account);

// A memo's lines stored on one line and back (each line followed by ";").
QString memo_to_semicolons(const QPlainTextEdit* memo);
void set_memo_from_semicolons(QPlainTextEdit* memo, const QString& value);

void load_settings();
void save_settings();
void load_account(const QString& account);
void save_account(const QString& account);
void set_date_format_radio(int kind);
int get_date_format();

// ---------------------------------------------------------------------------------------------
// Accounts

// Account names from the settings file's sections: all of them in file order, but the global one.
QStringList account_names_from_sections(const QStringList& sections);

enum class AccountNameCheck { Ok, Empty, Duplicate, GlobalSectionName, BadCharacter };
// Whether a typed name (already trimmed) can become a new account.
AccountNameCheck check_new_account_name(const QString& name, const QStringList& existing);
// The message shown for a name that cannot be a section of the settings file.
QString account_name_problem_text(AccountNameCheck check);
// The entry chosen after deleting entry `deleted` of `count`: the next one when the first was
// deleted, else the one before; -1 when the list is now empty.
int neighbour_after_delete(int deleted, int count);

void load_account_list();
QString get_current_account();
QString get_export_account();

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
