#pragma once

#include <QString>
#include <QStringList>

// Template files: the "*.fr3" files of a folder, sorted without regard to case, folders skipped.
QStringList template_file_names(const QString& folder);
// Fills the four template choosers of the main window from the data folder.
void load_template_list();
