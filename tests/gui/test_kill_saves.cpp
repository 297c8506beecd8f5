// Kills a process that runs the program's own save paths (save_kill_probe) at random moments,
// many times, and checks after each kill that the settings file, the payee file, the register
// and the exported PDF hold the last round that finished or the one under way, whole: never a
// mix of two rounds, never a damaged file, never a partial PDF under its final name.
//
// The seed is printed; LEDGERWICK_KILL_SEED repeats a run.
#include "KillProbeValues.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "PrintFixture.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_MainUnit.h"

#include "ini/IniFile.h"
#include "sqlite/Sqlite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>
#include <csignal>

using namespace program_fixture;

namespace {

// The loop in kills_leave_old_or_new_state ends at whichever limit comes first, this count or the
// time budget below.
constexpr int kKills = 60;
constexpr qint64 kTimeBudgetMs = 150000;
// The order must match the order in which the probe announces its steps: measure_round waits for
// them one after another, and wait_for passes over lines that do not match, so a step listed too
// early would swallow the lines of the steps before it.
const QStringList kSteps{"account", "settings", "payee", "custom", "register", "pdf"};

// The probe's output, read as it comes.
class ProbeRun {
public:
    explicit ProbeRun(int first_round) {
        m_process.start(SAVE_KILL_PROBE, {QString::number(first_round)});
        m_clock.start();
    }
    // A failed QVERIFY2 leaves the test while the probe still runs; stopping it here keeps it from
    // writing to the data folder any longer.
    ~ProbeRun() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits for a line starting with `prefix`; the probe's clock (this side's) when it came.
    std::optional<qint64> wait_for(const QString& prefix, int timeout_ms = 60000) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeout_ms) {
            // Lines are taken one at a time and reading stops at the match, so whatever the probe
            // printed after it stays buffered for the next call. Every line read is kept in
            // m_lines, matching or not, for last_round and last_step.
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                m_lines << line;
                if (line.startsWith(prefix))
                    return m_clock.elapsed();
            }
            // Tested only after the buffered lines are used up, so a match printed just before the
            // probe ended is still found.
            if (m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            // The short wait lets the loop look again at the timeout and at the probe's state even
            // when nothing is printed.
            m_process.waitForReadyRead(50);
        }
        return std::nullopt;
    }
    qint64 elapsed_us() const { return m_clock.nsecsElapsed() / 1000; }
    // SIGKILL cannot be caught, so the probe gets no chance to flush, roll back or remove
    // anything: the files stay as the interrupted step left them.
    void kill_now() {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        // Once the probe has ended, none of its writes is still under way when the files are
        // checked. The loop below then picks up the lines printed up to the kill, which last_round
        // and last_step need.
        m_process.waitForFinished(30000);
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // The round of the last line that starts with `prefix`, or -1.
    int last_round(const QString& prefix) const {
        // The round is the last word of the line: "begin payee 7" gives 7. Searching from the end
        // finds the latest such line.
        for (qsizetype i = m_lines.size() - 1; i >= 0; --i)
            if (m_lines[i].startsWith(prefix))
                return m_lines[i].section(' ', -1).toInt();
        return -1;
    }
    QString last_step() const {
        for (qsizetype i = m_lines.size() - 1; i >= 0; --i)
            if (m_lines[i].startsWith("begin "))
                return m_lines[i].section(' ', 1, 1);
        return {};
    }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    QElapsedTimer m_clock;
    QStringList m_lines;
};

QString dump(const IniFile& ini, const QString& section) {
    QStringList pairs;
    for (const QString& key : ini.section_keys(section))
        pairs << key + "=" + ini.read_string(section, key);
    return "[" + section + "] " + pairs.join(", ");
}

