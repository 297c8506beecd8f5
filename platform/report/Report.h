#pragma once

// The report engine: check templates (a compatible subset of the .fr3 XML format) prepared into
// pages through one value callback, printed on a CUPS queue or exported to one PDF file.
//
//   report::Report r;
//   r.load_from_file(path);                      // false: r.error_text() says why
//   r.set_variable(" Ledgerwick", "1");           // a leading blank makes a category
//   r.set_value_callback([](const QString& name) -> std::optional<QString> { ... });
//   r.prepare();                                 // or prepare(false) to append pages
//   r.print_options().printer = "CheckPDF";      // or "Default"
//   r.print();                                   // Printed, Cancelled or Failed
//   report::PdfExport pdf;  pdf.settings().file_name = "Check1000-1004.pdf";
//   pdf.export_report(r);                        // Written, Cancelled or Failed

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace report {

class ReportTemplate;
class PreparedPages;

enum class ObjectKind { Memo, Line, Shape, Picture, Other };

// What the application may learn about an object of the loaded template.
struct ObjectInfo {
    QString name;
    ObjectKind kind = ObjectKind::Other;
    QRectF geometry;         // template units (pixels at 96 dpi), relative to the object's band
    double font_size_pt = 0; // text objects only
};

// How a text printed in a text object lies in the object's box (the object less its gaps).
struct TextFit {
    bool whole = false; // every line and every character inside the box
    int lines = 0;      // lines the text takes, wrapped as the object wraps it
    // Template pixels: the width the last line covers, and the width a line may cover.
    double last_line_width = 0;
    double line_width = 0;
};

// A text object whose text was cut on a prepared page: its name and the variables it names.
struct CutText {
    int page = 0; // index among the pages of that prepare
    QString object;
    QStringList variables;
};

// One entry of the variable list; a name with a leading blank is a category and the entries
// after it belong to it.
struct Variable {
    QString name;
    QString value;
    bool is_category() const { return name.startsWith(QLatin1Char(' ')); }
};

// Name in, text out. std::nullopt means "no answer": the declared value of the variable is used.
// The returned text is printed as is, never scanned for further [...] references.
using ValueCallback = std::function<std::optional<QString>(const QString& name)>;

struct PrintOptions {
    QString printer = QStringLiteral("Default"); // a CUPS queue name, or "Default"
    bool show_dialog = false;
    int copies = 1;
};

enum class PrintResult { Printed, Cancelled, Failed };

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Empties everything: template, variables, file name, options and prepared pages.
    void clear();

    // Loads a template. A missing, unreadable or damaged file fails without an exception; the
    // report is then empty (no template, no variables, no prepared pages) and prepare() fails.
    // A good load keeps the pages prepared before, so that prepare(false) appends to them.
    bool load_from_file(const QString& path);
    bool save_to_file(const QString& path) const;
    bool has_template() const;
    QString template_path() const;

    // The reason of the last failure of load, save, prepare or print.
    QString error_text() const;

    // Variable list, in order (categories included).
    const QList<Variable>& variables() const;
    void clear_variables();
    // Sets a variable's value (names match without regard to case); a name not yet in the list
    // is appended.
    void set_variable(const QString& name, const QString& value);
    std::optional<QString> variable_value(const QString& name) const;

    // Job and document name of printing.
    QString file_name() const;
    void set_file_name(const QString& name);

    void set_value_callback(ValueCallback callback);
    const ValueCallback& value_callback() const;

    // Spools prepared pages to a temporary file instead of memory. Takes effect at the next
    // prepare that starts afresh.
    void set_use_file_cache(bool on);
    bool use_file_cache() const;

    // Lays out every page of the template, asking the value callback once per variable reference
    // in layout order. clear_last discards the pages prepared before; false appends to them.
    bool prepare(bool clear_last = true);
    int prepared_page_count() const;
    // What the engine does not do, each said once (until clear() or a failed load): what the
    // loaded templates hold that is not drawn or printed (object kinds, dot-matrix and dialog
    // pages, pictures too large to draw) and fonts they name that the machine lacks (with the
    // family used instead), said at load, and expressions met while preparing that it does not
    // evaluate.
    QStringList unsupported_expressions() const;

    // An object of the loaded template (usable from inside the value callback).
    std::optional<ObjectInfo> find_object(const QString& name) const;

    // Measures `text` in the text object `object_name` of the loaded template, laid out in its
    // font and box as the printer lays it out (a little room is kept at the end of each line so
    // that the printer's own rounding never wraps or cuts it). None for an unknown name or an
    // object that is no text object.
    std::optional<TextFit> fit_text(const QString& object_name, const QString& text) const;
    // How many `fill` characters can follow `text` in the text object `object_name` with the
    // text still whole in the box and on as many lines: what fills its last line to the end.
    // None for an unknown name or an object that is no text object; 0 when `text` alone does
    // not fit. At most 4096.
    std::optional<int> fill_count(const QString& object_name, const QString& text,
                                  QChar fill) const;
    // Inside the value callback: the name of the text object whose text is being made.
    QString current_object() const;
    // Texts that must print whole: while preparing, every text object naming one of these
    // variables (without regard to case) is measured with its text; cut_texts() lists those whose
    // text does not fit, for the last prepare only.
    void set_whole_text_variables(const QStringList& names);
    QList<CutText> cut_texts() const;

    PrintOptions& print_options();
    // Prints the prepared pages. With the dialog, the printer chosen there becomes the
    // printer option.
    PrintResult print();

    // Draws one prepared page on a painter whose device is set up for that page (full page).
    void render_page(int index, QPainter& painter) const;
    // Page size of a prepared page in millimetres, and whether it is landscape.
    QSizeF page_size_mm(int index) const;
    bool page_landscape(int index) const;

    const ReportTemplate* report_template() const;
    // Puts an edited template in the place of the loaded one (the designer's edits); the path,
    // variables and prepared pages stay as they are.
    void set_template(std::shared_ptr<const ReportTemplate> edited);
    const PreparedPages& prepared_pages() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace report
