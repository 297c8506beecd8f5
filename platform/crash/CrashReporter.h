#pragma once

#include <QApplication>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "seam/AnswerSeam.h"

// Stand-in for the crash reporter.
//
// An exception that escapes an event handler is caught in CrashReportingApplication::notify()
// and shown in a dialog with the error, the program's version and the program's custom fields
// (its diagnostic values); the event loop then goes on. From the dialog the report can be
// saved to a text file or handed to the mail client (a mailto: link to the support address;
// without an address there is no mail button).
//
// A fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, also after an unhandled exception
// ends the program) writes the report to a new file in the report folder, then ends the
// program as the signal would. The text for that is prepared whenever a value changes, so the
// signal handler only formats the time and calls write(2).
//
// A report holds the error, the version, the time and the custom fields; nothing else.
class CrashReporter {
public:
    struct Field {
        QString name;
        QString value;
    };
    struct Report {
        QString error;
        QString version;
        QDateTime time; // UTC
        QList<Field> fields;
    };

    // Sets a custom field carried by every later report; it keeps its place when replaced,
    // and an empty value removes it.
    static void set_custom_field(const QString& name, const QString& value);
    static QList<Field> custom_field_list();
    static QMap<QString, QString> custom_fields();
    static void set_program_version(const QString& version);
    // The folder that fatal reports are written to and that the save dialog starts in.
    static void set_report_folder(const QString& folder);
    static QString report_folder();
    // The address the mail button writes to; empty: no mail button.
    static void set_support_address(const QString& address);
    static QString support_address();

    // Builds the report for an escaped exception and shows it (or hands it to the test sink).
    static void report(const QString& error);
    static Report make_report(const QString& error);
    static QString format_report(const Report& r);
    // The name a saved report is offered under.
    static QString suggested_file_name(const Report& r);
    // Writes the report as UTF-8 text; false with a reason when that fails.
    static bool save_report(const Report& r, const QString& path, QString* error_text = nullptr);
    // mailto: link with the report as the body.
    static QUrl mail_url(const Report& r, const QString& address);

    // Asks for the file a report is saved to (suggested path in, chosen path or empty out).
    // The program puts its own save dialog here; by default Qt's widget file dialog is used.
    static void set_save_file_chooser(std::function<QString(const QString&)> chooser);
    // Opens a mailto: link; by default the desktop's handler.
    static void set_url_opener(std::function<bool(const QUrl&)> opener);

    // Test seam: when set, reports go here instead of the dialog.
    static void set_test_sink(std::function<void(const Report&)> sink);

    // Installs the fatal-signal handlers and the handler for exceptions nobody catches.
    static void install_fatal_handlers();
    // The file name (without folder) of a fatal report written at `utc_seconds`.
    static QString fatal_report_file_name(qint64 utc_seconds);
};

// The crash dialog's test seam: armed, the dialog opens for real, is recorded and its buttons
// are pressed in the order of the queued answers; with none left it is closed (and, when no
// answer at all was queued, recorded as unanswered).
enum class CrashDialogAnswer { Save, Mail, Close };
struct ShownCrashDialog {
    QString title;
    QString error;
    QString details;
    bool has_mail_button = false;
    QStringList statuses; // what the dialog said after each press
    bool answered = true;
};
class CrashDialogSeam : public AnswerSeam<CrashDialogAnswer, ShownCrashDialog> {};

// The application object: routes every event through the crash reporter.
class CrashReportingApplication : public QApplication {
public:
    CrashReportingApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
