// The main window's register controls: the two "save to database" boxes and the button that
// opens the register window.
#include "MainUnit.h"

#include "ExportUnit3.h"
#include "LedgerwickOps2.h"
#include "LedgerwickTypes.h"

void TMainForm::UseSingleDatabaseCheckBoxChange() {
    LedgerwickState& s = state();
    // An append in progress must not re-open the register under itself.
    if (s.inserting_record)
        return;
    // The boxes are account settings: a change that reaches an open register is saved with it.
    if (open_database())
        s.account_changed = true;
}

void TMainForm::DatabaseButtonClick() {
    if (open_database())
        ExportForm3->exec();
}
