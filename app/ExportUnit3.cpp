#include "ExportUnit3.h"

#include "LedgerwickTypes.h"
#include "ui_ExportUnit3.h"

#include <QDate>

TExportForm3* ExportForm3 = nullptr;

TExportForm3::TExportForm3(QWidget* parent) : QDialog(parent), ui(new Ui::TExportForm3) {
    ui->setupUi(this);
    setObjectName("ExportForm3");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
}

TExportForm3::~TExportForm3() {
    delete ui;
}

void TExportForm3::FormCreate() {
    setStyleSheet(windows_style_book());
    ui->DateEdit1->setDate(QDate::currentDate());
    ui->DateEdit2->setDate(QDate::currentDate());
}
