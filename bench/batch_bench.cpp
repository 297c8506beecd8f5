// A CSV batch of many lines into one PDF through the whole program ("Print to PDF" on the
// starter batch templates, the checks recorded in the register): checks a second, peak memory
// and the PDF's size a check, one and three checks a page, beside the floor: report_bench's bare
// QPdfWriter program drawing the same template's page with values of the same kind, in the same
// run. Each run is a child process of its own, on a data folder in a temporary home, so that its
// peak memory is its own and no real home is touched. Both sides start with the heap tuned as the
// program starts; after a warm-up they alternate, R times each, and the medians are printed.
//
//   batch_bench [--lines N[,N...]] [--reps R]      (defaults: 10000,100000 and 3)
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "Program.h"
#include "WindowTestAccess.h"
#include "ui_MainUnit.h"

#include "report/AllocatorTuning.h"
#include "report/DialogSeam.h"
#include "sqlite/Sqlite.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

using bench::cpu_seconds;
using bench::median;
using bench::peak_kb;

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

// The starter register, empty, in the data folder: the run records its checks there.
bool make_register(const QString& data) {
    QFile schema(QStringLiteral(LEDGERWICK_STARTER_DIR "/register.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        return false;
    sqlite::Connection db;
    db.set_database(data + QStringLiteral("Ledgerwick.sqlite"));
    db.connect(true);
    db.execute_script(QString::fromUtf8(schema.readAll()));
    return true;
}

qint64 register_rows(const QString& data) {
    sqlite::Connection db;
    db.set_database(data + QStringLiteral("Ledgerwick.sqlite"));
    db.connect();
    sqlite::Query q(db);
    q.set_sql(QStringLiteral("SELECT count(*) AS n FROM Checks"));
    q.open();
    return q.field(QStringLiteral("n")).toLongLong();
}

// The child: the program on a fresh data folder, one run of "Print to PDF".
int run_child(const QString& tpl, int lines, int per_page) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                         QStringLiteral("/Brambleton/Ledgerwick/");
    QDir().mkpath(data + "pdf");
    const QString settings =
        QStringLiteral("[Ledgerwick]\nLastTab=3\nLastAccount=Main\n[Main]\nName=Bench\n"
                       "AccountCheckNumber=1000\nCSVFile=batch.csv\nBatchTemplate=%1\n"
                       "BatchChecksOnPage=%2\nUseAsterisk=1\nUseBatchDatabase=1\n")
            .arg(QFileInfo(tpl).fileName())
            .arg(per_page);
    if (!write_file(data + "Ledgerwick.ini", settings.toUtf8()) ||
        !write_file(data + "batch.csv", batch_lines(lines)) ||
        !QFile::copy(tpl, data + QFileInfo(tpl).fileName()) || !make_register(data))
        return std::fprintf(stderr, "cannot make the data folder %s\n", qPrintable(data)), 1;

    BoxSeam::arm();
    report::DialogSeam::arm();
    report::DialogSeam::push_answer({true, {}, {}});
    create_forms();
    BoxSeam::clear(); // start-up messages (no register in this folder) are not the run's
    // Without a print queue there is nothing to choose; a PDF run only needs an entry.
    QComboBox* printers = WindowTestAccess::ui(MainForm)->PrinterDropdown;
    if (printers->count() == 0)
        printers->addItem(QStringLiteral("Default"));
    printers->setCurrentIndex(0);

    const double cpu_start = cpu_seconds();
    QElapsedTimer timer;
    timer.start();
    MainForm->Button1Click();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = cpu_seconds() - cpu_start;
    for (const ShownBox& box : BoxSeam::shown())
        std::fprintf(stderr, "message: %s %s\n", qPrintable(box.title), qPrintable(box.text));
    const QString pdf = data + QStringLiteral("pdf/Check1000-%1.pdf").arg(999 + lines);
    if (!QFileInfo::exists(pdf))
        return std::fprintf(stderr, "no PDF %s\n", qPrintable(pdf)), 1;
    destroy_forms();
    if (const qint64 recorded = register_rows(data); recorded != lines)
        return std::fprintf(stderr, "%lld checks in the register\n", recorded), 1;
    std::printf("%f %f %ld %lld\n", seconds, cpu, peak_kb(), QFileInfo(pdf).size());
    return 0;
}

struct Figures {
    double seconds = 0;
    double cpu_seconds = 0;
    double peak_mb = 0;
    double pdf_kb = 0;
    bool ok() const { return seconds > 0; }
};

QProcessEnvironment temporary_home(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    env.insert("XDG_DATA_HOME", home.filePath(".local/share"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    QDir().mkpath(home.filePath("run"));
    QFile::setPermissions(home.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return env;
}

// Runs one child and reads its "seconds cpu-seconds peak-KiB" line.
Figures run(const QString& program, const QStringList& args, const QTemporaryDir& home) {
    QProcess p;
    p.setProcessEnvironment(temporary_home(home));
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    p.waitForFinished(-1);
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).split(' ');
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || parts.size() < 3)
        return {};
    return {parts[0].toDouble(), parts[1].toDouble(), parts[2].trimmed().toDouble() / 1024.0,
            parts.size() > 3 ? parts[3].trimmed().toDouble() / 1024.0 : 0};
}

Figures program_run(const QString& tpl, int lines, int per_page) {
    const QTemporaryDir home;
    return run(QCoreApplication::applicationFilePath(),
               {"--child", tpl, QString::number(lines), QString::number(per_page)}, home);
}

// The floor: report_bench's bare QPdfWriter side, heap tuned as on the program's side.
Figures bare_run(const QString& tpl, int checks, int per_page) {
    const QTemporaryDir home;
    const QString out = home.filePath("bare.pdf");
    Figures f = run(
        QStringLiteral(LEDGERWICK_REPORT_BENCH),
        {"--child", "bare", tpl, QString::number(checks), QString::number(per_page), out, "tuned"},
        home);
    f.pdf_kb = QFileInfo(out).size() / 1024.0;
    return f;
}

} // namespace

int main(int argc, char** argv) {
    // The child starts as the program does: heap settings first, before Qt allocates.
    if (argc >= 5 && std::strcmp(argv[1], "--child") == 0)
        report::tune_allocator_for_long_runs();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Ledgerwick"));
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == u"--child")
        return run_child(args[2], args[3].toInt(), args[4].toInt());

    QList<int> counts{10000, 100000};
    int reps = 3;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--lines") {
            counts.clear();
            for (const QString& n : args[++i].split(','))
                counts << n.toInt();
        } else if (args[i] == u"--reps") {
            reps = std::max(1, args[++i].toInt());
        }
    }
    std::printf("CSV lines into one PDF through \"Print to PDF\" (register on) against a bare "
                "QPdfWriter program; %d alternating runs a side after a warm-up, medians\n",
                reps);
    std::printf("%-20s %7s %8s %8s %7s %7s %6s %6s %7s %7s %7s\n", "layout", "checks", "bare/s",
                "prog/s", "rate", "cpu", "bareMB", "progMB", "bareKB", "progKB", "KB/chk");
    const struct {
        const char* label;
        const char* file;
        int per_page;
    } layouts[] = {{"one check a page", "Batch One Check.fr3", 1},
                   {"three checks a page", "Batch Three Checks.fr3", 3}};
    for (const int lines : counts) {
        for (const auto& layout : layouts) {
            const QString tpl = QStringLiteral(LEDGERWICK_STARTER_DIR) + "/" + layout.file;
            const int warm = std::min(lines, 1000);
            bare_run(tpl, warm, layout.per_page);
            program_run(tpl, warm, layout.per_page);
            std::vector<double> bare_rate, prog_rate, ratio, cpu_ratio, bare_mb, prog_mb, bare_kb,
                prog_kb;
            for (int rep = 0; rep < reps; ++rep) {
                Figures bare, prog;
                if (rep % 2 == 0) {
                    bare = bare_run(tpl, lines, layout.per_page);
                    prog = program_run(tpl, lines, layout.per_page);
                } else {
                    prog = program_run(tpl, lines, layout.per_page);
                    bare = bare_run(tpl, lines, layout.per_page);
                }
                if (!bare.ok() || !prog.ok())
                    return std::fprintf(stderr, "%s: a run failed\n", layout.label), 1;
                bare_rate.push_back(lines / bare.seconds);
                prog_rate.push_back(lines / prog.seconds);
                ratio.push_back(bare.seconds / prog.seconds);
                cpu_ratio.push_back(bare.cpu_seconds / prog.cpu_seconds);
                bare_mb.push_back(bare.peak_mb);
                prog_mb.push_back(prog.peak_mb);
                bare_kb.push_back(bare.pdf_kb);
                prog_kb.push_back(prog.pdf_kb);
            }
            // The PDF's size a check, bare and program.
            char per_check[32];
            std::snprintf(per_check, sizeof per_check, "%.2f/%.2f", median(bare_kb) / lines,
                          median(prog_kb) / lines);
            std::printf("%-20s %7d %8.0f %8.0f %7.3f %7.3f %6.1f %6.1f %7.0f %7.0f %s\n",
                        layout.label, lines, median(bare_rate), median(prog_rate), median(ratio),
                        median(cpu_ratio), median(bare_mb), median(prog_mb), median(bare_kb),
                        median(prog_kb), per_check);
            std::fflush(stdout);
        }
    }
    return 0;
}
