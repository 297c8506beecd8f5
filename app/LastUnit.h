#pragma once

#include <QWidget>

namespace Ui {
class TLastForm;
}

// The last form created at start-up: never shown, its creation handler finishes loading.
class TLastForm : public QWidget {
    Q_OBJECT
public:
    explicit TLastForm(QWidget* parent = nullptr);
    ~TLastForm() override;

    void FormCreate();

    Ui::TLastForm* ui;
};

extern TLastForm* LastForm;
