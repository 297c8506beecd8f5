#include "AddAccountUnit.h"

#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MymessageFMX.h"
#include "OneLineFields.h"
#include "shell/DialogPlacement.h"
#include "ui_AddAccountUnit.h"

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

void TAddAccountForm::clear_name() {
    ui->NewAccountEdit->clear();
}

void TAddAccountForm::FormActivate() {
    ui->NewAccountEdit->setFocus();
}

void TAddAccountForm::AddButtonClick() {
    LedgerwickState& s = state();
    // Edits of the account shown are saved before anything else changes; when they cannot be,
    // the dialog stays open with the name typed.
    if (s.account_changed && !saving([] { save_account(get_current_account()); }))
        return;

    const QString name = ui->NewAccountEdit->text().trimmed();
    const AccountNameCheck check = check_new_account_name(name, main_view().account_names());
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

    if (!main_view().add_account(name, ui->CopyCheckBox->isChecked())) {
        // The dialog keeps the name for another try once the cause is mended.
        ui->NewAccountEdit->setFocus();
        return;
    }
    done(mrOk);
}
