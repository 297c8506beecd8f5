// Payees and the custom items of a payee.
#include "LedgerwickOps.h"

#include "LedgerwickTypes.h"
#include "MymessageFMX.h"
#include "ini/IniFile.h"

#include <QFileInfo>
#include <QLocale>

// ---------------------------------------------------------------------------------------------
// Payees

QString payee_file_path() {
    return state().data_folder + "Payees.ini";
}

bool is_blank_payee_name(const QString& name) {
    for (QChar c : name)
        if (c.unicode() > 32 && !c.isSpace())
            return false;
    return true;
}

QString payee_to_save(const QString& shown, bool listed, bool changed, bool name_edited,
                      bool values_edited, PayeeSavePoint when) {
    if (!changed || is_blank_payee_name(shown))
        return QString();
    if (name_edited && listed)
        return QString();
    if (when == PayeeSavePoint::Choice && !values_edited)
        return QString();
    return shown;
}

bool payee_name_can_be_stored(const QString& name) {
    const QString problem = section_name_problem(name, "payee");
    if (problem.isEmpty())
        return true;
    show_app_message("Invalid Payee Name", problem, 0);
    return false;
}

namespace {

PayeeListView* payee_list_view = nullptr;
CustomItemsView* custom_items_view = nullptr;

void show_payee_file_missing() {
    show_message_box("File Not Found", payee_file_path(), 0, QString());
}

// The amount typed, as the payee file keeps it: read in the user's locale as a check prints
// it ("1.234" is 1234.00 in German), so a payee's stored amount is the one on its last check.
// Text that is no amount ("12,50" in English) is kept as typed: made into digits it would come
// back as an amount the user never wrote (1250.00), while as typed it is refused again at the
// next print, with its reason.
QString amount_to_store(const QString& typed) {
    return read_plain_amount(typed, QLocale()).value_or(typed.trimmed());
}

// A stored amount as the amount box shows it: in its normal form, or as it was typed.
QString amount_to_show(const QString& stored) {
    return read_plain_amount(stored, QLocale()).value_or(stored);
}

} // namespace

void set_payee_list_view(PayeeListView* view) {
    payee_list_view = view;
}

void set_custom_items_view(CustomItemsView* view) {
    custom_items_view = view;
}

std::array<QString, 8> custom_item_values() {
    std::array<QString, 8> values;
    if (custom_items_view)
        for (int n = 1; n <= 8; ++n)
            values[size_t(n - 1)] = semicolons_to_lines(custom_items_view->item_value(n));
    return values;
}

int selected_payee_index() {
    return main_view().shown_payee_index();
}

void set_payee_text(const QString& name) {
    main_view().show_payee_name(name);
}

void load_payee_list() {
    LedgerwickState& s = state();
    if (s.loading)
        return;
    MainWindowView& view = main_view();
    view.show_payee_list({});
    if (payee_list_view)
        payee_list_view->set_payee_names({});
    if (!QFileInfo::exists(payee_file_path()))
        return;
    // One reading of the payee file (it holds every payee and can be large) for the names and
    // the payee last shown.
    QString last;
    const QStringList sections =
        IniFile(payee_file_path()).section_names(kGlobalSection, "LastPayee", last);
    if (sections.isEmpty())
        return;
    const QStringList names = names_without_global_section(sections);
    view.show_payee_list(names);
    if (payee_list_view)
        payee_list_view->set_payee_names(names);
    load_payee(last);
}

namespace {

// The fields now show what the payee file holds for the name shown: nothing to write back.
void payee_fields_match_file() {
    state().payee_changed = false;
    state().payee_values_edited = false;
    state().payee_name_edited = false;
}

} // namespace

void clear_payee_fields() {
    main_view().empty_payee_fields();
    // Emptied by the program, the fields belong to no payee and hold nothing to save.
    state().current_payee.clear();
    payee_fields_match_file();
}

void payee_name_edit_begins(const QString& amount, const QString& memo_text) {
    LedgerwickState& s = state();
    if (s.payee_name_edited)
        return;
    s.payee_name_edited = true;
    if (s.payee_values_edited && !is_blank_payee_name(s.current_payee))
        s.values_of_payee_left = LedgerwickState::PayeeValues{
            s.current_payee, amount_to_store(amount), memo_text_to_semicolons(memo_text)};
    s.payee_values_edited = false;
}

void save_values_of_payee_left() {
    std::optional<LedgerwickState::PayeeValues>& left = state().values_of_payee_left;
    if (!left)
        return;
    IniFile ini(payee_file_path());
    ini.begin_batch();
    ini.write_string(left->name, "Amount", left->amount);
    ini.write_string(left->name, "Memo", left->memo);
    ini.commit();
    left.reset();
}

bool store_payee(const QString& name, const QString& amount, const QString& memo_text) {
    if (is_blank_payee_name(name) || !payee_name_can_be_stored(name))
        return false;
    IniFile ini(payee_file_path());
    ini.begin_batch();
    ini.write_string(name, "Amount", amount_to_store(amount));
    ini.write_string(name, "Memo", memo_text_to_semicolons(memo_text));
    ini.write_string(kGlobalSection, "LastPayee", name);
    ini.commit();
    return true;
}

QString payee_not_kept_text(const QString& name) {
    if (is_blank_payee_name(name))
        return QString();
    QString why;
    if (same_list_text(name, kGlobalSection))
        why = QStringLiteral("the payee file keeps the program's own settings under \"%1\".")
                  .arg(kGlobalSection);
    else if (!section_name_problem(name, QStringLiteral("payee")).isEmpty())
        why = QStringLiteral("the payee file cannot hold \"[\", \"]\" or a line break in a "
                             "name.");
    else
        return QString();
    return QStringLiteral("\"%1\" prints as typed, but the name cannot be kept in the payee "
                          "list: %2 Its amount and memo are not saved.")
        .arg(name, why);
}

