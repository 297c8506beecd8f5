#include "crash/CrashReporter.h"

#include "crash/CrashReporterState.h"
#include "files/SaveFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <exception>

namespace crash_detail {

ReporterState& reporter() {
    static ReporterState s;
    return s;
}

} // namespace crash_detail

using crash_detail::reporter;

void CrashReporter::set_custom_field(const QString& name, const QString& value) {
    QList<Field>& fields = reporter().fields;
    auto it =
        std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.name == name; });
    if (value.isEmpty()) {
        if (it != fields.end())
            fields.erase(it);
    } else if (it != fields.end()) {
        it->value = value;
    } else {
        fields.append({name, value});
    }
    crash_detail::prepare_fatal_report();
}

QList<CrashReporter::Field> CrashReporter::custom_field_list() {
    return reporter().fields;
}

QMap<QString, QString> CrashReporter::custom_fields() {
    QMap<QString, QString> map;
    for (const Field& f : reporter().fields)
        map.insert(f.name, f.value);
    return map;
}

void CrashReporter::set_program_version(const QString& version) {
    reporter().version = version;
    crash_detail::prepare_fatal_report();
}

void CrashReporter::set_report_folder(const QString& folder) {
    reporter().folder = folder;
    crash_detail::prepare_fatal_report();
}

QString CrashReporter::report_folder() {
    return reporter().folder;
}

void CrashReporter::set_support_address(const QString& address) {
    reporter().support_address = address.trimmed();
}

QString CrashReporter::support_address() {
    return reporter().support_address;
}

CrashReporter::Report CrashReporter::make_report(const QString& error) {
    return Report{error, reporter().version, QDateTime::currentDateTimeUtc(), reporter().fields};
}

QString CrashReporter::format_report(const Report& r) {
    QString text = QCoreApplication::applicationName() + " error report\n";
    text += "Version: " + r.version + "\n";
    text += "Time: " + r.time.toUTC().toString("yyyy-MM-dd hh:mm:ss") + " UTC\n";
    text += "Error: " + r.error + "\n";
    for (const Field& f : r.fields)
        text += f.name + ": " + f.value + "\n";
    return text;
}

QString CrashReporter::suggested_file_name(const Report& r) {
    return QCoreApplication::applicationName() + " error report " +
           r.time.toUTC().toString("yyyy-MM-dd hh-mm-ss") + ".txt";
}

bool CrashReporter::save_report(const Report& r, const QString& path, QString* error_text) {
    files::SaveFile file(path);
    if (file.open() && file.write(format_report(r).toUtf8()) && file.commit())
        return true;
    if (error_text)
        *error_text = file.error_text();
    return false;
}

QUrl CrashReporter::mail_url(const Report& r, const QString& address) {
    const QString subject = QCoreApplication::applicationName() + " error report " + r.version;
    QString body = format_report(r);
    body.replace("\n", "\r\n");
    QUrl url;
    url.setScheme("mailto");
    url.setPath(address);
    url.setQuery("subject=" + QString::fromLatin1(QUrl::toPercentEncoding(subject)) +
                     "&body=" + QString::fromLatin1(QUrl::toPercentEncoding(body)),
                 QUrl::StrictMode);
    return url;
}

void CrashReporter::set_save_file_chooser(std::function<QString(const QString&)> chooser) {
    reporter().save_chooser = std::move(chooser);
}

void CrashReporter::set_url_opener(std::function<bool(const QUrl&)> opener) {
    reporter().url_opener = std::move(opener);
}

void CrashReporter::set_test_sink(std::function<void(const Report&)> sink) {
    reporter().sink = std::move(sink);
}

void CrashReporter::report(const QString& error) {
    const Report r = make_report(error);
    if (reporter().sink) {
        reporter().sink(r);
        return;
    }
    // An exception thrown while the dialog itself runs must not stack dialogs forever.
    if (reporter().showing) {
        qWarning("%s", qPrintable(format_report(r)));
        return;
    }
    struct Showing {
        Showing() { reporter().showing = true; }
        ~Showing() { reporter().showing = false; }
    } showing;
    crash_detail::show_report_dialog(r);
}

CrashReportingApplication::CrashReportingApplication(int& argc, char** argv)
    : QApplication(argc, argv) {
    CrashReporter::install_fatal_handlers();
}

bool CrashReportingApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        CrashReporter::report(QString::fromUtf8(e.what()));
    } catch (...) {
        CrashReporter::report("Unknown exception");
    }
    return false;
}
