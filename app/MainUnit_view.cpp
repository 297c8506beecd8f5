// The main window's values as the operations read and show them (MainWindowView): each
// control read or written as a value, in the order the controls' change handlers expect.
#include "MainUnit.h"

#include "LedgerwickTypes.h"
#include "ui_MainUnit.h"

#include <QScopeGuard>
#include <QSignalBlocker>

namespace {

QComboBox* template_chooser(Ui::TMainForm* ui, int kind) {
    switch (kind) {
    case 1:
        return ui->MultiTemplateCombo;
    case 2:
        return ui->SingleTemplateCombo;
    case 3:
        return ui->BatchTemplateCombo;
    case 4:
        return ui->EditTemplateCombo;
    default:
        return nullptr;
    }
}

} // namespace

void TMainForm::show_printers(const QStringList& names) {
    ui->PrinterDropdown->addItems(names);
    ui->PrinterDropdown->setCurrentIndex(-1);
}

QString TMainForm::chosen_printer() const {
    return get_combo_text(ui->PrinterDropdown);
}

void TMainForm::show_chosen_printer(const QString& name) {
    select_combo_item(ui->PrinterDropdown, name);
}

int TMainForm::shown_tab() const {
    return ui->TabControl1->currentIndex();
}

void TMainForm::show_tab_page(int tab) {
    ui->TabControl1->setCurrentIndex(tab);
}

bool TMainForm::print_dialog_wanted() const {
    return ui->PrintDialogCheckBox->isChecked();
}

void TMainForm::show_print_dialog_wanted(bool wanted) {
    ui->PrintDialogCheckBox->setChecked(wanted);
}

int TMainForm::shown_date_format() const {
    return date_format_of_radios(ui->DayFirstRadio->isChecked(), ui->MonthFirstRadio->isChecked(),
                                 ui->YearFirstRadio->isChecked());
}

void TMainForm::show_date_format(int format) {
    switch (date_format_for_radio(format)) {
    case day_first_format:
        ui->DayFirstRadio->setChecked(true);
        break;
    case year_first_format:
        ui->YearFirstRadio->setChecked(true);
        break;
    default:
        ui->MonthFirstRadio->setChecked(true);
        break;
    }
}

void TMainForm::show_page_count(const QString& text) {
    ui->NumberOfPagesEdit->setText(text);
}

void TMainForm::show_account_list(const QStringList& names, const QString& last) {
    QComboBox* accounts = ui->AccountCombo;
    accounts->clear();
    accounts->addItems(names);
    if (names.isEmpty()) {
        accounts->addItem("Default");
        accounts->setCurrentIndex(0);
        return;
    }
    accounts->setCurrentIndex(0);
    if (!last.isEmpty())
        select_combo_item(accounts, last);
}

QString TMainForm::chosen_account() const {
    return get_combo_text(ui->AccountCombo);
}

void TMainForm::choose_account(const QString& account) {
    select_combo_item(ui->AccountCombo, account);
}

AccountSettings TMainForm::shown_account() const {
    AccountSettings a;
    a.name = ui->NameEdit->text();
    a.name_info = ui->NameMemo->toPlainText();
    a.bank_info = ui->BankMemo->toPlainText();
    a.bank_code = ui->BankCodeEdit->text();
    a.routing_number = ui->RoutingNumberEdit->text();
    a.bank_account_number = ui->BankAccountNumberEdit->text();
    a.check_number = ui->AccountCheckNumEdit->text();
    a.csv_file = ui->CSVFileEdit->text();
    a.multi_template = get_combo_text(ui->MultiTemplateCombo);
    a.single_template = get_combo_text(ui->SingleTemplateCombo);
    a.batch_template = get_combo_text(ui->BatchTemplateCombo);
    a.places = ui->PlacesSpinBox->value();
    a.use_single_database = ui->UseSingleDatabaseCheckBox->isChecked();
    a.use_batch_database = ui->UseBatchDatabaseCheckBox->isChecked();
    a.use_asterisk = ui->AsterickCheckBox->isChecked();
    a.batch_checks_on_page = ui->NumBatchChecksOnPage->value();
    a.blank_checks_on_page = ui->NumBlankChecksSpinBox->value();
    return a;
}

