#include "LedgerwickOps2.h"

#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "ui_MainUnit.h"

#include <QDir>
#include <algorithm>

QStringList template_file_names(const QString& folder) {
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    QStringList names;
    // Files only (a folder named "x.fr3" is no template). The directory's own order is
    // arbitrary here, so the names are listed without regard to case (then by case, so the
    // order never changes between starts).
    for (const QFileInfo& entry :
         dir.entryInfoList({"*.fr3"}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
        names << entry.fileName();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

void load_template_list() {
    LedgerwickState& s = state();
    Ui::TMainForm* ui = MainForm->ui;
    s.loading = true;
    QComboBox* choosers[] = {ui->SingleTemplateCombo, ui->MultiTemplateCombo,
                             ui->BatchTemplateCombo, ui->EditTemplateCombo};
    const QStringList names = template_file_names(s.data_folder);
    for (QComboBox* combo : choosers) {
        combo->clear();
        combo->addItems(names);
        combo->setCurrentIndex(names.isEmpty() ? -1 : 0);
    }
    s.loading = false;
}
