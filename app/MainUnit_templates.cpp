// The main window's "Edit Template" command: opens the chosen template in the designer.

#include "MainUnit.h"

#include "DataUnit.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MyFileOpsFMX.h"

#include "report/designer/Designer.h"

#include <QFileInfo>

void TMainForm::EditTemplateButtonClick() {
    QString name;
    get_template_name(4, name);
    if (name.isEmpty()) {
        show_app_message("Choose Template From Dropdown", "", 0);
        return;
    }
    const QString path = qualify_file_name(name, state().data_folder);
    if (!QFileInfo(path).isFile()) {
        show_app_message("Cannot Find Report File", path, 0);
        return;
    }
    frxReport1.load_from_file(path);
    // The designer offers the program's variables for the template's texts.
    DataModule1->make_template_variables();
    // The designer writes the file when the user saves; nothing is saved or reloaded here.
    report::designer::run_designer(frxReport1, this);
}
