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

private:
    // Tests reach the controls through WindowTestAccess; the program goes through the window.
    friend struct WindowTestAccess;
    Ui::TLastForm* ui;
};

extern TLastForm* LastForm;