// The round among `rounds` whose values the section holds, all of them; -1 for none or a mix.
int round_held(const IniFile& ini, const QString& section, const QList<int>& rounds,
               QMap<QString, QString> (*values)(int)) {
    for (int n : rounds) {
        const QMap<QString, QString> expected = values(n);
        bool all = true;
        // A key that is missing fails the round by itself, whatever read_string returns for it.
        // Keys in the section that the round does not name are not looked at, which lets
        // check_payees test one section against two sets of values.
        for (auto it = expected.cbegin(); it != expected.cend() && all; ++it)
            all = ini.value_exists(section, it.key()) &&
                  ini.read_string(section, it.key()) == it.value();
        if (all)
            return n;
    }
    return -1;
}

void check_section(QStringList& problems, const QString& file, const QString& section,
                   const QList<int>& rounds, QMap<QString, QString> (*values)(int)) {
    if (!QFileInfo::exists(file)) {
        problems << file + " is gone";
        return;
    }
    const IniFile ini(file);
    if (round_held(ini, section, rounds, values) < 0)
        problems << QFileInfo(file).fileName() + " holds neither round " +
                        QString::number(rounds[0]) + " nor " + QString::number(rounds[1]) + ": " +
                        dump(ini, section);
}

void check_settings(QStringList& problems, const QList<int>& rounds) {
    // The account and the global section are judged separately, so after a kill between their two
    // steps one may hold the new round and the other still the old one. Only a mix within one set
    // of values is a problem.
    check_section(problems, settings_path(), kill_probe::kAccount, rounds,
                  kill_probe::account_values);
    check_section(problems, settings_path(), kGlobalSection, rounds, kill_probe::settings_values);
    const IniFile ini(settings_path());
    for (const QString& key : kill_probe::kOtherAccountKeys)
        if (!ini.value_exists(kill_probe::kAccount, key))
            problems << "the account lost " + key;
}

void check_payees(QStringList& problems, const QList<int>& rounds) {
    const QString file = data_folder() + "Payees.ini";
    check_section(problems, file, kill_probe::kPayee, rounds, kill_probe::payee_values);
    check_section(problems, file, kill_probe::kPayee, rounds, kill_probe::custom_values);
    if (IniFile(file).read_string(kGlobalSection, "LastPayee") != kill_probe::kPayee)
        problems << "Payees.ini lost LastPayee";
}

void check_register(QStringList& problems, const QList<int>& rounds) {
    try {
        sqlite::Connection db;
        db.set_database(register_path());
        db.connect();
        sqlite::Query check(db);
        // SQLite rolls back a transaction the kill cut short when the database is next read, so
        // these queries see what the program itself would find on its next start.
        check.set_sql("PRAGMA integrity_check");
        check.open();
        if (check.field("integrity_check") != "ok")
            problems << "register: " + check.field("integrity_check");
        sqlite::Query q(db);
        // The cast sorts by number; as text, "10" would come before "9" and the last row would not
        // be the latest round. The query covers every round since the folder was made, so a later
        // kill that damages older rows is noticed too. Gaps in the numbers are accepted, since a
        // killed round may have recorded nothing.
        q.set_sql("SELECT CheckNumber, COUNT(*) AS Rows FROM Checks GROUP BY CheckNumber "
                  "ORDER BY CAST(CheckNumber AS INTEGER)");
        q.open();
        // Stays -1 when the table is empty, which is in no list of rounds and so is reported.
        int last = -1;
        for (q.first(); !q.eof(); q.next()) {
            if (q.field("Rows").toInt() != kill_probe::kRowsPerAppend)
                problems << "register: round " + q.field("CheckNumber") + " has " +
                                q.field("Rows") + " rows";
            last = q.field("CheckNumber").toInt();
        }
        if (!rounds.contains(last))
            problems << "register: the last round recorded is " + QString::number(last);
    } catch (const sqlite::Error& e) {
        // An error from SQLite becomes one more problem in the list, so the PDF is still checked
        // and the failure message tells everything found.
        problems << QString("register: ") + e.what();
    }
}

