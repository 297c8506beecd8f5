#pragma once

#include <QDialog>

namespace Ui {
class TAddAccountForm;
}

// The add-account dialog.
class TAddAccountForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddAccountForm(QWidget* parent = nullptr);
    ~TAddAccountForm() override;

    void FormCreate();
    void FormActivate();
    void AddButtonClick();
    // The dialog opens with no name typed.
    void clear_name();

    Ui::TAddAccountForm* ui;

protected:
    void changeEvent(QEvent* event) override;
};

extern TAddAccountForm* AddAccountForm;
