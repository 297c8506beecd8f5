// The register window on a large register, beside the sqlite3 command-line tool running the
// same statement in the same run. The register (default 1,000,000 checks over ten years and 20
// accounts, newest last) is made with SQL in the starter register's own schema; the program
// then opens it as it does at start-up (which adds the list's indexes). Timed, each against the
// tool:
//   - "This Month" for one account and "Last 30" for one account: the window's own Refresh
//     (the filter's statement through the register query, the rows into the grid model), each
//     replacing the long list of the run before; "This Month" once more replacing a short one;
//   - the CSV export of the last year's checks (about 100,000): Refresh listing them, then the
//     window's export writer; the tool runs the same SELECT with `-csv` into a file;
//   - the window listing those rows: Refresh, scrolling the grid to the end and back, and the
//     longest the event loop waits while the list is shown and scrolled; then deleting them.
// The two sides alternate, R times each (default 5), and the medians are printed. Runs the whole
// program in a temporary home folder; prints milliseconds.
//
//   register_window_bench [--rows N] [--reps R]
#include "DataUnit.h"
#include "ExportUnit3.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "Program.h"
#include "WindowTestAccess.h"
#include "ui_ExportUnit3.h"

#include "report/AllocatorTuning.h"
#include "sqlite/Sqlite.h"

#include "BenchSupport.h"
#include <QAbstractEventDispatcher>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

namespace {

using bench::median;

constexpr int kAccounts = 20;
constexpr int kYears = 10;

// The processor time (user and system) of the last time_ms() or cli_ms(), in ms: steadier than
// wall time on a busy machine.
double g_cpu_ms = 0;

double time_ms(const std::function<void()>& work) {
    const double cpu = bench::cpu_seconds();
    QElapsedTimer timer;
    timer.start();
    work();
    QApplication::processEvents();
    g_cpu_ms = (bench::cpu_seconds() - cpu) * 1000;
    return timer.nsecsElapsed() / 1e6;
}

QString account_name(int k) {
    return QStringLiteral("Account %1").arg(k, 2, 10, QLatin1Char('0'));
}

QByteArray read_file(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// `rows` checks spread evenly over the ten years up to today, IDs in date order, the accounts
// taking turns; text in the forms the program writes.
void make_register(const QString& path, int rows) {
    sqlite::Connection db;
    db.set_database(path);
    db.connect(true);
    db.execute_script(
        QString::fromUtf8(read_file(QStringLiteral(LEDGERWICK_STARTER_DIR "/register.sql"))));
    const QDate today = QDate::currentDate();
    const qint64 days = QDate(today.year() - kYears, today.month(), today.day()).daysTo(today);
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :rows) "
               "INSERT INTO Checks (Name, Amount, CheckDate, CheckNumber, Memo, Account) "
               "SELECT 'Payee number ' || (i % 2000), printf('%d.%02d', i % 5000, i % 100), "
               "date(:today, '-' || ((:rows - i) * :days / :rows) || ' days'), 1000 + i, "
               "CASE WHEN i % 5 = 0 THEN 'Invoice ' || i || char(13, 10) || 'Net 30' "
               "ELSE '' END, printf('Account %02d', i % :accounts + 1) FROM n",
               {{"rows", rows},
                {"today", today.toString(Qt::ISODate)},
                {"days", days},
                {"accounts", kAccounts}});
}

void write_settings(const QString& data) {
    QByteArray ini = "[Ledgerwick]\nLastAccount=" + account_name(1).toUtf8() + "\n";
    for (int k = 1; k <= kAccounts; ++k)
        ini += "[" + account_name(k).toUtf8() + "]\nName=Company " + QByteArray::number(k) + "\n";
    QFile f(data + "Ledgerwick.ini");
    f.open(QIODevice::WriteOnly);
    f.write(ini);
}

// The sqlite3 tool running one statement with named values (each given as an SQL text literal,
// since the tool evaluates the value), its output (CSV with a header)
// into `out`; wall time of the whole process, as a user running it would see it.
double cli_ms(const QString& db, const QString& sql, const QList<QPair<QString, QString>>& values,
              const QString& out) {
    QByteArray script = ".parameter init\n";
    for (const auto& [name, value] : values)
        script += ".parameter set :" + name.toUtf8() + " \"'" + value.toUtf8() + "'\"\n";
    script += sql.toUtf8() + ";\n";
    const QByteArray input = (out + ".sql").toLocal8Bit(), output = out.toLocal8Bit(),
                     file = db.toLocal8Bit();
    QFile sql_file(out + ".sql");
    sql_file.open(QIODevice::WriteOnly);
    sql_file.write(script);
    sql_file.close();
    // Started and waited for by hand: the wait gives the tool's own processor time.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, input.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, output.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    char* const argv[] = {const_cast<char*>("sqlite3"), const_cast<char*>("-csv"),
                          const_cast<char*>("-header"), const_cast<char*>(file.constData()),
                          nullptr};
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    int status = 0;
    rusage usage{};
    if (posix_spawnp(&pid, "sqlite3", &files, nullptr, argv, environ) != 0 ||
        wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "sqlite3 failed on: %s\n", script.constData());
    const double ms = timer.nsecsElapsed() / 1e6;
    posix_spawn_file_actions_destroy(&files);
    g_cpu_ms = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    return ms;
}

