#include "CustomVars.h"

#include "LedgerwickTypes.h"
#include "ui_CustomVars.h"

TVarForm* VarForm = nullptr;

TVarForm::TVarForm(QWidget* parent) : QDialog(parent), ui(new Ui::TVarForm) {
    ui->setupUi(this);
    setObjectName("VarForm");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
}

TVarForm::~TVarForm() {
    delete ui;
}

void TVarForm::FormCreate() {
    setStyleSheet(windows_style_book());
}
