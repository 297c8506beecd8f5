#pragma once

#include <QDialog>

namespace Ui {
class TEditPayeeForm;
}

// The payee dialog: adds and deletes payees.
class TEditPayeeForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditPayeeForm(QWidget* parent = nullptr);
    ~TEditPayeeForm() override;

    void FormCreate();
    void AddButtonClick();
    void DeleteButtonClick();
    void CloseButtonClick();

    Ui::TEditPayeeForm* ui;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TEditPayeeForm* EditPayeeForm;
