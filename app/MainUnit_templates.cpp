// The main window's "Edit Template" command: opens the chosen template in the designer.

#include "MainUnit.h"

#include "DataUnit.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MyFileOpsFMX.h"
#include "ui_MainUnit.h"

#include "report/designer/Designer.h"

#include <QDate>
#include <QFileInfo>
#include <memory>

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
    report::designer::run_designer(frxReport1, this, designer_preview_values());
}

// The designer's preview values: the account shown with its next number, a sample payee and
// amount dated today, and the custom items as they stand. The check rows of the last run are
// left alone: they hold numbers already printed (or none before the first run).
report::ValueCallback TMainForm::designer_preview_values() {
    auto rows = std::make_shared<BatchRows>();
    // The custom items' names are the program's, not the last run's.
    (*rows)[1].custom_names = state().batch_rows[1].custom_names;
    const PageChecks page = preview_check_page(to_int_or_zero(ui->AccountCheckNumEdit->text()),
                                               QDate::currentDate(), custom_item_values());
    for (int k = 1; k <= 4; ++k)
        place_check_row(*rows, k, *page[size_t(k - 1)], get_date_format());
    return [this, rows](const QString& name) -> std::optional<QString> {
        ExtraCheckNumbers unused;
        return report_value(name, report_value_sources(*rows), unused);
    };
}