void check_pdf(QStringList& problems, const QList<int>& rounds) {
    const QString file = data_folder() + kill_probe::kPdfName;
    QDir folder(data_folder());
    for (const QString& name : folder.entryList({"*.pdf"}, QDir::Files))
        if (name != kill_probe::kPdfName)
            problems << "a stray PDF: " + name;
    if (!QFileInfo::exists(file)) {
        problems << "the PDF is gone";
        return;
    }
    // Matches the line that the template written in initTestCase prints, with the round's number
    // in it.
    static const QRegularExpression page_text("Kill test round (\\d+)");
    QList<int> pages;
    for (const QRegularExpressionMatch& m : page_text.globalMatch(test_support::pdf_text(file)))
        pages << m.captured(1).toInt();
    // The page count is compared first, so a PDF without readable pages never reaches pages[0].
    // Pages reading 7, 7, 8 fail because they come from two rounds.
    const bool whole =
        pages.size() == kill_probe::kPdfPages &&
        std::all_of(pages.cbegin(), pages.cend(), [&](int n) { return n == pages[0]; }) &&
        rounds.contains(pages[0]);
    if (!whole)
        problems << QString("the PDF is not one whole round: %1 pages read").arg(pages.size());
}

QStringList problems_after_kill(int last_done) {
    QStringList problems;
    // With "done 4" as the last report, the files may hold round 4 or round 5: the kill can fall
    // before, during or after any save of round 5, even after its last one but before its "done"
    // line.
    const QList<int> rounds{last_done, last_done + 1};
    check_settings(problems, rounds);
    check_payees(problems, rounds);
    check_register(problems, rounds);
    check_pdf(problems, rounds);
    return problems;
}

// Where each step of a round starts and how long it lasts, from one whole round of the probe.
struct RoundPlan {
    QList<qint64> step_start_us; // after the "done" line of the round before
    // Both lists are indexed like kSteps.
    QList<qint64> step_length_us;
};

quint32 kill_seed() {
    bool ok = false;
    // A variable that is unset or not a number leaves ok false, and a random seed is drawn.
    const quint32 given = qEnvironmentVariable("LEDGERWICK_KILL_SEED").toUInt(&ok);
    return ok ? given : QRandomGenerator::global()->generate();
}

} // namespace

