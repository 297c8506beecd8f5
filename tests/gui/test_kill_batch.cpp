// Kills the program while "Run Template With CSV File" prints a batch (batch_kill_probe, SIGKILL
// after a random number of pages, seed printed), starts it again on what the kill left and runs
// the same file again, as a user whose program died would. No check number may reach the
// printer twice, the settings file must always hold a next number past every check printed,
// and the register must hold each recorded check once, with a number that was printed.
//
// LEDGERWICK_KILL_SEED repeats a run.
#include "BatchFixture.h"
#include "ProgramFixture.h"
#include "TestSupport.h"

#include "ini/IniFile.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>
#include <csignal>

using namespace program_fixture;

namespace {

constexpr int kLines = 10;
constexpr int kKills = 3;

QString batch_file() {
    QString csv = "Name,Amount\n";
    for (int i = 1; i <= kLines; ++i)
        csv += QString("Payee %1,%1.00\n").arg(i);
    return csv;
}

quint32 kill_seed() {
    bool ok = false;
    const quint32 given = qEnvironmentVariable("LEDGERWICK_KILL_SEED").toUInt(&ok);
    return ok ? given : QRandomGenerator::global()->generate();
}

// The check numbers on the pages of the given job PDFs, in job order.
QList<int> printed_numbers(const QStringList& pdfs) {
    static const QRegularExpression number("A1 (\\d+) \\|");
    QList<int> numbers;
    for (const QString& pdf : pdfs)
        for (const QRegularExpressionMatch& m : number.globalMatch(test_support::pdf_text(pdf)))
            numbers << m.captured(1).toInt();
    return numbers;
}

int next_number_on_disk() {
    return IniFile(settings_path()).read_string("Main", "AccountCheckNumber").toInt();
}

// A job its sender was killed in the middle of handing over never completes: it printed
// nothing, and is cancelled so that the queue is left as found.
void cancel_unfinished(const QList<int>& jobs, int finished) {
    if (jobs.size() > finished)
        for (int id : jobs.mid(finished))
            QProcess::execute("cancel", {QString("CheckPDF-%1").arg(id)});
}

} // namespace

class TestKillBatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { batch_fixture::make_folder(batch_file(), 1, {}, "UseBatchDatabase=1\n"); }

    void killed_runs_never_print_a_number_twice() {
        const quint32 seed = kill_seed();
        qInfo("kill seed %u (LEDGERWICK_KILL_SEED=%u repeats this run)", seed, seed);
        QRandomGenerator random(seed);
        const test_support::QueueWatch queue;
        int jobs_seen = 0;
        for (int kill = 0; kill < kKills; ++kill) {
            QProcess probe;
            probe.start(BATCH_KILL_PROBE);
            QVERIFY2(wait_for_line(probe, "start"), qPrintable(probe.readAllStandardError()));
            // Killed after a few pages have reached the queue, at a moment within a page.
            const int pages = 1 + int(random.bounded(quint32(kLines - 2)));
            QElapsedTimer waited;
            waited.start();
            while (queue.jobs().size() < jobs_seen + pages && waited.elapsed() < 60000 &&
                   probe.state() == QProcess::Running)
                QThread::msleep(5);
            QVERIFY2(probe.state() == QProcess::Running,
                     qPrintable("the run ended before the kill: " + probe.readAllStandardError()));
            QThread::usleep(random.bounded(200000u));
            ::kill(pid_t(probe.processId()), SIGKILL);
            QVERIFY(probe.waitForFinished(30000));

            const QList<int> jobs = queue.jobs();
            const QStringList pdfs = queue.pdfs(int(jobs.size()), 20000);
            cancel_unfinished(jobs, int(pdfs.size()));
            jobs_seen = int(jobs.size());
            const QList<int> numbers = printed_numbers(pdfs);
            QVERIFY(!numbers.isEmpty());
            const int highest = *std::max_element(numbers.cbegin(), numbers.cend());
            QVERIFY2(next_number_on_disk() > highest,
                     qPrintable(QString("seed %1, kill %2: %3 was printed, the settings file "
                                        "says the next number is %4")
                                    .arg(seed)
                                    .arg(kill + 1)
                                    .arg(highest)
                                    .arg(next_number_on_disk())));
        }

        // The last run goes through to the end of the file.
        QProcess probe;
        probe.start(BATCH_KILL_PROBE);
        QVERIFY2(wait_for_line(probe, "done"), qPrintable(probe.readAllStandardError()));
        QVERIFY(probe.waitForFinished(30000));
        const QList<int> jobs = queue.jobs();
        const QStringList pdfs = queue.pdfs(int(jobs.size()), 20000);
        const QList<int> numbers = printed_numbers(pdfs);

        QMap<int, int> times_printed;
        for (int n : numbers)
            ++times_printed[n];
        for (auto it = times_printed.cbegin(); it != times_printed.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QString("seed %1: check %2 printed %3 times")
                                                     .arg(seed)
                                                     .arg(it.key())
                                                     .arg(it.value())));
        const int highest = *std::max_element(numbers.cbegin(), numbers.cend());
        QCOMPARE(next_number_on_disk(), highest + 1);

        QMap<int, int> times_recorded;
        for (const QStringList& row : register_rows())
            ++times_recorded[row.value(3).section('=', 1).toInt()];
        for (auto it = times_recorded.cbegin(); it != times_recorded.cend(); ++it) {
            QVERIFY2(
                it.value() == 1,
                qPrintable(QString("check %1 recorded %2 times").arg(it.key()).arg(it.value())));
            QVERIFY2(times_printed.contains(it.key()),
                     qPrintable(QString("check %1 recorded, never printed").arg(it.key())));
        }
        // The last run's checks are all recorded: it ended by itself.
        for (int n = highest - kLines + 1; n <= highest; ++n)
            QVERIFY2(times_recorded.contains(n),
                     qPrintable(QString("check %1 not recorded").arg(n)));
    }

private:
    static bool wait_for_line(QProcess& probe, const QByteArray& line) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 120000) {
            while (probe.canReadLine())
                if (probe.readLine().trimmed() == line)
                    return true;
            if (probe.state() == QProcess::NotRunning && !probe.canReadLine())
                return false;
            probe.waitForReadyRead(50);
        }
        return false;
    }
};

LEDGERWICK_TEST_MAIN(TestKillBatch)
#include "test_kill_batch.moc"
