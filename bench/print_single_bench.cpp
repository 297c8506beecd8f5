// Time from a press of "Print Single Check" (no print dialog, register on) until the job is
// handed to the CUPS queue, over 20 presses of the whole program in-process. The program runs on
// a data folder inside a temporary home, never the user's own.
//
//   print_single_bench [--presses N] [--printer QUEUE]    (defaults: 20, CheckPDF)
//
// Every press is a real print job: run it while no test reads the queue
// (flock /tmp/ledgerwick-checkpdf.lock bench/print_single_bench).
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "Program.h"
#include "WindowTestAccess.h"
#include "ui_MainUnit.h"

#include "sqlite/Sqlite.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

bool write_file(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// The data folder a new user gets: settings, the starter single-check template, a register.
bool make_data_folder(const QString& home, const QString& printer) {
    const QString data = home + "/Documents/Brambleton/Ledgerwick/";
    const QString starter = QStringLiteral(LEDGERWICK_STARTER_DIR) + "/";
    if (!QDir().mkpath(data))
        return false;
    const QByteArray settings = "[Ledgerwick]\nLastPrinter=" + printer.toUtf8() +
                                "\nLastTab=2\nLastAccount=Main\n[Main]\nName=Bench Account\n"
                                "AccountCheckNumber=1000\nSingleTemplate=Single Check.fr3\n"
                                "UseSingleDatabase=1\n";
    if (!write_file(data + "Ledgerwick.ini", settings) ||
        !write_file(data + "Payees.ini", "[Ledgerwick]\n") ||
        !QFile::copy(starter + "Single Check.fr3", data + "Single Check.fr3"))
        return false;
    QFile script(starter + "register.sql");
    if (!script.open(QIODevice::ReadOnly))
        return false;
    sqlite::Connection db;
    db.set_database(data + "Ledgerwick.sqlite");
    db.connect(true);
    db.execute_script(QString::fromUtf8(script.readAll()));
    return true;
}

void wait_for_queue(const QString& printer) {
    for (int i = 0; i < 600; ++i) {
        QProcess p;
        p.start("lpstat", {"-o", printer});
        p.waitForFinished(10000);
        if (p.readAllStandardOutput().trimmed().isEmpty())
            return;
        QThread::msleep(100);
    }
}

} // namespace

int main(int argc, char** argv) {
    int presses = 20;
    QString printer = QStringLiteral("CheckPDF");
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--presses") == 0)
            presses = std::max(1, atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--printer") == 0)
            printer = QString::fromLocal8Bit(argv[i + 1]);
    }

    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // Everything the program reads or writes stays inside the temporary home.
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + "/." + QString(var).toLower()).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", (home.path() + "/etc-xdg").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/run").toLocal8Bit());
    QDir().mkpath(home.path() + "/run");
    QFile::setPermissions(home.path() + "/run",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QApplication app(argc, argv);
    QApplication::setApplicationName("Ledgerwick");
    QApplication::setQuitOnLastWindowClosed(false);
    if (!QPrinterInfo::availablePrinterNames().contains(printer)) {
        std::fprintf(stderr, "print queue %s not found (scripts/cups-test-queue.sh starts it)\n",
                     qPrintable(printer));
        return 1;
    }
    if (!make_data_folder(home.path(), printer)) {
        std::fprintf(stderr, "cannot make the data folder\n");
        return 1;
    }

    create_forms();
    MainForm->show();
    Ui::TMainForm* ui = WindowTestAccess::ui(MainForm);
    QList<double> times;
    for (int i = 0; i < presses; ++i) {
        ui->PayeeCombo->setEditText(QString("Bench Payee %1").arg(i));
        ui->AmountEdit->setText("1234.56");
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        ui->PrintSingleButton->click();
        times << t.nsecsElapsed() / 1e6;
    }
    const QString printed = ui->AccountCheckNumEdit->text();
    MainForm->close();
    destroy_forms();
    wait_for_queue(printer);

    std::sort(times.begin(), times.end());
    const double median = times.size() % 2
                              ? times[times.size() / 2]
                              : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    std::fflush(stderr);
    std::printf("print single check to job accepted by %s: median %.1f ms over %d presses "
                "(min %.1f, max %.1f; goal under 200 ms); next number now %s\n",
                qPrintable(printer), median, int(times.size()), times.first(), times.last(),
                qPrintable(printed));
    return 0;
}
