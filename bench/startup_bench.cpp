// Start-up and typing figures on a large data folder: 50 accounts, 2,000 payees (each with
// custom items), 50 templates and a register of 1,000,000 checks over 10 years and 20 accounts.
//
//   startup_bench [--runs N] [--home DIR]     (default 9 runs; a temporary home, removed)
//
// With --home the data is made in DIR and kept, for a profiler, e.g. (one line):
//   HOME=DIR XDG_RUNTIME_DIR=DIR/run QT_QPA_PLATFORM=offscreen perf record -g
//   startup_bench --child program
//
// Start-up is the time from starting the process until its main window is shown, exposed and
// the event loop has gone idle once, measured from outside; the floor is a bare Qt Widgets
// program that opens one window, measured the same way in the same run. The first start on the
// new register is shown on its own: it adds the register's indexes once.
//
// Typing: a 20-character payee name typed key by key into the payee box, and account switches,
// in the running program; per keystroke and per switch the time and the number of files the
// program wrote in its data folder (inotify).
//
// Everything runs in a temporary home seeded by scripts/seed-data-folder.sh (as scripts/run.sh
// seeds a new user's), never the user's own. Runs offscreen unless QT_QPA_PLATFORM says else.
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "Program.h"
#include "WindowTestAccess.h"
#include "ui_MainUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------------------------------------
// Children: one start of the program or of the bare window, reporting "idle" once it is there;
// or the program started as a user starts it, then typed into.

enum class Child { None, Program, Bare, Typing };
Child child_mode = Child::None;
QWidget* bare_window = nullptr;

QWidget* watched_window() {
    return child_mode == Child::Bare ? bare_window : static_cast<QWidget*>(MainForm);
}

void measure_typing();

// Installed as soon as the application object exists: once the window is exposed, the next
// pass of the event loop reports (or types) and ends the process without tearing anything
// down.
void report_idle_once_shown() {
    if (child_mode == Child::None)
        return;
    auto* poll = new QTimer(qApp);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        QWidget* w = watched_window();
        if (!w || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed())
            return;
        poll->stop();
        QTimer::singleShot(0, [] {
            if (child_mode == Child::Typing)
                measure_typing();
            std::fputs("idle\n", stdout);
            std::fflush(stdout);
            _exit(0);
        });
    });
    poll->start();
}
Q_COREAPP_STARTUP_FUNCTION(report_idle_once_shown)

int run_bare(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare");
    window.resize(800, 600);
    bare_window = &window;
    window.show();
    return QApplication::exec();
}

// ---------------------------------------------------------------------------------------------
// Typing child: the program in-process, keys and account switches timed.

class FileWrites {
public:
    explicit FileWrites(const QString& folder) : m_folder(folder) {
        m_fd = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                          IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
    }
    ~FileWrites() { ::close(m_fd); }
    // Writes of files in the folder since the last call: replacements (a move onto the name)
    // and plain writes (a close after writing) of names that are still there, so the
    // temporary file of a replacement does not count twice.
    int take() {
        QList<QByteArray> names;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0 && (e->mask & (IN_MOVED_TO | IN_CLOSE_WRITE)))
                    names << QByteArray(e->name);
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return int(std::count_if(names.cbegin(), names.cend(), [this](const QByteArray& name) {
            return QFileInfo::exists(m_folder + "/" + QFile::decodeName(name));
        }));
    }

private:
    QString m_folder;
    int m_fd = -1;
};

struct Figures {
    QList<double> ms;
    int writes = 0;
    void add(double t, int w) {
        ms << t;
        writes += w;
    }
    double median() const {
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.isEmpty() ? 0 : s[s.size() / 2];
    }
    double max() const { return ms.isEmpty() ? 0 : *std::max_element(ms.cbegin(), ms.cend()); }
};

void print_figures(const char* what, const Figures& f) {
    std::printf("%-34s median %7.2f ms  max %7.2f ms  file writes per action %.2f (%d over "
                "%lld)\n",
                what, f.median(), f.max(), double(f.writes) / double(f.ms.size()), f.writes,
                f.ms.size());
}

