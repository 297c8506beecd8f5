// The template reader end to end: load, prepare, export to PDF, save, and reload. Whatever the
// bytes, nothing crashes, and a template that loads saves into one that reloads with the same
// variables and objects and saves again to the same bytes.

#include "FuzzSupport.h"

#include "report/PdfExport.h"
#include "report/Report.h"
#include "report/ReportTemplate.h"

#include <QFile>

using namespace report;

namespace {

bool same_objects(const ReportTemplate& a, const ReportTemplate& b) {
    if (a.objects.size() != b.objects.size() || a.pages.size() != b.pages.size())
        return false;
    for (size_t i = 0; i < a.objects.size(); ++i) {
        const ReportObject& x = a.objects[i];
        const ReportObject& y = b.objects[i];
        if (x.name != y.name || x.class_name != y.class_name || x.kind != y.kind ||
            x.geometry != y.geometry || x.text != y.text || x.visible != y.visible ||
            x.font != y.font || x.rotation != y.rotation || x.page_rect != y.page_rect)
            return false;
    }
    return true;
}

bool same_variables(const QList<Variable>& a, const QList<Variable>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Variable& x, const Variable& y) {
                          return x.name == y.name && x.value == y.value;
                      });
}

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20)
        return -1; // templates are kilobytes; huge inputs only slow the search down
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Report r;
    if (!r.load_from_file(fuzz::write_scratch("input.fr3", bytes))) {
        fuzz::check(!r.error_text().isEmpty(), "a failed load says why");
        fuzz::check(!r.prepare(), "a failed load prepares nothing");
        return 0;
    }
    int asked = 0;
    r.set_value_callback([&asked](const QString& name) -> std::optional<QString> {
        ++asked;
        return name;
    });
    if (r.prepare()) {
        PdfExport pdf;
        pdf.settings().show_dialog = false;
        pdf.settings().show_progress = false;
        pdf.settings().overwrite_prompt = false;
        pdf.settings().file_name = fuzz::scratch_path("output.pdf");
        fuzz::check(pdf.export_report(r) == ExportResult::Written, "prepared pages export");
    }

    const QString saved = fuzz::scratch_path("saved.fr3");
    fuzz::check(r.save_to_file(saved), "a loaded template saves");
    Report back;
    fuzz::check(back.load_from_file(saved), "a saved template reloads");
    fuzz::check(same_variables(r.variables(), back.variables()), "reload has the same variables");
    fuzz::check(same_objects(*r.report_template(), *back.report_template()),
                "reload has the same objects");
    const QString again = fuzz::scratch_path("saved-again.fr3");
    fuzz::check(back.save_to_file(again), "a reloaded template saves");
    fuzz::check(file_bytes(saved) == file_bytes(again), "a second save writes the same bytes");
    return 0;
}
