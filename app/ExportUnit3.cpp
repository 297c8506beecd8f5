#include "ExportUnit3.h"

#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "ui_ExportUnit3.h"

#include <QDate>
#include <QHeaderView>
#include <QStandardItemModel>

TExportForm3* ExportForm3 = nullptr;

TExportForm3::TExportForm3(QWidget* parent) : QDialog(parent), ui(new Ui::TExportForm3) {
    ui->setupUi(this);
    setObjectName("ExportForm3");
    set_fixed_dialog_frame(this);
    setup_grid_columns();
    set_register_window_view(this);
}

void TExportForm3::setup_grid_columns() {
    struct Column {
        const char* header;
        int width;
    };
    const Column columns[] = {{"Check#", 70}, {"Date", 73},     {"Name", 100}, {"Amount", 100},
                              {"Memo", 110},  {"Account", 100}, {"ID", 20}};
    auto* model = new QStandardItemModel(0, int(std::size(columns)), this);
    for (int i = 0; i < int(std::size(columns)); ++i)
        model->setHeaderData(i, Qt::Horizontal, columns[i].header);
    ui->CheckGrid->setModel(model);
    for (int i = 0; i < int(std::size(columns)); ++i)
        ui->CheckGrid->setColumnWidth(i, columns[i].width);
    ui->CheckGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->CheckGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->CheckGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->CheckGrid->verticalHeader()->hide();
    ui->CheckGrid->verticalHeader()->setDefaultSectionSize(25);
}

TExportForm3::~TExportForm3() {
    set_register_window_view(nullptr);
    delete ui;
}

void TExportForm3::FormCreate() {
    setStyleSheet(windows_style_book());
    ui->DateEdit1->setDate(QDate::currentDate());
    ui->DateEdit2->setDate(QDate::currentDate());
    load_account_list();
}

QString TExportForm3::export_file() const {
    return ui->FilenameEdit->text();
}

void TExportForm3::set_export_file(const QString& name) {
    ui->FilenameEdit->setText(name);
}

void TExportForm3::set_account_filter(const QStringList& entries, int chosen) {
    ui->ExportAccountsComboBox->clear();
    ui->ExportAccountsComboBox->addItems(entries);
    ui->ExportAccountsComboBox->setCurrentIndex(chosen);
}

QString TExportForm3::chosen_account_filter() const {
    return get_combo_text(ui->ExportAccountsComboBox);
}
