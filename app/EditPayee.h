#pragma once

#include "LedgerwickOps.h"

#include <QDialog>

namespace Ui {
class TEditPayeeForm;
}

// The payee dialog: adds and deletes payees. Its delete list is the operations' view of the
// payee list from its making to its end.
class TEditPayeeForm : public QDialog, public PayeeListView {
    Q_OBJECT
public:
    explicit TEditPayeeForm(QWidget* parent = nullptr);
    ~TEditPayeeForm() override;

    void FormCreate();
    void AddButtonClick();
    void DeleteButtonClick();
    void CloseButtonClick();

    void set_payee_names(const QStringList& names) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Tests reach the controls through WindowTestAccess; the program goes through the window.
    friend struct WindowTestAccess;
    Ui::TEditPayeeForm* ui;
};

extern TEditPayeeForm* EditPayeeForm;
