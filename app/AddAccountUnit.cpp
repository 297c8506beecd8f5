#include "AddAccountUnit.h"

#include "ExportUnit3.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "OneLineFields.h"
#include "shell/DialogPlacement.h"
#include "ui_AddAccountUnit.h"
#include "ui_ExportUnit3.h"
#include "ui_MainUnit.h"

#include <QScopeGuard>
#include <QSignalBlocker>
#include <array>

TAddAccountForm* AddAccountForm = nullptr;

TAddAccountForm::TAddAccountForm(QWidget* parent) : QDialog(parent), ui(new Ui::TAddAccountForm) {
    ui->setupUi(this);
    setObjectName("AddAccountForm");
    set_fixed_dialog_frame(this);
    keep_over_opener(this);
    connect(ui->AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
    connect(ui->CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    keep_fields_on_one_line(this);
}

TAddAccountForm::~TAddAccountForm() {
    delete ui;
}

void TAddAccountForm::FormCreate() {
    setStyleSheet(windows_style_book());
}

void TAddAccountForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TAddAccountForm::FormActivate() {
    ui->NewAccountEdit->setFocus();
}

namespace {

// The main window as "Add" finds it: the account chosen, the fields a new account empties and
// the payee shown. A new account that the settings file refuses is put back this way, so the
// window lists and shows only what the files hold.
class ShownAccount {
public:
    ShownAccount() : m_ui(MainForm->ui) {
        const LedgerwickState& s = state();
        m_account_changed = s.account_changed;
        m_current_payee = s.current_payee;
        m_payee_marks = {s.payee_changed, s.payee_values_edited, s.payee_name_edited};
        m_account_index = m_ui->AccountCombo->currentIndex();
        for (QLineEdit* edit : edits())
            m_edit_texts << edit->text();
        m_name_memo = m_ui->NameMemo->toPlainText();
        m_bank_memo = m_ui->BankMemo->toPlainText();
        m_payee_index = m_ui->PayeeCombo->currentIndex();
        m_payee_text = m_ui->PayeeCombo->currentText();
        m_amount = m_ui->AmountEdit->text();
        m_payee_memo = m_ui->PayeeMemoEdit->toPlainText();
    }

    // Runs while the state's `loading` is set, so the account box's change is no switch.
    void put_back(const QString& added) {
        for (QComboBox* list : {m_ui->AccountCombo, ExportForm3->ui->ExportAccountsComboBox})
            if (list->count() > 0 && list->itemText(list->count() - 1) == added)
                list->removeItem(list->count() - 1);
        m_ui->AccountCombo->setCurrentIndex(m_account_index);
        const QList<QLineEdit*> fields = edits();
        for (int i = 0; i < fields.size(); ++i)
            fields[i]->setText(m_edit_texts[i]);
        m_ui->NameMemo->setPlainText(m_name_memo);
        m_ui->BankMemo->setPlainText(m_bank_memo);
        {
            const QSignalBlocker blocker(m_ui->PayeeCombo);
            m_ui->PayeeCombo->setCurrentIndex(m_payee_index);
            m_ui->PayeeCombo->setEditText(m_payee_text);
        }
        m_ui->AmountEdit->setText(m_amount);
        m_ui->PayeeMemoEdit->setPlainText(m_payee_memo);
        // Putting the texts back ran the change tracking: the marks are as they were.
        LedgerwickState& s = state();
        s.account_changed = m_account_changed;
        s.current_payee = m_current_payee;
        s.payee_changed = m_payee_marks[0];
        s.payee_values_edited = m_payee_marks[1];
        s.payee_name_edited = m_payee_marks[2];
    }

private:
    QList<QLineEdit*> edits() const {
        return {m_ui->AccountCheckNumEdit, m_ui->NumberOfPagesEdit, m_ui->NameEdit,
                m_ui->BankCodeEdit,        m_ui->RoutingNumberEdit, m_ui->BankAccountNumberEdit};
    }

    Ui::TMainForm* m_ui;
    bool m_account_changed = false;
    QString m_current_payee;
    std::array<bool, 3> m_payee_marks{}; // payee changed, values edited, name edited
    int m_account_index = -1;
    QStringList m_edit_texts;
    QString m_name_memo, m_bank_memo;
    int m_payee_index = -1;
    QString m_payee_text, m_amount, m_payee_memo;
};

} // namespace

void TAddAccountForm::AddButtonClick() {
    LedgerwickState& s = state();
    Ui::TMainForm* main = MainForm->ui;
    // Edits of the account shown are saved before anything else changes; when they cannot be,
    // the dialog stays open with the name typed.
    if (s.account_changed && !TMainForm::saving([] { save_account(get_current_account()); }))
        return;

    const QString name = ui->NewAccountEdit->text().trimmed();
    const AccountNameCheck check = check_new_account_name(name, combo_items(main->AccountCombo));
    if (check == AccountNameCheck::Empty || check == AccountNameCheck::Duplicate) {
        done(mrOk);
        return;
    }
    if (check != AccountNameCheck::Ok) {
        // Such a name would write into the program's own settings or break the file: say why
        // and let the user type another one.
        show_app_message("Invalid Account Name", section_name_problem(name, "account"), 0);
        ui->NewAccountEdit->setFocus();
        ui->NewAccountEdit->selectAll();
        return;
    }

    ShownAccount shown;
    s.loading = true;
    const auto loaded = qScopeGuard([&s] { s.loading = false; });
    main->AccountCombo->addItem(name);
    ExportForm3->ui->ExportAccountsComboBox->addItem(name);
    main->AccountCombo->setCurrentIndex(main->AccountCombo->count() - 1);
    if (!ui->CopyCheckBox->isChecked())
        MainForm->clear_all_info();
    if (!TMainForm::saving([&name] { save_account(name); })) {
        // Not in the file, so not in the window: the account list and fields are as they were,
        // and the dialog keeps the name for another try once the cause is mended.
        shown.put_back(name);
        ui->NewAccountEdit->setFocus();
        return;
    }
    s.current_account = name;
    done(mrOk);
}