namespace {

// Said once for the name typed: the save points after it (tab switches, a new account,
// closing) have nothing new to tell.
void tell_payee_not_kept(const QString& name, const QString& text) {
    LedgerwickState& s = state();
    if (s.payee_name_not_kept_told == name)
        return;
    s.payee_name_not_kept_told = name;
    show_app_message(QStringLiteral("Payee Name Not Kept"), text, 0);
}

} // namespace

void save_payee(const QString& name) {
    // The fields stay marked as changed: the name is still the one shown, and a name typed
    // over it then takes the values along, as for any typed name.
    if (const QString not_kept = payee_not_kept_text(name); !not_kept.isEmpty()) {
        tell_payee_not_kept(name, not_kept);
        return;
    }
    // Only a save that reached the file clears the marks: a refused one stays to be saved.
    const MainWindowView& view = main_view();
    if (store_payee(name, view.shown_payee_amount(), view.shown_payee_memo()))
        payee_fields_match_file();
}

void load_payee(const QString& name) {
    LedgerwickState& s = state();
    if (s.loading)
        return;
    if (!QFileInfo::exists(payee_file_path())) {
        show_payee_file_missing();
        return;
    }
    s.current_payee = name;
    if (name.isEmpty()) {
        clear_payee_fields();
        return;
    }
    s.loading = true;
    set_payee_text(name);
    s.loading = false;
    const QStringList values = IniFile(payee_file_path()).read_strings(name, {"Amount", "Memo"});
    main_view().show_payee_values(amount_to_show(values[0]), memo_text_from_semicolons(values[1]));
    // Filling the fields is no edit of the user's.
    payee_fields_match_file();
    load_custom_items(name);
}

void delete_payee(const QString& name) {
    if (name.isEmpty())
        return;
    if (!QFileInfo::exists(payee_file_path())) {
        show_payee_file_missing();
        return;
    }
    // The next start loads the last payee: one that is gone is no longer named there, or the
    // start would show its name and save it back at the first edit.
    IniFile ini(payee_file_path());
    ini.begin_batch();
    ini.erase_section(name);
    if (same_list_text(ini.read_string(kGlobalSection, "LastPayee"), name))
        ini.write_string(kGlobalSection, "LastPayee", QString());
    ini.commit();
    payee_fields_match_file();
}

QString get_current_payee() {
    const int index = selected_payee_index();
    return index >= 0 ? main_view().listed_payee(index) : QStringLiteral("Default");
}

// ---------------------------------------------------------------------------------------------
// Custom items and variable names

namespace {

bool is_ascii_letter_or_digit(QChar c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

QString field_name_candidate(const QString& text) {
    QString candidate = text;
    for (QChar& c : candidate)
        if (!is_ascii_letter_or_digit(c))
            c = '_';
    if (candidate.endsWith('_'))
        candidate.chop(1);
    return candidate;
}

void load_custom_items(const QString& payee) {
    if (!custom_items_view)
        return;
    // One reading of the payee file for all sixteen values: it holds every payee and can be
    // large.
    QStringList keys, defaults;
    for (int n = 1; n <= 8; ++n) {
        keys << QString("Custom%1").arg(n);
        defaults << QString();
    }
    for (int n = 1; n <= 8; ++n) {
        keys << QString("CustomField%1").arg(n);
        defaults << QString("Custom%1").arg(n);
    }
    const QStringList values = IniFile(payee_file_path()).read_strings(payee, keys, defaults);
    for (int n = 1; n <= 8; ++n)
        custom_items_view->set_item_value(n, values[n - 1]);
    for (int n = 1; n <= 8; ++n)
        custom_items_view->set_field_name(n, values[8 + n - 1]);
    apply_global_field_names();
}

void apply_global_field_names() {
    if (!custom_items_view)
        return;
    for (int n = 1; n <= 8; ++n) {
        const QString global = state().global_field_names(n);
        if (!global.isEmpty())
            custom_items_view->set_field_name(n, global);
    }
}

QString sanitize_field_name(int n, const QString& text) {
    LedgerwickState& s = state();
    QString candidate = field_name_candidate(text);
    if (is_duplicate_field_name(candidate)) {
        if (!s.duplicate_name_reported) {
            s.duplicate_name_reported = true;
            show_message_box("Duplicate variable name", candidate, 0, QString());
        }
        candidate.clear();
    }
    return candidate.isEmpty() ? QString("Custom%1").arg(n) : candidate;
}

bool is_duplicate_field_name(const QString& name) {
    for (int n = 1; n <= 8; ++n) {
        const QString held = get_custom_field_name(n);
        if (held.compare(name, Qt::CaseInsensitive) == 0)
            return held != name;
    }
    return false;
}

QString get_custom_field_name(int n) {
    return state().batch_rows[1].Customfieldname(n);
}

void refresh_custom_field_names() {
    LedgerwickState& s = state();
    // Outside a longer run, each computation is a run of its own.
    if (s.custom_name_run_depth == 0)
        s.duplicate_name_reported = false;
    for (int n = 1; n <= 8; ++n) {
        const QString text = custom_items_view ? custom_items_view->field_name(n) : QString();
        s.batch_rows[1].Customfieldname(n) = sanitize_field_name(n, text);
    }
}

CustomNameRun::CustomNameRun() {
    if (state().custom_name_run_depth++ == 0)
        state().duplicate_name_reported = false;
}

CustomNameRun::~CustomNameRun() {
    --state().custom_name_run_depth;
}
