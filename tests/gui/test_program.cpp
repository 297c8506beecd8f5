// The whole program in-process: start-up order, the main window's face, the window menu, the
// crash reporter and the end of the event loop.
#include "AboutUnit.h"
#include "DataUnit.h"
#include "Help1Unit.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "Program.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_MainUnit.h"

#include "crash/CrashReporter.h"
#include "shell/WindowMenu.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Whether the process has the file open.
bool has_open(qint64 pid, const QString& file) {
    // Linux lists each open descriptor of a process as a symlink in /proc/<pid>/fd whose target is
    // the resolved path, so `file` must be absolute and free of symlinks to match.
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fds.filePath(fd)) == file)
            return true;
    // A process that has already ended has no fd folder, so the list is empty and the answer is
    // false as well; callers must check separately that it still runs.
    return false;
}

// Whether some process holds the lock file's lock.
bool lock_is_held(const QString& path) {
    // Opened without O_CREAT, so asking never makes the file: a missing lock file counts as a lock
    // nobody holds.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // LOCK_NB makes flock fail at once instead of waiting when another open of the file has the
    // lock. If it succeeds, this probe holds the lock itself for a moment, until the close below
    // gives it back.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

} // namespace

// Two kinds of test share this class. Those that call start() build the program's windows inside
// the test process, and cleanup() destroys them after each; the others run a separate executable
// with QProcess, for what needs a real start, a real signal or two processes at once.
class TestProgram : public QObject {
    Q_OBJECT

    static QStringList menu_texts() {
        QStringList texts;
        for (QAction* a : MainForm->window_menu()->menu()->actions())
            texts << (a->isSeparator() ? QString("-") : a->text());
        return texts;
    }

