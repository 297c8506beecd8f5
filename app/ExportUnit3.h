#pragma once

#include <QDialog>

namespace Ui {
class TExportForm3;
}

// The register window: lists, edits, deletes and exports recorded checks.
class TExportForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TExportForm3(QWidget* parent = nullptr);
    ~TExportForm3() override;

    void FormCreate();

private:
    void setup_grid_columns();

public:
    Ui::TExportForm3* ui;
};

extern TExportForm3* ExportForm3;
