#pragma once

#include "LedgerwickOps.h"

#include <QDialog>
#include <array>

class QLineEdit;

namespace Ui {
class TVarForm;
}

// The custom-items dialog: eight named items of the current payee. It is the operations' view of
// the items from its making to its end.
class TVarForm : public QDialog, public CustomItemsView {
    Q_OBJECT
public:
    explicit TVarForm(QWidget* parent = nullptr);
    ~TVarForm() override;

    void FormCreate();
    void FormActivate();
    void SaveCustomButtonClick();
    void CustomEdit1ChangeTracking();

    // Item n (1 to 8): its field-name edit (EditN) and its value edit (CustomEditN).
    QLineEdit* field_name_edit(int n) const { return m_field_names[n - 1]; }
    QLineEdit* value_edit(int n) const { return m_values[n - 1]; }

    void set_item_value(int n, const QString& value) override;
    QString item_value(int n) const override;
    QString field_name(int n) const override;
    void set_field_name(int n, const QString& name) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Tests reach the controls through WindowTestAccess; the program goes through the window.
    friend struct WindowTestAccess;
    Ui::TVarForm* ui;

    std::array<QLineEdit*, 8> m_field_names;
    std::array<QLineEdit*, 8> m_values;
};

extern TVarForm* VarForm;