// The records of a CSV file: line ends outside quotes (a memo holds line ends of its own).
int lines_in(const QString& path) {
    const QByteArray csv = read_file(path);
    int records = 0;
    bool quoted = false;
    for (const char c : csv) {
        if (c == '"')
            quoted = !quoted;
        else if (c == '\n' && !quoted)
            ++records;
    }
    return records;
}

// The longest wait of the event loop while `work` runs its steps: a timer asks every
// millisecond, and the gap between two of its calls is how long a click would have waited.
double longest_stall_ms(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed(), longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    QApplication::processEvents();
    last = clock.nsecsElapsed();
    work();
    QApplication::processEvents();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return longest / 1e6;
}

// Wall and processor times of the program's and the tool's runs.
struct Pair {
    std::vector<double> program, cli, program_cpu, cli_cpu;
    void add_program(double ms, double cpu_ms) {
        program.push_back(ms);
        program_cpu.push_back(cpu_ms);
    }
    void add_cli(double ms) {
        cli.push_back(ms);
        cli_cpu.push_back(g_cpu_ms);
    }
    void print(const char* label, const QString& rows) const {
        const double p = median(program), c = median(cli);
        std::printf("%-34s %11s %10.1f %9.1f %7.2f %9.2f\n", label, qPrintable(rows), p, c, p / c,
                    median(program_cpu) / median(cli_cpu));
    }
};

} // namespace