    // Matches the whole caption, dots included: "About" would not find "About...".
    static QAction* menu_action(const QString& text) {
        for (QAction* a : MainForm->window_menu()->menu()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    // The settings file has to be in place before the program starts, since start-up reads it; the
    // tests of the main window count on its LastTab=2.
    static void start() {
        program_fixture::make_data_folder(
            {{"Ledgerwick.ini", "[Ledgerwick]\nLastTab=2\nLastAccount=Main\n[Main]\nName=A\n"}});
        program_fixture::start_program();
    }

private slots:
    void initTestCase() {
        // Several tests close or hide windows. With Qt's default, the last visible one to close
        // would ask the event loop to quit, whatever the program itself does.
        QApplication::setQuitOnLastWindowClosed(false);
        BoxSeam::arm();
    }
    // Runs after each test, failed ones too, and also after those that built no windows in this
    // process.
    void cleanup() {
        destroy_forms();
        BoxSeam::clear();
        // The sink set by the exception test refers to a local list of that test, so it must not
        // outlive it.
        CrashReporter::set_test_sink(nullptr);
    }

    void creation_order_and_main_window() {
        start();
        // Compares the whole list, so a window created out of turn, left out or added fails here.
        QCOMPARE(created_forms(),
                 (QStringList{"DataModule1", "MainForm", "HelpForm", "AddAccountForm",
                              "EditPayeeForm", "ExportForm3", "VarForm", "AboutBox", "LastForm"}));
        QCOMPARE(MainForm->windowTitle(), QString("Ledgerwick"));
        QCOMPARE(MainForm->size(), QSize(644, 437));
        QVERIFY(!(MainForm->windowFlags() & Qt::WindowMaximizeButtonHint));

        QTabWidget* tabs = WindowTestAccess::ui(MainForm)->TabControl1;
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i) {
            captions << tabs->tabText(i);
            // Each page carries its own position in its Tag property; moving a page in the form
            // means changing its Tag too.
            QCOMPARE(tabs->widget(i)->property("Tag").toInt(), i);
        }
        QCOMPARE(captions, (QStringList{"Accounts", "Blank Checks", "Single Check",
                                        "Batch Printing", "Settings"}));
        // start() saved LastTab=2 and the page shown is the object TabItem4: the number in the
        // object's name is not the saved one.
        QCOMPARE(tabs->currentWidget(), WindowTestAccess::ui(MainForm)->TabItem4);
        QCOMPARE(WindowTestAccess::ui(MainForm)->StatusLabel->text(), QString("---"));
        QCOMPARE(WindowTestAccess::ui(MainForm)->DateEdit->date(), QDate::currentDate());
        QVERIFY(WindowTestAccess::ui(MainForm)->InstallFolder->text().endsWith("/ "));
        QCOMPARE(WindowTestAccess::ui(MainForm)->UserDataFolder->text(),
                 spaced_path(program_fixture::data_folder()));

        const QDate today = QDate::currentDate();
        QCOMPARE(state().filter_start_date,
                 QDate(today.year(), today.month(), 1).toString("yyyy-MM-dd"));
        // The day after the end date must be the first of a month, which holds just for a month's
        // last day whatever its length: 28 February 2023 gives 1 March. A text that is no date
        // gives day 0 and fails.
        QCOMPARE(QDate::fromString(state().filter_end_date, "yyyy-MM-dd").addDays(1).day(), 1);
        QVERIFY(!state().loading);
        QVERIFY(state().activated_once);

        set_status("Cannot Connect to Database /tmp/x");
        QCOMPARE(WindowTestAccess::ui(MainForm)->StatusLabel->text(),
                 QString("Cannot Connect to Database /tmp/x"));
    }

    void window_captions_data() {
        QTest::addColumn<QString>("instance");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::newRow("help") << "HelpForm"
                              << "Ledgerwick Help" << QSize(640, 480);
        QTest::newRow("add account") << "AddAccountForm"
                                     << "Add Account" << QSize(400, 160);
        QTest::newRow("payees") << "EditPayeeForm"
                                << "Add or Delete Payees" << QSize(420, 220);
        QTest::newRow("register") << "ExportForm3"
                                  << "Export" << QSize(651, 440);
        QTest::newRow("custom items") << "VarForm"
                                      << "Custom Items" << QSize(226, 548);
        QTest::newRow("about") << "AboutBox"
                               << "About" << QSize(305, 273);
        QTest::newRow("last") << "LastForm"
                              << "Form1" << QSize(308, 215);
    }
    void window_captions() {
        QFETCH(QString, instance);
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        start();
        QWidget* window = nullptr;
        // Found by object name among the top-level widgets, so this also checks that the window
        // carries that name and has no parent widget that would embed it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == instance)
                window = w;
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), caption);
        QCOMPARE(window->size(), size);
        // Start-up creates these windows hidden; they appear when the user asks for them.
        QVERIFY(!window->isVisible());
    }

    void window_menu_items_added_once() {
        start();
        // Activating the help window in between takes the focus away, so the main window is truly
        // activated anew in each of the three rounds. Items added on every activation would show
        // up as repeats in the list below.
        for (int i = 0; i < 3; ++i) {
            HelpForm->show();
            HelpForm->activateWindow();
            // Activation is granted by the window system later, so each step waits for it; without
            // the wait the next request could overtake it and no change would be seen.
            QVERIFY(QTest::qWaitForWindowActive(HelpForm));
            MainForm->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(MainForm));
        }
        QCOMPARE(menu_texts(),
                 (QStringList{"Restore", "Minimise", "Close", "-", "About...", "Help"}));
        QCOMPARE(menu_action("About...")->data().toInt(), 1025);
        QCOMPARE(menu_action("Help")->data().toInt(), 1033);
    }

    void window_menu_commands() {
        start();
        // "Help" shows the help window and leaves the main window usable.
        menu_action("Help")->trigger();
        QVERIFY(HelpForm->isVisible());
        QVERIFY(!HelpForm->isModal());

        // "About..." runs the about window modally: the call returns when it closes.
        bool wasModal = false;
        // Must be set before the trigger, which blocks in the dialog's own event loop. The timer
        // fires inside that loop, notes whether the box is modal and closes it, which lets the
        // trigger return.
        QTimer::singleShot(50, [&] {
            wasModal = QApplication::activeModalWidget() == AboutBox;
            AboutBox->close();
        });
        menu_action("About...")->trigger();
        QVERIFY(wasModal);
        QVERIFY(!AboutBox->isVisible());

        // Standard commands still reach the window.
        menu_action("Minimise")->trigger();
        // The window system changes the state in its own time, so "Restore" is sent after the
        // minimising is seen, not merely asked for.
        QTRY_VERIFY(MainForm->isMinimized());
        menu_action("Restore")->trigger();
        QTRY_VERIFY(!MainForm->isMinimized());
    }

    void closing_main_window_ends_loop_with_help_open() {
        start();
        HelpForm->show();
        // Queued with a zero delay, so the close command runs once exec() is turning; sent
        // directly, it would come before there is a loop to end.
        QTimer::singleShot(0, [] { MainForm->window_menu()->send_command(WindowMenu::SC_CLOSE); });
        // Would hang (and time out) if the open help window kept the loop alive.
        QTimer watchdog;
        bool timedOut = false;
        connect(&watchdog, &QTimer::timeout, [&] {
            timedOut = true;
            QApplication::exit(1);
        });
        watchdog.start(20000);
        // A normal quit returns 0, while the watchdog leaves with 1, so a hang fails here after 20
        // seconds.
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!timedOut);
    }

    void escaped_exception_reaches_crash_reporter_and_loop_goes_on() {
        start();
        QStringList reports;
        CrashReporter::set_test_sink([&](const CrashReporter::Report& r) { reports << r.error; });
        CrashReporter::set_custom_field("Version", "1.2.9");
        // An object whose event handler throws, as a handler of the program's might.
        struct Thrower : QObject {
            bool event(QEvent* e) override {
                if (e->type() == QEvent::User)
                    throw std::runtime_error("Computer Info");
                return QObject::event(e);
            }
        } thrower;
        // Posted, not sent, so the exception is thrown while the event loop delivers the event,
        // not in a call made by the test. The queue owns the event and deletes it.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        // This wait turns the event loop, and so it is here that the posted event is delivered and
        // the exception thrown.
        QTRY_COMPARE(reports.size(), 1);
        QCOMPARE(reports, QStringList{"Computer Info"});
        QCOMPARE(CrashReporter::custom_fields().value("Version"), QString("1.2.9"));
        // The application still processes events.
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        QTRY_VERIFY(ran);
        // Setting an empty value removes the field, which also leaves none behind for later tests.
        CrashReporter::set_custom_field("Version", "");
        QVERIFY(!CrashReporter::custom_fields().contains("Version"));
    }

    // The program's start-up installs its cursor service in the toolkit's place, in the
    // executable as it is linked, and passes cursor requests on to the toolkit.
    void cursor_service_installed_at_start() {
        QProcess probe;
        probe.start(STARTUP_PROBE, {});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(),
                 QString("cursor service: program passes on"));
    }

    // Log-out, shutdown or a closed terminal ask the program to end with a signal: what closing
    // the window would save is saved first (a setting, an account field typed a moment ago),
    // and the program still ends by that signal.
    void asked_to_end_saves_as_closing_does_data() {
        // The number serves twice: it is the signal sent, and the exit code expected afterwards.
        QTest::addColumn<int>("signal");
        QTest::newRow("log-out or shutdown (SIGTERM)") << int(SIGTERM);
        QTest::newRow("terminal closed (SIGHUP)") << int(SIGHUP);
        QTest::newRow("Ctrl+C (SIGINT)") << int(SIGINT);
    }
    void asked_to_end_saves_as_closing_does() {
        QFETCH(int, signal);
        // The probe is to change DateFormat from 2 to 3 and the name to "Renamed Bakery". The
        // check number 1001 is not changed, and shows that saving leaves other values alone.
        program_fixture::make_data_folder(
            {{"Ledgerwick.ini", "[Ledgerwick]\nLastTab=0\nLastAccount=Main\nDateFormat=2\n"
                                "[Main]\nName=Riverside Bakery\nAccountCheckNumber=1001\n"}});
        QProcess probe;
        // Errors go to the test's log, while standard output stays readable here for the word the
        // probe says when it is ready.
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(END_REQUEST_PROBE, {});
        QVERIFY(probe.waitForStarted());
        QByteArray said;
        const auto changed = [&] {
            // Each read drains the pipe, and the word may arrive in pieces such as "chan" and
            // "ged", so the output is gathered before it is searched.
            said += probe.readAllStandardOutput();
            return said.contains("changed");
        };
        // Also stops waiting if the probe dies, rather than sitting out the full minute; the next
        // line then tells the two cases apart.
        QTRY_VERIFY_WITH_TIMEOUT(changed() || probe.state() != QProcess::Running, 60000);
        QCOMPARE(probe.state(), QProcess::Running);
        QCOMPARE(::kill(pid_t(probe.processId()), signal), 0);
        QVERIFY(probe.waitForFinished(30000));
        // Ended by the signal, as without the saving.
        QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
        // On Unix, QProcess reports a process ended by a signal as CrashExit with the signal's
        // number as exit code, 15 for SIGTERM. A handler that saved and then called exit() would
        // fail the check above.
        QCOMPARE(probe.exitCode(), signal);
        const QSettings ini(program_fixture::data_folder() + "/Ledgerwick.ini",
                            QSettings::IniFormat);
        QCOMPARE(ini.value("Ledgerwick/DateFormat").toString(), QString("3"));
        QCOMPARE(ini.value("Main/Name").toString(), QString("Renamed Bakery"));
        QCOMPARE(ini.value("Main/AccountCheckNumber").toString(), QString("1001"));
    }

    // A second copy starts all the same (the lock only tells), and one of the two holds it.
    void two_copies_both_start() {
        program_fixture::make_data_folder(
            {{"Ledgerwick.ini", "[Ledgerwick]\nLastTab=2\nLastAccount=Main\n[Main]\nName=A\n"}});
        // A lock folder of their own: this process holds the lock of its own windows.
        QTemporaryDir runtime;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        // Declared after the temporary folder, so if a check fails early the processes are
        // destroyed, and thereby killed, before their lock folder is removed.
        QProcess first, second;
        // The second copy is started without waiting for the first to finish starting, so either
        // may get the lock; the test does not ask which.
        for (QProcess* p : {&first, &second}) {
            p->setProcessEnvironment(environment);
            p->setProcessChannelMode(QProcess::ForwardedChannels);
            p->start(LEDGERWICK_EXECUTABLE, {});
            QVERIFY(p->waitForStarted());
        }
        // Opening the register is the last step of start-up: a copy holding it open has started.
        const QString register_file =
            QFileInfo(program_fixture::register_path()).canonicalFilePath();
        const auto started = [&](const QProcess& p) {
            return has_open(p.processId(), register_file);
        };
        const auto running = [](const QProcess& p) { return p.state() == QProcess::Running; };
        // Ends early if either copy stops, as a second copy that refused to run would; the two
        // checks below then show which one it was.
        QTRY_VERIFY_WITH_TIMEOUT(
            (started(first) && started(second)) || !running(first) || !running(second), 60000);
        QVERIFY(running(first));
        QVERIFY(running(second));
        // Has to come before the copies are killed, since the system frees a process's lock when
        // it ends. The folder is new, so no other program's lock can be mistaken for theirs.
        QVERIFY(lock_is_held(runtime.filePath("LedgerwickMutex.lock")));
        for (QProcess* p : {&first, &second}) {
            // A kill cannot be caught, so neither copy saves anything; waiting afterwards makes
            // sure both are gone before the next test makes its data folder.
            p->kill();
            p->waitForFinished();
        }
    }
};

// The exception test depends on this application class: a plain QApplication does not catch what
// an event handler throws, and the exception would end the test program.
LEDGERWICK_TEST_MAIN_APP(TestProgram, CrashReportingApplication)
#include "test_program.moc"
