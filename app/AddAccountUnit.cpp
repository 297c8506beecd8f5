#include "AddAccountUnit.h"

#include "ExportUnit3.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "OneLineFields.h"
#include "ui_AddAccountUnit.h"
#include "ui_ExportUnit3.h"
#include "ui_MainUnit.h"

TAddAccountForm* AddAccountForm = nullptr;

TAddAccountForm::TAddAccountForm(QWidget* parent) : QDialog(parent), ui(new Ui::TAddAccountForm) {
    ui->setupUi(this);
    setObjectName("AddAccountForm");
    set_fixed_dialog_frame(this);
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

void TAddAccountForm::AddButtonClick() {
    LedgerwickState& s = state();
    Ui::TMainForm* main = MainForm->ui;
    if (s.account_changed)
        save_account(get_current_account());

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

    s.loading = true;
    main->AccountCombo->addItem(name);
    ExportForm3->ui->ExportAccountsComboBox->addItem(name);
    main->AccountCombo->setCurrentIndex(main->AccountCombo->count() - 1);
    if (!ui->CopyCheckBox->isChecked())
        MainForm->clear_all_info();
    save_account(name);
    s.current_account = name;
    s.loading = false;
    done(mrOk);
}
