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

    Ui::TVarForm* ui;
};

extern TVarForm* VarForm;
