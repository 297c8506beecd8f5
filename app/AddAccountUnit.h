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

protected:
    void changeEvent(QEvent* event) override;

private:
    // Tests reach the controls through WindowTestAccess; the program goes through the window.
    friend struct WindowTestAccess;
    Ui::TAddAccountForm* ui;
};

extern TAddAccountForm* AddAccountForm;
