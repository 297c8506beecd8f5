#include "crash/CrashReporter.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <exception>

namespace {

struct ReporterState {
    QMap<QString, QString> fields;
    std::function<void(const CrashReporter::Report&)> sink;
    bool showing = false;
};

ReporterState& reporter() {
    static ReporterState s;
    return s;
}

void show_report_dialog(const CrashReporter::Report& r) {
    QDialog dialog;
    dialog.setWindowTitle(QApplication::applicationName() + " - Error");
    auto* layout = new QVBoxLayout(&dialog);
    auto* headline = new QLabel(r.error, &dialog);
    headline->setWordWrap(true);
    layout->addWidget(headline);
    auto* details = new QPlainTextEdit(CrashReporter::format_report(r), &dialog);
    details->setReadOnly(true);
    layout->addWidget(details);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.resize(480, 320);
    dialog.exec();
}

} // namespace

void CrashReporter::set_custom_field(const QString& name, const QString& value) {
    if (value.isEmpty())
        reporter().fields.remove(name);
    else
        reporter().fields.insert(name, value);
}

QMap<QString, QString> CrashReporter::custom_fields() {
    return reporter().fields;
}

QString CrashReporter::format_report(const Report& r) {
    QString text = "Error: " + r.error + "\n";
    for (auto it = r.fields.cbegin(); it != r.fields.cend(); ++it)
        text += it.key() + ": " + it.value() + "\n";
    return text;
}

void CrashReporter::report(const QString& error) {
    Report r{error, reporter().fields};
    if (reporter().sink) {
        reporter().sink(r);
        return;
    }
    // An exception thrown while the dialog itself runs must not stack dialogs forever.
    if (reporter().showing) {
        qWarning("%s", qPrintable(format_report(r)));
        return;
    }
    reporter().showing = true;
    show_report_dialog(r);
    reporter().showing = false;
}

void CrashReporter::set_test_sink(std::function<void(const Report&)> sink) {
    reporter().sink = std::move(sink);
}

CrashReportingApplication::CrashReportingApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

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
