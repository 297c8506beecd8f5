#pragma once

// What the parts of the crash reporter share; not for use outside platform/crash.
#include "crash/CrashReporter.h"

#include <QString>

namespace crash_detail {

struct ReporterState {
    QList<CrashReporter::Field> fields;
    QString version;
    QString folder;
    QString support_address;
    std::function<void(const CrashReporter::Report&)> sink;
    std::function<QString(const QString&)> save_chooser;
    std::function<bool(const QUrl&)> url_opener;
    bool showing = false;
};

ReporterState& reporter();

// Shows the report dialog and returns when it is closed.
void show_report_dialog(const CrashReporter::Report& r);

// Rebuilds the text that a fatal signal writes, from the current values.
void prepare_fatal_report();
// An error line for the next fatal report (an exception nobody caught).
void set_fatal_note(const QString& note);

} // namespace crash_detail