void measure_typing() {
    Ui::TMainForm* ui = WindowTestAccess::ui(MainForm);
    ui->TabControl1->setCurrentWidget(ui->TabItem4);
    QCoreApplication::processEvents();
    FileWrites writes(state().data_folder);

    QLineEdit* payee = ui->PayeeCombo->lineEdit();
    payee->setFocus();
    payee->selectAll();
    QTest::keyClick(payee, Qt::Key_Delete);
    QCoreApplication::processEvents();
    writes.take();
    const QString name = "Northwind Supply Co.";
    Figures keys;
    for (QChar c : name) {
        QElapsedTimer t;
        t.start();
        QTest::keyClick(payee, c.toLatin1());
        QCoreApplication::processEvents();
        keys.add(t.nsecsElapsed() / 1e6, writes.take());
    }
    print_figures("keystroke in the payee box", keys);

    Figures switches;
    QComboBox* accounts = ui->AccountCombo;
    for (int i = 1; i <= 20; ++i) {
        QElapsedTimer t;
        t.start();
        accounts->setCurrentIndex((accounts->currentIndex() + 7) % accounts->count());
        QCoreApplication::processEvents();
        switches.add(t.nsecsElapsed() / 1e6, writes.take());
    }
    print_figures("account switch", switches);

    Figures edited_switches;
    for (int i = 1; i <= 20; ++i) {
        QTest::keyClick(ui->NameEdit, Qt::Key_X);
        QCoreApplication::processEvents();
        writes.take();
        QElapsedTimer t;
        t.start();
        accounts->setCurrentIndex((accounts->currentIndex() + 7) % accounts->count());
        QCoreApplication::processEvents();
        edited_switches.add(t.nsecsElapsed() / 1e6, writes.take());
    }
    print_figures("account switch after an edit", edited_switches);
    std::fflush(stdout);
    _exit(0);
}

// ---------------------------------------------------------------------------------------------
// Driver

bool write_file(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QString account_name(int i) {
    return QString("Account %1").arg(i, 2, 10, QLatin1Char('0'));
}

QByteArray settings_file() {
    QByteArray ini = "[Ledgerwick]\nLastPrinter=CheckPDF\nLastTab=2\nLastAccount=Account 01\n"
                     "DateFormat=2\nPrintDialog=0\n";
    for (int i = 1; i <= 50; ++i) {
        ini += "[" + account_name(i).toUtf8() + "]\n";
        ini += QString("Name=Owner %1 LLC\nNameInfo=%1 Mill Street;Springfield;\nBankCode=12-%1\n"
                       "RoutingNumber=0719234%1\nBankAccountNumber=00458%1\nBankInfo=First "
                       "Bank;Main Street;\nAccountCheckNumber=%2\nCSVFile=\nMultiTemplate="
                       "Template %1.fr3\nSingleTemplate=Template %1.fr3\nBatchTemplate=Template "
                       "%1.fr3\nPlaces=0\nPayee=-1\nUseSingleDatabase=1\nUseBatchDatabase=1\n"
                       "UseAsterisk=0\nBatchChecksOnPage=1\nNumBlankChecksOnPage=3\n")
                   .arg(i, 2, 10, QLatin1Char('0'))
                   .arg(1000 + i * 100)
                   .toUtf8();
    }
    return ini;
}

QByteArray payee_file() {
    QByteArray ini = "[Ledgerwick]\nLastPayee=Payee 0001\n";
    for (int i = 1; i <= 2000; ++i) {
        const QByteArray n = QByteArray::number(i).rightJustified(4, '0');
        ini +=
            "[Payee " + n + "]\nAmount=" + QByteArray::number(i) + ".50\nMemo=Invoice " + n + ";\n";
        for (int k = 1; k <= 8; ++k)
            ini += "Custom" + QByteArray::number(k) + "=item " + QByteArray::number(k) + " of " +
                   n + "\n";
        for (int k = 1; k <= 8; ++k)
            ini += "Customfield" + QByteArray::number(k) + "=Field" + QByteArray::number(k) + "\n";
    }
    return ini;
}

// 1,000,000 checks, oldest first, over ten years from 2016 and 20 accounts.
const char* register_rows_sql =
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999999) "
    "INSERT INTO Checks (Name, Amount, CheckDate, CheckNumber, Memo, Account) "
    "SELECT 'Payee ' || printf('%04d', 1 + i % 2000), printf('%d.%02d', 10 + i % 5000, i % 100), "
    "date('2016-01-01', '+' || (i * 3653 / 1000000) || ' days'), 1000 + i / 20, "
    "'Invoice ' || i, 'Account ' || printf('%02d', 1 + i % 20) FROM n;";

