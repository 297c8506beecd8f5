#include "AddAccountUnit.h"

#include "LedgerwickTypes.h"
#include "ui_AddAccountUnit.h"

TAddAccountForm* AddAccountForm = nullptr;

TAddAccountForm::TAddAccountForm(QWidget* parent) : QDialog(parent), ui(new Ui::TAddAccountForm) {
    ui->setupUi(this);
    setObjectName("AddAccountForm");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
}

TAddAccountForm::~TAddAccountForm() {
    delete ui;
}

void TAddAccountForm::FormCreate() {
    setStyleSheet(windows_style_book());
}