int main(int argc, char** argv) {
    // The heap is set up as the program sets it up, before anything allocates.
    report::tune_allocator_for_long_runs();
    int rows = 1000000, reps = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0)
            rows = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--reps") == 0)
            reps = std::max(1, std::atoi(argv[++i]));
    }
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/run").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(home.path() + "/run");
    QFile::setPermissions(home.path() + "/run",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString data = home.path() + "/Documents/Brambleton/Ledgerwick/";
    const QString db = data + "Ledgerwick.sqlite";
    QDir().mkpath(data);
    write_settings(data);
    QElapsedTimer made;
    made.start();
    make_register(db, rows);
    std::printf("register: %d checks over %d years and %d accounts, made in %.1f s\n", rows, kYears,
                kAccounts, made.nsecsElapsed() / 1e9);

    QApplication app(argc, argv);
    QApplication::setApplicationName("Ledgerwick");
    BoxSeam::arm();
    QElapsedTimer started;
    started.start();
    create_forms(); // opens the register as at start-up, adding the list's indexes
    std::printf("start-up open (with the indexes made the first time): %.1f s\n",
                started.nsecsElapsed() / 1e9);
    ExportForm3->show();
    QApplication::processEvents();
    Ui::TExportForm3* ui = WindowTestAccess::ui(ExportForm3);
    const QString account = account_name(7);
    const QDate today = register_today();
    const DateRange month = this_month_range(today);
    const QDate year_start = today.addYears(-1).addDays(1);
    const auto iso = [](const QDate& d) { return d.toString(Qt::ISODate); };
    const QString cli_out = home.filePath("cli.csv"), program_out = home.filePath("program.csv");

    Pair this_month, last_30, export_all;
    std::vector<double> export_list;
    std::vector<double> month_again;
    std::vector<double> export_write;
    int month_rows = 0, last_rows = 0, year_rows = 0, cli_month = 0, cli_last = 0, cli_year = 0;
    for (int rep = 0; rep < reps; ++rep) {
        // "This Month" for one account.
        const RegisterStatement m = date_range_statement(iso(month.start), iso(month.end), account);
        const auto program_month = [&] {
            ui->ThisMonthRadio->setChecked(true);
            select_combo_item(ui->ExportAccountsComboBox, account);
            const double ms = time_ms([] { ExportForm3->FilterButtonClick(); });
            this_month.add_program(ms, g_cpu_ms);
            month_rows = ExportForm3->grid()->row_count() - 1;
            // Once more, now that the list it replaces is the short one.
            month_again.push_back(time_ms([] { ExportForm3->FilterButtonClick(); }));
        };
        const auto cli_month_run = [&] {
            this_month.add_cli(
                cli_ms(db, m.sql,
                       {{"start", iso(month.start)}, {"end", iso(month.end)}, {"account", account}},
                       cli_out));
            cli_month = lines_in(cli_out) - 1;
        };
        // "Last 30" for the same account.
        const RegisterStatement l = newest_checks_statement(30, account);
        const auto program_last = [&] {
            ui->Last30Radio->setChecked(true);
            select_combo_item(ui->ExportAccountsComboBox, account);
            const double ms = time_ms([] { ExportForm3->FilterButtonClick(); });
            last_30.add_program(ms, g_cpu_ms);
            last_rows = ExportForm3->grid()->row_count() - 1;
        };
        const auto cli_last_run = [&] {
            last_30.add_cli(cli_ms(db, QString(l.sql).replace(":count", "30"),
                                   {{"account", account}}, cli_out));
            cli_last = lines_in(cli_out) - 1;
        };
        // The export of the last year's checks of every account: list them, write the file.
        const RegisterStatement y = date_range_statement(iso(year_start), iso(today), "All");
        const QString export_sql =
            QString(y.sql).replace("select *", "select Name, Amount, CheckDate, Memo, CheckNumber");
        const auto program_export = [&] {
            ui->CustomRadio->setChecked(true);
            ui->DateEdit1->setDate(year_start);
            ui->DateEdit2->setDate(today);
            select_combo_item(ui->ExportAccountsComboBox, "All");
            const double list = time_ms([] { ExportForm3->FilterButtonClick(); });
            const double list_cpu = g_cpu_ms;
            year_rows = ExportForm3->grid()->row_count() - 1;
            const double write =
                time_ms([&] { export_grid_to_csv(*ExportForm3->grid(), program_out); });
            export_list.push_back(list);
            export_write.push_back(write);
            export_all.add_program(list + write, list_cpu + g_cpu_ms);
        };
        const auto cli_export = [&] {
            const double ms =
                cli_ms(db, export_sql, {{"start", iso(year_start)}, {"end", iso(today)}}, cli_out);
            export_all.add_cli(ms);
            cli_year = lines_in(cli_out) - 1;
        };
        // Alternate which side goes first.
        if (rep % 2 == 0) {
            program_month(), cli_month_run(), program_last(), cli_last_run(), program_export(),
                cli_export();
        } else {
            cli_month_run(), program_month(), cli_last_run(), program_last(), cli_export(),
                program_export();
        }
    }
    std::printf("\n%d alternating runs a side; medians in ms\n", reps);
    std::printf("%-34s %11s %10s %9s %7s %9s\n", "", "rows", "program ms", "sqlite3", "ratio",
                "cpu ratio");
    this_month.print("\"This Month\", one account",
                     QString("%1/%2").arg(month_rows).arg(cli_month));
    std::printf("  the same Refresh again, replacing the short list: %.1f ms (ratio %.2f)\n",
                median(month_again), median(month_again) / median(this_month.cli));
    last_30.print("\"Last 30\", one account", QString("%1/%2").arg(last_rows).arg(cli_last));
    export_all.print("CSV export (list + write)", QString("%1/%2").arg(year_rows).arg(cli_year));
    std::printf("  of which listing %.1f ms, writing %.1f ms; files %lld and %lld KiB\n",
                median(export_list), median(export_write), QFileInfo(program_out).size() / 1024,
                QFileInfo(cli_out).size() / 1024);

    // The window with the year's checks listed: does it stay responsive?
    ui->CustomRadio->setChecked(true);
    ui->DateEdit1->setDate(year_start);
    ui->DateEdit2->setDate(today);
    select_combo_item(ui->ExportAccountsComboBox, "All");
    QScrollBar* bar = ui->CheckGrid->verticalScrollBar();
    double refresh = 0, scroll = 0;
    const double stall = longest_stall_ms([&] {
        refresh = time_ms([] { ExportForm3->FilterButtonClick(); });
        scroll = time_ms([bar] {
            for (int step = 0; step <= 20; ++step) {
                bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) * step / 20);
                QApplication::processEvents();
            }
            bar->setValue(bar->minimum());
        });
    });
    std::printf("\nwindow listing %d rows: Refresh %.1f ms, scrolling to the end in 20 steps and "
                "back %.1f ms, longest wait of the event loop %.1f ms\n",
                ExportForm3->grid()->row_count() - 1, refresh, scroll, stall);
    BoxSeam::push(mrYes);
    const double deleted = time_ms([] { ExportForm3->DeleteButtonClick(); });
    std::printf("Delete of every listed row: %.1f ms (%d left listed)\n", deleted,
                ExportForm3->grid()->row_count() - 1);
    std::fflush(stdout);
    ExportForm3->hide();
    destroy_forms();
    return 0;
}