class TestKillSaves : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The folder is made once for the whole run, so each probe goes on from the files the
        // previous kill left.
        make_data_folder(
            {{"Ledgerwick.ini", print_fixture::settings()},
             {"Payees.ini", "[Ledgerwick]\n"},
             {"Kill Test.fr3", print_fixture::numbers_template({"Kill test round [Round]"})}});
    }
    void cleanupTestCase() {
        stop_program();
        BoxSeam::disarm();
    }

    void kills_leave_old_or_new_state() {
        const quint32 seed = kill_seed();
        qInfo("kill seed %u (LEDGERWICK_KILL_SEED=%u repeats this run)", seed, seed);
        // The seed fixes the steps and offsets drawn; where in the probe's work a kill lands still
        // varies with the machine's timing.
        QRandomGenerator random(seed);
        QElapsedTimer budget;
        budget.start();
        QMap<QString, int> kills_in_step;
        std::optional<RoundPlan> plan;
        int next_round = 1;
        int kills = 0;
        for (; kills < kKills && budget.elapsed() < kTimeBudgetMs; ++kills) {
            ProbeRun probe(next_round);
            // One finished round before every kill guarantees that all files hold a known round,
            // whatever the previous kill left behind.
            QVERIFY2(probe.wait_for("done"), qPrintable("the probe stopped: " + probe.errors()));
            if (!plan)
                plan = measure_round(probe);
            // A step at random, then a moment at random inside it.
            const qint64 start = probe.elapsed_us();
            // Drawing the step first gives a short step the same chance as a long one; a moment
            // drawn from the whole round would fall mostly in the slow steps.
            const int step = int(random.bounded(quint32(kSteps.size())));
            const qint64 at =
                plan->step_start_us[step] +
                qint64(random.bounded(quint32(std::max<qint64>(1, plan->step_length_us[step]))));
            // The probe's output is not read during this wait; kill_now collects it before
            // last_round is asked.
            while (probe.elapsed_us() - start < at)
                QThread::usleep(50);
            probe.kill_now();
            const int last_done = probe.last_round("done");
            // When the last "begin" belongs to a round already done, the kill fell after "done"
            // and before the next step was announced.
            ++kills_in_step[probe.last_round("begin") > last_done ? probe.last_step() : "between"];
            const QStringList problems = problems_after_kill(last_done);
            QVERIFY2(problems.isEmpty(),
                     qPrintable(QString("seed %1, kill %2 during %3 of round %4: %5")
                                    .arg(seed)
                                    .arg(kills + 1)
                                    .arg(probe.last_step())
                                    .arg(last_done + 1)
                                    .arg(problems.join("; "))));
            // The killed round's number is skipped because its rows may already be in the
            // register. With round 4 done and 5 killed, the next probe starts at 6; running 5
            // again could record its rows twice and fail the count in check_register.
            next_round = last_done + 2;
        }
        QStringList tally;
        for (auto it = kills_in_step.cbegin(); it != kills_in_step.cend(); ++it)
            tally << QString("%1 %2").arg(it.key()).arg(it.value());
        qInfo("%d kills in %lld ms, during: %s", kills, budget.elapsed(),
              qPrintable(tally.join(", ")));
        // On a slow machine the time budget can end the loop early; fewer kills than this would
        // prove too little.
        QVERIFY(kills >= 10);
        restart_finds_last_save();
    }

private:
    // Times one whole round after the first (the first warms caches up).
    RoundPlan measure_round(ProbeRun& probe) {
        RoundPlan plan;
        qint64 round_start = probe.elapsed_us();
        for (const QString& step : kSteps) {
            const auto at = probe.wait_for("begin " + step);
            // QVERIFY leaves the enclosing function with a plain return, which one that returns a
            // RoundPlan cannot contain, so the lambda takes it.
            [&] { QVERIFY(at); }();
            plan.step_start_us << probe.elapsed_us() - round_start;
        }
        [&] { QVERIFY(probe.wait_for("done")); }();
        const qint64 round_length = probe.elapsed_us() - round_start;
        // A step lasts until the next one starts, and the last until "done": starts of 100 and 900
        // give the first a length of 800, and a last start of 4000 in a round of 5000 gives 1000.
        for (int i = 0; i < kSteps.size(); ++i)
            plan.step_length_us << (i + 1 < kSteps.size() ? plan.step_start_us[i + 1]
                                                          : round_length) -
                                       plan.step_start_us[i];
        qInfo() << "round plan (us from the round's start):" << plan.step_start_us
                << "lengths:" << plan.step_length_us;
        return plan;
    }

    // The program starts on what the kills left and shows it.
    void restart_finds_last_save() {
        BoxSeam::clear();
        BoxSeam::arm();
        start_program();
        const QString name = WindowTestAccess::ui(MainForm)->NameEdit->text();
        QVERIFY2(name.startsWith("Account "), qPrintable(name));
        // The name carries its round, so "Account 12" must appear with check number 1012: both
        // fields have to come from the same save.
        const int round = name.section(' ', 1).toInt();
        QCOMPARE(IniFile(settings_path()).read_string(kill_probe::kAccount, "Name"), name);
        QCOMPARE(WindowTestAccess::ui(MainForm)->AccountCheckNumEdit->text(),
                 QString::number(1000 + round));
        QVERIFY(BoxSeam::shown().isEmpty());
    }
};

LEDGERWICK_TEST_MAIN(TestKillSaves)
#include "test_kill_saves.moc"
