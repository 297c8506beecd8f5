#include "LastUnit.h"

#include "DataUnit.h"
#include "LedgerwickOps.h"
#include "LedgerwickOps2.h"
#include "LedgerwickTypes.h"
#include "ui_LastUnit.h"

#include "sqlite/Sqlite.h"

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
    main_view().load_chosen_account();
    register_view().fit_columns();
    open_database_at_start();
    // The register list is filled before the register window is first shown, unless start-up
    // found nothing to list: a missing data folder or register file (each reported once
    // already), or a file that is no register (the start-up open left it closed and the status
    // line says so).
    if (state().data_folder_missing || !DataModule1->FDConnection1.connected())
        return;
    // This runs before the event loop, where no error reaches the crash reporter: a register
    // that fails while its list is first read is closed like one that could not be opened.
    try {
        register_view().list_checks();
    } catch (const sqlite::Error&) {
        close_unusable_register();
    }
}