bool run_quietly(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!input.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool make_large_data_folder(const QString& data) {
    QElapsedTimer t;
    t.start();
    if (!write_file(data + "Ledgerwick.ini", settings_file()) ||
        !write_file(data + "Payees.ini", payee_file()))
        return false;
    const QStringList starters{"Single Check.fr3", "Three Blank Checks.fr3", "Batch One Check.fr3",
                               "Batch Three Checks.fr3"};
    for (const QString& name : starters)
        QFile::remove(data + name);
    for (int i = 1; i <= 50; ++i)
        if (!QFile::copy(QString(LEDGERWICK_STARTER_DIR) + "/" + starters[i % starters.size()],
                         data + QString("Template %1.fr3").arg(i, 2, 10, QLatin1Char('0'))))
            return false;
    if (!run_quietly("sqlite3", {data + "Ledgerwick.sqlite"}, register_rows_sql))
        return false;
    std::printf("data folder made in %.1f s: 50 accounts, 2,000 payees, 50 templates, "
                "1,000,000 register rows (%.0f MB)\n",
                t.elapsed() / 1000.0, QFileInfo(data + "Ledgerwick.sqlite").size() / 1e6);
    return true;
}

// One start of a child, in milliseconds from the start of the process to "idle"; -1 on failure.
double time_start(const QString& self, const QString& mode, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(self, {"--child", mode});
    while (p.waitForReadyRead(60000)) {
        if (p.readAll().contains("idle")) {
            const double ms = t.nsecsElapsed() / 1e6;
            p.waitForFinished();
            return ms;
        }
    }
    p.kill();
    p.waitForFinished();
    return -1;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

QString cpu_model() {
    QFile f("/proc/cpuinfo");
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
    return "unknown";
}

int run_driver(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 9;
    const QStringList args = QCoreApplication::arguments();
    if (const int at = int(args.indexOf("--runs")); at >= 0 && at + 1 < args.size())
        runs = std::max(1, args[at + 1].toInt());

    QTemporaryDir temporary_home;
    QDir home(temporary_home.path());
    if (const int at = int(args.indexOf("--home")); at >= 0 && at + 1 < args.size()) {
        home.setPath(QDir(args[at + 1]).absolutePath());
        if (home.exists() && !home.isEmpty()) {
            std::fprintf(stderr, "%s is not empty\n", qPrintable(home.path()));
            return 1;
        }
        QDir().mkpath(home.path());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    env.insert("XDG_CACHE_HOME", home.path() + "/.cache");
    env.insert("XDG_RUNTIME_DIR", home.path() + "/run");
    if (!env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(home.path() + "/run");
    QFile::setPermissions(home.path() + "/run",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess seed;
    seed.setProcessEnvironment(env);
    seed.start(QString(LEDGERWICK_SOURCE_DIR) + "/scripts/seed-data-folder.sh",
               {QString(LEDGERWICK_BUILT_STARTER_DIR)});
    if (!seed.waitForFinished() || seed.exitCode() != 0) {
        std::fprintf(stderr, "seeding the data folder failed\n");
        return 1;
    }
    const QString data = home.path() + "/Documents/Brambleton/Ledgerwick/";
    if (!make_large_data_folder(data)) {
        std::fprintf(stderr, "making the data folder failed\n");
        return 1;
    }

    std::printf("machine: %d CPUs, %s; platform %s\n", int(sysconf(_SC_NPROCESSORS_ONLN)),
                qPrintable(cpu_model()), qPrintable(env.value("QT_QPA_PLATFORM")));
    const QString self = QCoreApplication::applicationFilePath();
    const double first = time_start(self, "program", env);
    if (first < 0) {
        // A box at start-up (no printer installed, most often) waits for an answer.
        std::fprintf(stderr, "the program did not reach its idle main window; is a printer "
                             "installed? (scripts/cups-test-queue.sh adds one)\n");
        return 1;
    }
    std::printf("first start (adds the register's indexes): %8.1f ms\n", first);
    QList<double> program, bare;
    for (int i = 0; i < runs; ++i) {
        bare << time_start(self, "bare", env);
        program << time_start(self, "program", env);
    }
    std::printf("start-up to idle, median of %d:  Ledgerwick %7.1f ms   bare Qt window %7.1f ms"
                "   ratio %.2f\n",
                runs, median(program), median(bare), median(program) / median(bare));

    QProcess typing;
    typing.setProcessEnvironment(env);
    typing.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    typing.start(self, {"--child", "typing"});
    typing.waitForFinished(600000);
    std::fputs(typing.readAllStandardOutput().constData(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && QByteArray(argv[1]) == "--child") {
        const QByteArray mode = argv[2];
        int child_argc = 1;
        if (mode == "program") {
            child_mode = Child::Program;
            return run_program(child_argc, argv);
        }
        if (mode == "bare") {
            child_mode = Child::Bare;
            return run_bare(child_argc, argv);
        }
        if (mode == "typing") {
            child_mode = Child::Typing;
            return run_program(child_argc, argv);
        }
        return 2;
    }
    return run_driver(argc, argv);
}
