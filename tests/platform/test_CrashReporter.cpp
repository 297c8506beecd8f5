// The crash reporter: custom fields, the report dialog (answered through its seam), saving and
// mailing a report, exceptions escaping a handler, and reports written on a fatal signal.
#include "TestSupport.h"

#include "crash/CrashReporter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

class TestCrashReporter : public QObject {
    Q_OBJECT

    static QString read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void init() {
        CrashDialogSeam::arm();
        CrashDialogSeam::clear();
        CrashReporter::set_program_version("1.2.9.0");
        CrashReporter::set_support_address("");
        CrashReporter::set_report_folder("");
        for (const CrashReporter::Field& f : CrashReporter::custom_field_list())
            CrashReporter::set_custom_field(f.name, "");
    }
    void cleanup() {
        CrashReporter::set_save_file_chooser(nullptr);
        CrashReporter::set_url_opener(nullptr);
        CrashReporter::set_test_sink(nullptr);
        CrashDialogSeam::disarm();
    }

    void custom_fields_keep_their_order() {
        CrashReporter::set_custom_field("Compiler", "GCC 12");
        CrashReporter::set_custom_field("installtime", "2025-01-02");
        CrashReporter::set_custom_field("userfilespath", "/data/");
        CrashReporter::set_custom_field("Compiler", "GCC 13"); // replaced in its place
        CrashReporter::set_custom_field("installtime", "");    // removed
        CrashReporter::set_custom_field("nothing", "");        // never added
        const QList<CrashReporter::Field> fields = CrashReporter::custom_field_list();
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields[0].name, QString("Compiler"));
        QCOMPARE(fields[0].value, QString("GCC 13"));
        QCOMPARE(fields[1].name, QString("userfilespath"));

