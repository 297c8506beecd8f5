// Times the register window on a register of 100,000 checks: listing them all, scrolling the
// grid to the end and back, exporting them and deleting them. Runs the whole program in a
// temporary home folder; prints figures in milliseconds.
//
//   register_window_bench [rows]
#include "DataUnit.h"
#include "ExportUnit3.h"
#include "LedgerwickOps.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "Program.h"
#include "ui_ExportUnit3.h"

#include "sqlite/Sqlite.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

qint64 time_ms(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    QApplication::processEvents();
    return timer.elapsed();
}

void make_register(const QString& path, int rows) {
    sqlite::Connection db;
    db.set_database(path);
    db.connect(true);
    db.execute_script("CREATE TABLE Checks (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, "
                      "Amount TEXT, CheckDate TEXT, CheckNumber TEXT, Memo TEXT, Account TEXT)");
    sqlite::Transaction transaction(db);
    for (int i = 1; i <= rows; ++i)
        db.execute("INSERT INTO Checks (Name, Amount, CheckDate, CheckNumber, Memo, Account) "
                   "VALUES (?, ?, ?, ?, ?, ?)",
                   {},
                   {QString("Payee %1").arg(i),
                    QString("%1.%2").arg(i % 900).arg(i % 100, 2, 10, QChar('0')),
                    QDate(2026, 1, 1).addDays(i % 365).toString("yyyy-MM-dd"),
                    QString::number(1000 + i), i % 5 ? QString() : QString("memo;second"),
                    i % 3 ? QString("Main") : QString("Savings")});
    transaction.commit();
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/run").toUtf8());
    QDir().mkpath(home.path() + "/run");
    QFile::setPermissions(home.path() + "/run",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString data = home.path() + "/Documents/Brambleton/Ledgerwick/";
    QDir().mkpath(data);
    {
        QFile ini(data + "Ledgerwick.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write("[Ledgerwick]\nLastAccount=Main\n[Main]\nName=A\n[Savings]\nName=B\n");
    }
    make_register(data + "Ledgerwick.sqlite", rows);

    QApplication app(argc, argv);
    QApplication::setApplicationName("Ledgerwick");
    BoxSeam::arm();
    create_forms();
    ExportForm3->show();
    QApplication::processEvents();

    Ui::TExportForm3* ui = ExportForm3->ui;
    ui->CustomRadio->setChecked(true);
    ui->DateEdit1->setDate(QDate(2000, 1, 1));
    ui->DateEdit2->setDate(QDate(2100, 1, 1));
    select_combo_item(ui->ExportAccountsComboBox, "All");

    QTextStream out(stdout);
    out << "rows in the register: " << rows << "\n";
    out << "Refresh listing all: " << time_ms([] { ExportForm3->FilterButtonClick(); }) << " ms ("
        << ExportForm3->grid()->row_count() - 1 << " listed)\n";
    QScrollBar* bar = ui->CheckGrid->verticalScrollBar();
    out << "scroll to the top and to the end: " << time_ms([bar] {
        bar->setValue(bar->minimum());
        QApplication::processEvents();
        bar->setValue(bar->maximum());
    }) << " ms\n";
    const QString csv = home.path() + "/all.csv";
    out << "export: " << time_ms([&csv] { export_grid_to_csv(*ExportForm3->grid(), csv); })
        << " ms (" << QFileInfo(csv).size() / 1024 << " KiB)\n";
    BoxSeam::push(mrYes);
    out << "Delete of every listed row: " << time_ms([] { ExportForm3->DeleteButtonClick(); })
        << " ms (" << ExportForm3->grid()->row_count() - 1 << " left listed)\n";
    out.flush();
    ExportForm3->hide();
    destroy_forms();
    return 0;
}
