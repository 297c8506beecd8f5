#pragma once

#include <QDialog>

namespace Ui {
class TAboutBox;
}

// The about window.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    void FormCreate();

    Ui::TAboutBox* ui;
};

extern TAboutBox* AboutBox;