        const QString text = CrashReporter::format_report(CrashReporter::make_report("boom"));
        QVERIFY(text.startsWith("Ledgerwick error report\nVersion: 1.2.9.0\nTime: "));
        QVERIFY(text.contains(" UTC\nError: boom\nCompiler: GCC 13\nuserfilespath: /data/\n"));
    }

    void dialog_saves_and_mails_the_report() {
        QTemporaryDir dir;
        CrashReporter::set_custom_field("userfilespath", dir.path() + "/");
        CrashReporter::set_support_address("support@brambleton.example");
        QString suggested;
        const QString target = dir.filePath("report.txt");
        CrashReporter::set_save_file_chooser([&](const QString& s) {
            suggested = s;
            return target;
        });
        QUrl mailed;
        CrashReporter::set_url_opener([&](const QUrl& url) {
            mailed = url;
            return true;
        });
        CrashReporter::set_report_folder(dir.path());
        CrashDialogSeam::push(CrashDialogAnswer::Save);
        CrashDialogSeam::push(CrashDialogAnswer::Mail);
        CrashDialogSeam::push(CrashDialogAnswer::Close);
        CrashReporter::report("Computer Info");

        QCOMPARE(CrashDialogSeam::shown().size(), 1);
        const ShownCrashDialog shown = CrashDialogSeam::shown().first();
        QVERIFY(shown.answered);
        QCOMPARE(shown.error, QString("Computer Info"));
        QVERIFY(shown.has_mail_button);
        QVERIFY(shown.details.contains("Version: 1.2.9.0"));
        QVERIFY(shown.details.contains("userfilespath: " + dir.path() + "/"));
        QCOMPARE(shown.statuses.size(), 2);
        QVERIFY(shown.statuses[0].contains("saved to " + target));

        QVERIFY(suggested.startsWith(dir.path() + "/"));
        QVERIFY(suggested.endsWith(".txt"));
        const QString saved = read(target);
        QVERIFY(saved.contains("Error: Computer Info\n"));
        QVERIFY(saved.contains("userfilespath: " + dir.path() + "/\n"));

        QCOMPARE(mailed.scheme(), QString("mailto"));
        QCOMPARE(mailed.path(), QString("support@brambleton.example"));
        const QUrlQuery query(mailed);
        QVERIFY(query.queryItemValue("subject", QUrl::FullyDecoded).contains("1.2.9.0"));
        const QString body = query.queryItemValue("body", QUrl::FullyDecoded);
        QVERIFY(body.contains("Error: Computer Info\r\n"));
        QVERIFY(body.contains("userfilespath: "));
        // The encoded link keeps "&" and "=" of the report inside the body.
        CrashReporter::set_custom_field("odd", "a&b=c d");
        const QUrl odd = CrashReporter::mail_url(CrashReporter::make_report("x"), "s@x.example");
        QVERIFY(QUrlQuery(odd).queryItemValue("body", QUrl::FullyDecoded).contains("odd: a&b=c d"));
    }

    void without_support_address_there_is_no_mail_button() {
        CrashDialogSeam::push(CrashDialogAnswer::Mail); // no such button: nothing happens
        CrashDialogSeam::push(CrashDialogAnswer::Close);
        CrashReporter::report("boom");
        QCOMPARE(CrashDialogSeam::shown().size(), 1);
        QVERIFY(!CrashDialogSeam::shown().first().has_mail_button);
        QVERIFY(CrashDialogSeam::shown().first().statuses.isEmpty());
    }

    void a_failed_save_is_said_in_the_dialog() {
        QTemporaryDir dir;
        const QString target = dir.filePath("no/such/folder/report.txt");
        CrashReporter::set_save_file_chooser([&](const QString&) { return target; });
        CrashDialogSeam::push(CrashDialogAnswer::Save);
        CrashReporter::report("boom");
        const ShownCrashDialog shown = CrashDialogSeam::shown().first();
        QCOMPARE(shown.statuses.size(), 1);
        QVERIFY(shown.statuses[0].startsWith("The report could not be saved"));
        QVERIFY(!QFile::exists(target));
        // With no answer left the dialog closes by itself.
    }

    void exception_from_a_handler_shows_the_dialog_and_the_loop_goes_on() {
        CrashDialogSeam::push(CrashDialogAnswer::Close);
        struct Thrower : QObject {
            bool event(QEvent* e) override {
                if (e->type() == QEvent::User)
                    throw std::runtime_error("thrown in a handler");
                return QObject::event(e);
            }
        } thrower;
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTRY_COMPARE(CrashDialogSeam::shown().size(), 1);
        QCOMPARE(CrashDialogSeam::shown().first().error, QString("thrown in a handler"));
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        QTRY_VERIFY(ran);
    }

    void fatal_report_file_names() {
        QCOMPARE(CrashReporter::fatal_report_file_name(0),
                 QString("Ledgerwick crash report 1970-01-01 00-00-00.txt"));
        const QDateTime t(QDate(2028, 2, 29), QTime(23, 59, 58), Qt::UTC);
        QCOMPARE(CrashReporter::fatal_report_file_name(t.toSecsSinceEpoch()),
                 QString("Ledgerwick crash report 2028-02-29 23-59-58.txt"));
    }

    void fatal_signal_writes_the_report_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("error");
        QTest::newRow("segv") << "segv"
                              << "Error: Fatal signal SIGSEGV";
        QTest::newRow("abort") << "abort"
                               << "Error: Fatal signal SIGABRT";
        QTest::newRow("uncaught exception") << "throw"
                                            << "Uncaught exception: nobody catches this";
    }
    void fatal_signal_writes_the_report() {
        QFETCH(QString, mode);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QProcess probe;
        probe.start(CRASH_PROBE, {dir.path(), mode});
        QVERIFY(probe.waitForFinished(20000));
        QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
        const QStringList files =
            QDir(dir.path()).entryList({"Ledgerwick crash report *.txt"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString text = read(dir.filePath(files.first()));
        QVERIFY2(text.startsWith("Ledgerwick error report\nVersion: 1.2.9.0\n"), qPrintable(text));
        QVERIFY2(text.contains(error), qPrintable(text));
        QVERIFY(text.contains("Compiler: Probe Compiler 1\n"));
        QVERIFY(text.contains("userfilespath: " + dir.path() + "\n"));
        QVERIFY(QString::fromLocal8Bit(probe.readAllStandardError()).contains(files.first()));
    }
};

LEDGERWICK_TEST_MAIN_APP(TestCrashReporter, CrashReportingApplication)
#include "test_CrashReporter.moc"
