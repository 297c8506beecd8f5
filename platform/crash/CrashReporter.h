#pragma once

#include <QApplication>
#include <QMap>
#include <QString>
#include <functional>

// Stand-in for the crash reporter: an exception that escapes an event handler is caught in
// notify(), shown in a dialog together with the program's diagnostic values, and the event
// loop goes on.
class CrashReporter {
public:
    struct Report {
        QString error;
        QMap<QString, QString> fields;
    };

    // Sets a custom field carried by every later report; an empty value removes it.
    static void set_custom_field(const QString& name, const QString& value);
    static QMap<QString, QString> custom_fields();

    // Builds the report for an escaped exception and shows it (or hands it to the test sink).
    static void report(const QString& error);
    static QString format_report(const Report& r);

    // Test seam: when set, reports go here instead of a modal dialog.
    static void set_test_sink(std::function<void(const Report&)> sink);
};

// The application object: routes every event through the crash reporter.
class CrashReportingApplication : public QApplication {
public:
    CrashReportingApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
