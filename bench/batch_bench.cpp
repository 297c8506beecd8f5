// A CSV batch of many lines into one PDF through the whole program ("Print to PDF" on the
// starter batch templates): checks a second and peak memory, one and three checks a page. Each
// layout runs in a child process of its own, on a data folder in a temporary home, so that its
// peak memory is its own and no real home is touched.
//
//   batch_bench [--lines N]      (default: 10000)
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "Program.h"
#include "ui_MainUnit.h"

#include "report/DialogSeam.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

long peak_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Lines with every column a check prints; the date in the locale's own short form.
QByteArray batch_lines(int lines) {
    const QString date = QLocale().toString(QDate(2025, 3, 15), QLocale::ShortFormat);
    QByteArray csv = "Name,Amount,Date,Memo,Address\n";
    for (int i = 1; i <= lines; ++i)
        csv += QStringLiteral("Payee number %1,%2.%3,\"%4\",Invoice %1;Net 30,%1 Mill Road;"
                              "Springfield\n")
                   .arg(i)
                   .arg(i % 5000 + 1)
                   .arg(i % 100, 2, 10, QLatin1Char('0'))
                   .arg(date)
                   .toUtf8();
    return csv;
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The child: the program on a fresh data folder, one run of "Print to PDF".
int run_child(const QString& tpl, int lines, int per_page) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                         QStringLiteral("/Brambleton/Ledgerwick/");
    QDir().mkpath(data + "pdf");
    const QString settings =
        QStringLiteral("[Ledgerwick]\nLastTab=3\nLastAccount=Main\n[Main]\nName=Bench\n"
                       "AccountCheckNumber=1000\nCSVFile=batch.csv\nBatchTemplate=%1\n"
                       "BatchChecksOnPage=%2\nUseAsterisk=1\n")
            .arg(QFileInfo(tpl).fileName())
            .arg(per_page);
    if (!write_file(data + "Ledgerwick.ini", settings.toUtf8()) ||
        !write_file(data + "batch.csv", batch_lines(lines)) ||
        !QFile::copy(tpl, data + QFileInfo(tpl).fileName()))
        return std::fprintf(stderr, "cannot make the data folder %s\n", qPrintable(data)), 1;

    BoxSeam::arm();
    report::DialogSeam::arm();
    report::DialogSeam::push_answer({true, {}, {}});
    create_forms();
    BoxSeam::clear(); // start-up messages (no register in this folder) are not the run's
    // Without a print queue there is nothing to choose; a PDF run only needs an entry.
    QComboBox* printers = MainForm->ui->PrinterDropdown;
    if (printers->count() == 0)
        printers->addItem(QStringLiteral("Default"));
    printers->setCurrentIndex(0);

    QElapsedTimer timer;
    timer.start();
    MainForm->Button1Click();
    const double seconds = timer.nsecsElapsed() / 1e9;
    for (const ShownBox& box : BoxSeam::shown())
        std::fprintf(stderr, "message: %s %s\n", qPrintable(box.title), qPrintable(box.text));
    const QString pdf = data + QStringLiteral("pdf/Check1000-%1.pdf").arg(999 + lines);
    if (!QFileInfo::exists(pdf))
        return std::fprintf(stderr, "no PDF %s\n", qPrintable(pdf)), 1;
    std::printf("%f %ld %lld\n", lines / seconds, peak_kb(), QFileInfo(pdf).size());
    destroy_forms();
    return 0;
}

struct Figures {
    double rate = 0;
    double peak_mb = 0;
    double pdf_mb = 0;
};

Figures child(const QString& tpl, int lines, int per_page) {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    env.insert("XDG_DATA_HOME", home.filePath(".local/share"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    QDir().mkpath(home.filePath("run"));
    QFile::setPermissions(home.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {"--child", tpl, QString::number(lines), QString::number(per_page)});
    p.waitForFinished(-1);
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).split(' ');
    if (p.exitCode() != 0 || parts.size() < 3)
        return {};
    return {parts[0].toDouble(), parts[1].toDouble() / 1024.0,
            parts[2].trimmed().toDouble() / (1024.0 * 1024.0)};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Ledgerwick"));
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == u"--child")
        return run_child(args[2], args[3].toInt(), args[4].toInt());

    int lines = 10000;
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == u"--lines")
            lines = args[++i].toInt();
    std::printf("%d CSV lines into one PDF through \"Print to PDF\"\n", lines);
    std::printf("%-22s %12s %10s %10s\n", "layout", "checks/s", "peak MB", "PDF MB");
    const struct {
        const char* label;
        const char* file;
        int per_page;
    } runs[] = {{"one check a page", "Batch One Check.fr3", 1},
                {"three checks a page", "Batch Three Checks.fr3", 3}};
    for (const auto& run : runs) {
        const Figures f =
            child(QStringLiteral(LEDGERWICK_STARTER_DIR) + "/" + run.file, lines, run.per_page);
        std::printf("%-22s %12.0f %10.1f %10.1f\n", run.label, f.rate, f.peak_mb, f.pdf_mb);
    }
    return 0;
}
