#include "AboutUnit.h"

#include "LedgerwickTypes.h"
#include "ui_AboutUnit.h"

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), ui(new Ui::TAboutBox) {
    ui->setupUi(this);
    setObjectName("AboutBox");
    // The turning picture is a background: it overhangs the window and ignores the mouse.
    ui->ImageControl1->setAttribute(Qt::WA_TransparentForMouseEvents);
    set_fixed_dialog_frame(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    connect(ui->CloseButton, &QPushButton::clicked, this, &QDialog::close);
}

TAboutBox::~TAboutBox() {
    delete ui;
}

void TAboutBox::FormCreate() {
    // The about window keeps the default style: it takes no style book.
}
