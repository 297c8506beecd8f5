#include "EditPayee.h"

#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "OneLineFields.h"
#include "shell/DialogPlacement.h"
#include "ui_EditPayee.h"

#include <QSignalBlocker>

TEditPayeeForm* EditPayeeForm = nullptr;

TEditPayeeForm::TEditPayeeForm(QWidget* parent) : QDialog(parent), ui(new Ui::TEditPayeeForm) {
    ui->setupUi(this);
    setObjectName("EditPayeeForm");
    set_fixed_dialog_frame(this);
    keep_over_opener(this);
    connect(ui->AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
    connect(ui->DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
    connect(ui->CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
    set_payee_list_view(this);
    keep_fields_on_one_line(this);
}

TEditPayeeForm::~TEditPayeeForm() {
    set_payee_list_view(nullptr);
    delete ui;
}

void TEditPayeeForm::set_payee_names(const QStringList& names) {
    set_payee_list_items(ui->DeletePayeeCombo, names);
}

void TEditPayeeForm::FormCreate() {
    setStyleSheet(windows_style_book());
    load_payee_list();
}

void TEditPayeeForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui->AddPayeeEdit->setFocus();
}

void TEditPayeeForm::AddButtonClick() {
    const QString name = ui->AddPayeeEdit->text();
    // A name that cannot be stored is refused before anything is touched.
    if (!name.isEmpty() && !payee_name_can_be_stored(name))
        return;
    // The new payee starts with no amount or memo. It is written before the main window's
    // payee fields are emptied: when the file refuses it, the window still shows the payee it
    // showed and the name typed stays in the field, to be added once the cause is mended.
    if (!saving([&name] { store_payee(name, QString(), QString()); })) {
        ui->AddPayeeEdit->setFocus();
        return;
    }
    clear_payee_fields();
    ui->AddPayeeEdit->clear();
    load_payee_list();
    ui->DeletePayeeCombo->setCurrentIndex(find_combo_item_any_case(ui->DeletePayeeCombo, name));
    // A click on "Add" takes the focus; the next name the user types belongs in the field.
    ui->AddPayeeEdit->setFocus();
}

void TEditPayeeForm::DeleteButtonClick() {
    const int chosen = ui->DeletePayeeCombo->currentIndex();
    if (chosen < 0)
        return;
    const QString name = ui->DeletePayeeCombo->itemText(chosen);
    // A payee the file keeps stays listed in both windows.
    if (!saving([&name] { delete_payee(name); }))
        return;
    ui->DeletePayeeCombo->removeItem(chosen);
    ui->DeletePayeeCombo->setCurrentIndex(-1);

    main_view().take_deleted_payee_off_list(name);
}

void TEditPayeeForm::CloseButtonClick() {
    close();
}
