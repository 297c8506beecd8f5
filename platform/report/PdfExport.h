#pragma once

// PDF export of a report's prepared pages into one file.

#include <QString>

namespace report {

class Report;

enum class PdfVersion { V1_4, V1_6, A1b };
enum class ExportResult { Written, Cancelled, Failed };

struct PdfSettings {
    QString file_name;    // absolute, or relative to default_path
    QString default_path; // folder of a relative file name (created when missing)
    QString title;
    QString author;
    QString subject;
    QString creator = QStringLiteral("Ledgerwick");
    // The PDF writer always embeds (subsets) the fonts it uses and compresses its streams;
    // these two are kept for the caller's sake.
    bool embedded_fonts = true;
    bool compressed = true;
    PdfVersion version = PdfVersion::V1_6;
    int resolution = 1200;     // device units per inch inside the file
    bool show_dialog = true;   // the export dialog (file name, open after export) comes first
    bool show_progress = true; // a progress dialog for long exports
    bool overwrite_prompt = false;
    bool open_after_export = false;
};

class PdfExport {
public:
    PdfSettings& settings() { return m_settings; }
    const PdfSettings& settings() const { return m_settings; }

    // Writes every prepared page of the report; the file appears complete or not at all.
    ExportResult export_report(const Report& report);

    QString error_text() const { return m_error; }
    QString written_file() const { return m_written; }

    // Pages from which an export shows its progress dialog.
    static constexpr int kProgressFromPages = 50;

private:
    PdfSettings m_settings;
    QString m_error;
    QString m_written;
};

} // namespace report
