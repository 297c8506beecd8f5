#include "LastUnit.h"

#include "ExportUnit3.h"
#include "LedgerwickOps.h"
#include "LedgerwickOps2.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "ui_LastUnit.h"

TLastForm* LastForm = nullptr;

TLastForm::TLastForm(QWidget* parent) : QWidget(parent), ui(new Ui::TLastForm) {
    ui->setupUi(this);
    setObjectName("LastForm");
}

TLastForm::~TLastForm() {
    delete ui;
}

void TLastForm::FormCreate() {
    // Runs once every other window exists, so it may finish loading across windows.
    load_settings();
    load_account(get_current_account());
    MainForm->AccountComboChange();
    ExportForm3->set_column_widths();
    open_database_at_start();
    // The register list is filled before the register window is first shown.
    ExportForm3->FilterButtonClick();
}
