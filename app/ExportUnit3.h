#pragma once

#include "LedgerwickOps.h"

#include <QDialog>

namespace Ui {
class TExportForm3;
}

// The register window: lists, edits, deletes and exports recorded checks.
class TExportForm3 : public QDialog, public RegisterWindowView {
    Q_OBJECT
public:
    explicit TExportForm3(QWidget* parent = nullptr);
    ~TExportForm3() override;

    void FormCreate();

    // The operations' view of this window, from its making to its end.
    QString export_file() const override;
    void set_export_file(const QString& name) override;
    void set_account_filter(const QStringList& entries, int chosen) override;
    QString chosen_account_filter() const override;

private:
    void setup_grid_columns();

public:
    Ui::TExportForm3* ui;
};

extern TExportForm3* ExportForm3;
