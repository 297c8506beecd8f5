#include "EditPayee.h"

#include "LedgerwickTypes.h"
#include "ui_EditPayee.h"

TEditPayeeForm* EditPayeeForm = nullptr;

TEditPayeeForm::TEditPayeeForm(QWidget* parent) : QDialog(parent), ui(new Ui::TEditPayeeForm) {
    ui->setupUi(this);
    setObjectName("EditPayeeForm");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    connect(ui->CloseButton, &QPushButton::clicked, this, &QDialog::close);
}

TEditPayeeForm::~TEditPayeeForm() {
    delete ui;
}

void TEditPayeeForm::FormCreate() {
    setStyleSheet(windows_style_book());
}