void TMainForm::show_account(const AccountSettings& a) {
    ui->NameEdit->setText(a.name);
    ui->NameMemo->setPlainText(a.name_info);
    ui->BankMemo->setPlainText(a.bank_info);
    ui->BankCodeEdit->setText(a.bank_code);
    ui->RoutingNumberEdit->setText(a.routing_number);
    ui->BankAccountNumberEdit->setText(a.bank_account_number);
    ui->AccountCheckNumEdit->setText(a.check_number);
    ui->CSVFileEdit->setText(a.csv_file);
    select_combo_item(ui->MultiTemplateCombo, a.multi_template);
    select_combo_item(ui->SingleTemplateCombo, a.single_template);
    select_combo_item(ui->BatchTemplateCombo, a.batch_template);
    ui->PlacesSpinBox->setValue(a.places);
    ui->UseSingleDatabaseCheckBox->setChecked(a.use_single_database);
    ui->UseBatchDatabaseCheckBox->setChecked(a.use_batch_database);
    ui->AsterickCheckBox->setChecked(a.use_asterisk);
    ui->NumBatchChecksOnPage->setValue(a.batch_checks_on_page);
    ui->NumBlankChecksSpinBox->setValue(a.blank_checks_on_page);
}

void TMainForm::clear_record_options() {
    ui->UseSingleDatabaseCheckBox->setChecked(false);
    ui->UseBatchDatabaseCheckBox->setChecked(false);
}

void TMainForm::show_template_names(const QStringList& names) {
    // Filled in this order since the single check's chooser came first in the window's design.
    for (QComboBox* combo : {ui->SingleTemplateCombo, ui->MultiTemplateCombo,
                             ui->BatchTemplateCombo, ui->EditTemplateCombo}) {
        combo->clear();
        combo->addItems(names);
        combo->setCurrentIndex(names.isEmpty() ? -1 : 0);
    }
}

std::optional<QString> TMainForm::chosen_template(int kind) const {
    const QComboBox* combo = template_chooser(ui, kind);
    if (!combo || combo->currentIndex() < 0)
        return std::nullopt;
    return combo->itemText(combo->currentIndex());
}

void TMainForm::show_template_label(const QString& name) {
    ui->TemplateLabel->setText(name);
}

void TMainForm::show_payee_list(const QStringList& names) {
    set_payee_list_items(ui->PayeeCombo, names);
}

QString TMainForm::shown_payee_name() const {
    return ui->PayeeCombo->currentText();
}

int TMainForm::shown_payee_index() const {
    const QComboBox* combo = ui->PayeeCombo;
    const int index = combo->currentIndex();
    return index >= 0 && combo->itemText(index) == combo->currentText() ? index : -1;
}

QString TMainForm::listed_payee(int index) const {
    return ui->PayeeCombo->itemText(index);
}

void TMainForm::show_payee_name(const QString& name) {
    QComboBox* combo = ui->PayeeCombo;
    const int index = combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo->setCurrentIndex(index);
    if (combo->currentText() != name)
        combo->setEditText(name);
}

QString TMainForm::shown_payee_amount() const {
    return ui->AmountEdit->text();
}

QString TMainForm::shown_check_number() const {
    return ui->AccountCheckNumEdit->text();
}

QDate TMainForm::shown_check_date() const {
    return ui->DateEdit->date();
}

void TMainForm::show_csv_row_count(int count) {
    if (count < 0)
        ui->NumRowsLabel->clear();
    else
        ui->NumRowsLabel->setText(QString::number(count) + QStringLiteral(" rows"));
}

QString TMainForm::shown_payee_memo() const {
    return ui->PayeeMemoEdit->toPlainText();
}

void TMainForm::show_payee_values(const QString& amount, const QString& memo) {
    ui->AmountEdit->setText(amount);
    ui->PayeeMemoEdit->setPlainText(memo);
}

void TMainForm::empty_payee_fields() {
    {
        const QSignalBlocker blocker(ui->PayeeCombo);
        ui->PayeeCombo->setCurrentIndex(-1);
        ui->PayeeCombo->setEditText(QString());
    }
    ui->AmountEdit->clear();
    ui->PayeeMemoEdit->clear();
}

// ---------------------------------------------------------------------------------------------
// What the "Add Account" and payee dialogs change in this window

