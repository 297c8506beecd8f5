#pragma once

#include <QWidget>

namespace Ui {
class THelpForm;
}

// The help window: shows the help page of the data folder; closing it only hides it.
class THelpForm : public QWidget {
    Q_OBJECT
public:
    explicit THelpForm(QWidget* parent = nullptr);
    ~THelpForm() override;

    void FormCreate();

    Ui::THelpForm* ui;
};

extern THelpForm* HelpForm;
