#include "AboutUnit.h"

#include "LedgerwickTypes.h"
#include "ui_AboutUnit.h"

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), ui(new Ui::TAboutBox) {
    ui->setupUi(this);
    setObjectName("AboutBox");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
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