QList<QLineEdit*> TMainForm::account_edits() const {
    return {ui->AccountCheckNumEdit, ui->NumberOfPagesEdit, ui->NameEdit,
            ui->BankCodeEdit,        ui->RoutingNumberEdit, ui->BankAccountNumberEdit};
}

TMainForm::ShownAccountState TMainForm::shown_account_state() const {
    const LedgerwickState& s = state();
    ShownAccountState shown;
    shown.account_changed = s.account_changed;
    shown.current_payee = s.current_payee;
    shown.payee_marks = {s.payee_changed, s.payee_values_edited, s.payee_name_edited};
    shown.account_index = ui->AccountCombo->currentIndex();
    for (const QLineEdit* edit : account_edits())
        shown.edit_texts << edit->text();
    shown.name_memo = ui->NameMemo->toPlainText();
    shown.bank_memo = ui->BankMemo->toPlainText();
    shown.payee_index = ui->PayeeCombo->currentIndex();
    shown.payee_text = ui->PayeeCombo->currentText();
    shown.amount = ui->AmountEdit->text();
    shown.payee_memo = ui->PayeeMemoEdit->toPlainText();
    return shown;
}

void TMainForm::put_back_account(const ShownAccountState& shown, const QString& added) {
    QComboBox* accounts = ui->AccountCombo;
    if (accounts->count() > 0 && accounts->itemText(accounts->count() - 1) == added)
        accounts->removeItem(accounts->count() - 1);
    register_view().drop_added_account_filter_entry(added);
    accounts->setCurrentIndex(shown.account_index);
    const QList<QLineEdit*> fields = account_edits();
    for (int i = 0; i < fields.size(); ++i)
        fields[i]->setText(shown.edit_texts[i]);
    ui->NameMemo->setPlainText(shown.name_memo);
    ui->BankMemo->setPlainText(shown.bank_memo);
    {
        const QSignalBlocker blocker(ui->PayeeCombo);
        ui->PayeeCombo->setCurrentIndex(shown.payee_index);
        ui->PayeeCombo->setEditText(shown.payee_text);
    }
    ui->AmountEdit->setText(shown.amount);
    ui->PayeeMemoEdit->setPlainText(shown.payee_memo);
    // Putting the texts back ran the change tracking: the marks are as they were.
    LedgerwickState& s = state();
    s.account_changed = shown.account_changed;
    s.current_payee = shown.current_payee;
    s.payee_changed = shown.payee_marks[0];
    s.payee_values_edited = shown.payee_marks[1];
    s.payee_name_edited = shown.payee_marks[2];
}

bool TMainForm::add_account(const QString& name, bool copy_fields) {
    LedgerwickState& s = state();
    const ShownAccountState shown = shown_account_state();
    s.loading = true;
    const auto loaded = qScopeGuard([&s] { s.loading = false; });
    add_account_entry(name);
    if (!copy_fields)
        clear_all_info();
    if (!saving([&name] { save_account(name); })) {
        // Not in the file, so not in the window: the account list and fields are as they were.
        put_back_account(shown, name);
        return false;
    }
    s.current_account = name;
    return true;
}

void TMainForm::load_chosen_account() {
    AccountComboChange();
}

QStringList TMainForm::account_names() const {
    return combo_items(ui->AccountCombo);
}

void TMainForm::add_account_entry(const QString& name) {
    ui->AccountCombo->addItem(name);
    register_view().add_account_filter_entry(name);
    ui->AccountCombo->setCurrentIndex(ui->AccountCombo->count() - 1);
}

void TMainForm::take_deleted_payee_off_list(const QString& name) {
    QComboBox* payees = ui->PayeeCombo;
    const int index = find_combo_item_any_case(payees, name);
    if (index < 0)
        return;
    {
        // Taking the item out of the list is no choice of the user's.
        const QSignalBlocker blocker(payees);
        const QString text = payees->currentText();
        payees->removeItem(index);
        payees->setCurrentIndex(-1);
        payees->setEditText(text);
    }
    clear_payee_fields();
    // Emptying the fields marked the payee as changed; choosing the next payee must not save
    // those empty fields under the deleted payee's name and bring its section back.
    state().payee_changed = false;
    if (payees->count() > 0) {
        payees->setCurrentIndex(0);
        load_payee(payees->itemText(0));
    }
}
