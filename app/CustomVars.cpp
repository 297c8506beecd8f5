#include "CustomVars.h"

#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MymessageFMX.h"
#include "OneLineFields.h"
#include "ui_CustomVars.h"

#include "ini/IniFile.h"
#include "shell/DialogPlacement.h"

TVarForm* VarForm = nullptr;

TVarForm::TVarForm(QWidget* parent) : QDialog(parent), ui(new Ui::TVarForm) {
    ui->setupUi(this);
    setObjectName("VarForm");
    set_fixed_dialog_frame(this);
    keep_over_opener(this);
    m_field_names = {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4,
                     ui->Edit5, ui->Edit6, ui->Edit7, ui->Edit8};
    m_values = {ui->CustomEdit1, ui->CustomEdit2, ui->CustomEdit3, ui->CustomEdit4,
                ui->CustomEdit5, ui->CustomEdit6, ui->CustomEdit7, ui->CustomEdit8};
    for (int n = 1; n <= 8; ++n) {
        for (QLineEdit* edit : {field_name_edit(n), value_edit(n)})
            connect(edit, &QLineEdit::textChanged, this, [this] { CustomEdit1ChangeTracking(); });
        value_edit(n)->setProperty("Tag", n);
    }
    connect(ui->SaveCustomButton, &QPushButton::clicked, this, [this] {
        // The button closes the dialog whatever its handler decided, except when the file
        // refused the items: the dialog then stays open with them, to be saved again once the
        // cause is mended (its close box leaves them).
        if (saving([this] { SaveCustomButtonClick(); }))
            done(mrOk);
    });
    set_custom_items_view(this);
    keep_fields_on_one_line(this);
}

TVarForm::~TVarForm() {
    set_custom_items_view(nullptr);
    delete ui;
}

void TVarForm::set_item_value(int n, const QString& value) {
    value_edit(n)->setText(value);
}

QString TVarForm::item_value(int n) const {
    return value_edit(n)->text();
}

QString TVarForm::field_name(int n) const {
    return field_name_edit(n)->text();
}

void TVarForm::set_field_name(int n, const QString& name) {
    field_name_edit(n)->setText(name);
}

void TVarForm::FormCreate() {
    setStyleSheet(windows_style_book());
    load_custom_items(get_current_payee());
}

void TVarForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TVarForm::FormActivate() {
    ui->Label1->setText("Custom Items For\n" + get_current_payee());
    apply_global_field_names();
    ui->CustomEdit1->setFocus();
    ui->CustomEdit1->selectAll();
}

void TVarForm::CustomEdit1ChangeTracking() {
    state().custom_items_changed = true;
}

void TVarForm::SaveCustomButtonClick() {
    LedgerwickState& s = state();
    apply_global_field_names();
    if (!s.custom_items_changed)
        return;
    const QString payee = main_view().shown_payee_name();
    if (is_blank_payee_name(payee) || !payee_name_can_be_stored(payee))
        return;
    // The sixteen values replace the file once: all of them or none after a crash.
    IniFile ini(payee_file_path());
    ini.begin_batch();
    for (int n = 1; n <= 8; ++n)
        ini.write_string(payee, QString("Custom%1").arg(n), value_edit(n)->text());
    for (int n = 1; n <= 8; ++n)
        ini.write_string(payee, QString("Customfield%1").arg(n), field_name_edit(n)->text());
    ini.commit();
    apply_global_field_names();
    s.custom_items_changed = false;
}
