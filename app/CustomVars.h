#pragma once

#include <QDialog>

namespace Ui {
class TVarForm;
}

// The custom-items dialog: eight named items of the current payee.
class TVarForm : public QDialog {
    Q_OBJECT
public:
    explicit TVarForm(QWidget* parent = nullptr);
    ~TVarForm() override;

    void FormCreate();
    void FormActivate();
    void SaveCustomButtonClick();
    void CustomEdit1ChangeTracking();

    Ui::TVarForm* ui;

protected:
    void changeEvent(QEvent* event) override;
};

extern TVarForm* VarForm;
