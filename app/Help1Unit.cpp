#include "Help1Unit.h"

#include "LedgerwickTypes.h"
#include "ui_Help1Unit.h"

THelpForm* HelpForm = nullptr;

THelpForm::THelpForm(QWidget* parent) : QWidget(parent), ui(new Ui::THelpForm) {
    ui->setupUi(this);
    setObjectName("HelpForm");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(640, 480);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    connect(ui->Button1, &QPushButton::clicked, this, &QWidget::hide);
}

THelpForm::~THelpForm() {
    delete ui;
}

void THelpForm::FormCreate() {
    setStyleSheet(windows_style_book());
}
