#include "report/Report.h"

#include "files/SaveFile.h"
#include "report/DialogSeam.h"
#include "report/Fonts.h"
#include "report/PreparedPages.h"
#include "report/PrintQueue.h"
#include "report/ReportRenderer.h"
#include "report/ReportRenderer_text.h"
#include "report/ReportTemplate.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSet>
#include <array>

namespace report {
namespace {

// Parsed templates by file, so that loading the same unchanged file for every page of a long
// run costs a read and a compare, not a parse.
struct CacheEntry {
    QByteArray bytes;
    std::shared_ptr<const ReportTemplate> source;
    QStringList font_notes; // fonts the template names that this machine lacks
};

QStringList font_notes_of(const ReportTemplate& t) {
    QStringList families;
    for (const ReportObject& o : t.objects)
        if (o.kind == ObjectKind::Memo)
            families << o.font.family;
    const QStringList notes = missing_font_notes(families);
    for (const QString& note : notes)
        qWarning("report: %s", qPrintable(note));
    return notes;
}

QHash<QString, CacheEntry>& template_cache() {
    static QHash<QString, CacheEntry> cache;
    return cache;
}

// A declared variable's value is an expression; we print a quoted string without its quotes
// and anything else as written.
QString declared_value_text(const QString& value) {
    const QString v = value.trimmed();
    if (v.size() >= 2 &&
        ((v.startsWith(u'\'') && v.endsWith(u'\'')) || (v.startsWith(u'"') && v.endsWith(u'"')))) {
        QString inner = v.mid(1, v.size() - 2);
        if (v.startsWith(u'\''))
            inner.replace(QLatin1String("''"), QLatin1String("'"));
        return inner;
    }
    return v;
}

// Room kept at the end of a line when a text is measured: the printer lays glyphs out at its
// own resolution, and a text measured to the last hair could wrap or lose a glyph there.
constexpr double kLineEndRoom = 0.5; // template pixels

TextFit fit_of(const ReportObject& o, const QString& text) {
    QSizeF room(o.geometry.width() - 2 * o.gap_x, o.geometry.height() - 2 * o.gap_y);
    if ((o.rotation / 90) % 2 != 0)
        room.transpose();
    const QSizeF measured_in(room.width() - kLineEndRoom, room.height());
    const detail::TextExtent extent =
        detail::measure_text(o.qfont, measured_in, o.text_flags, text);
    const bool whole = extent.width <= measured_in.width() && extent.height <= room.height() + 0.01;
    return TextFit{whole, extent.lines, extent.last_line_width, measured_in.width()};
}

} // namespace

struct Report::Private {
    std::shared_ptr<const ReportTemplate> source;
    QString path;
    QString error;
    QList<Variable> variables;
    QString file_name;
    ValueCallback callback;
    bool use_file_cache = false;
    PreparedPages pages;
    PrintOptions print_options;
    QStringList unsupported;
    QSet<QString> unsupported_seen;
    QString current_object;
    QStringList whole_text_variables;
    QList<CutText> cut_texts;
    // The last texts measured: the application measures a text while making it (the asterisk
    // fill) and preparing measures the same text again; the second time costs a compare.
    struct Measured {
        std::shared_ptr<const ReportTemplate> source; // keeps the object's address unique
        const ReportObject* object = nullptr;
        QString text;
        TextFit fit;
    };
    std::array<Measured, 2> measured;
    int next_measured = 0;

    TextFit fit(const std::shared_ptr<const ReportTemplate>& in, const ReportObject& o,
                const QString& text) {
        for (const Measured& m : measured)
            if (m.object == &o && m.source == in && m.text == text)
                return m.fit;
        return remember(in, o, text, fit_of(o, text));
    }

    TextFit remember(const std::shared_ptr<const ReportTemplate>& in, const ReportObject& o,
                     const QString& text, const TextFit& fit) {
        Measured& slot = measured[size_t(next_measured)];
        next_measured = (next_measured + 1) % int(measured.size());
        slot = Measured{in, &o, text, fit};
        return fit;
    }

    QString value_of(const QString& name) {
        if (callback)
            if (std::optional<QString> v = callback(name))
                return *v;
        for (const Variable& v : variables)
            if (!v.is_category() && v.name == name)
                return declared_value_text(v.value);
        for (const Variable& v : variables)
            if (!v.is_category() && v.name.compare(name, Qt::CaseInsensitive) == 0)
                return declared_value_text(v.value);
        return {};
    }

    // Says once what the engine does not do: on the list the application reads and in the log.
    void report_unsupported(const QString& what) {
        if (unsupported_seen.contains(what))
            return;
        unsupported_seen.insert(what);
        unsupported.append(what);
        qWarning("report: %s", qPrintable(what));
    }

    // The variables of `o` that must print whole.
    QStringList whole_variables_of(const ReportObject& o) const {
        QStringList named;
        for (const TextPart& part : o.parts)
            if (part.kind == TextPart::Variable &&
                whole_text_variables.contains(part.text, Qt::CaseInsensitive))
                named << part.text;
        return named;
    }

    QString resolve(const ReportObject& o) {
        current_object = o.name;
        QString out;
        for (const TextPart& part : o.parts) {
            switch (part.kind) {
            case TextPart::Literal:
                out += part.text;
                break;
            case TextPart::Variable:
                out += value_of(part.text);
                break;
            case TextPart::Unsupported:
                report_unsupported(part.text);
                break;
            }
        }
        current_object.clear();
        return out;
    }
};

Report::Report() : d(std::make_unique<Private>()) {}
Report::~Report() = default;

void Report::clear() {
    d->source.reset();
    d->path.clear();
    d->error.clear();
    d->variables.clear();
    d->file_name.clear();
    d->print_options = PrintOptions{};
    d->pages.clear(false);
    d->unsupported.clear();
    d->unsupported_seen.clear();
    d->whole_text_variables.clear();
    d->cut_texts.clear();
    d->measured = {};
}

bool Report::load_from_file(const QString& path) {
    d->source.reset();
    d->variables.clear();
    d->path = path;
    // A failed load leaves the report empty: nothing prepared from an earlier template may be
    // printed or exported as if it came from this one. A good load keeps the prepared pages, as
    // the program loads a template for each page it appends.
    auto fail = [this](const QString& why) {
        d->error = why;
        d->pages.clear(false);
        d->unsupported.clear();
        d->unsupported_seen.clear();
        return false;
    };
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(QStringLiteral("Cannot find the template file ") + path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read the template file ") + path + QStringLiteral(": ") +
                    file.errorString());
    const QByteArray bytes = file.readAll();
    const QString key = info.absoluteFilePath();
    auto& cache = template_cache();
    const auto hit = cache.constFind(key);
    QStringList font_notes;
    if (hit != cache.constEnd() && hit->bytes == bytes) {
        d->source = hit->source;
        font_notes = hit->font_notes;
    } else {
        QString why;
        std::shared_ptr<const ReportTemplate> parsed = ReportTemplate::read(bytes, why);
        if (!parsed) {
            cache.remove(key);
            return fail(why + QStringLiteral(" (") + path + QStringLiteral(")"));
        }
        if (cache.size() >= 16)
            cache.clear();
        font_notes = font_notes_of(*parsed);
        cache.insert(key, {bytes, parsed, font_notes});
        d->source = parsed;
    }
    // Missing fonts go where unsupported content goes: each listed once, warned once a parse.
    for (const QString& note : font_notes)
        if (!d->unsupported_seen.contains(note)) {
            d->unsupported_seen.insert(note);
            d->unsupported.append(note);
        }
    d->variables = d->source->variables;
    d->error.clear();
    for (const QString& note : d->source->notes)
        d->report_unsupported(note);
    return true;
}

bool Report::save_to_file(const QString& path) const {
    if (!d->source) {
        d->error = QStringLiteral("No template is loaded");
        return false;
    }
    files::SaveFile file(path);
    if (!file.open() || !file.write(d->source->write(d->variables)) || !file.commit()) {
        d->error = QStringLiteral("Cannot write the template file ") + path + QStringLiteral(": ") +
                   file.error_text();
        return false;
    }
    template_cache().remove(QFileInfo(path).absoluteFilePath());
    return true;
}

bool Report::has_template() const {
    return d->source != nullptr;
}

QString Report::template_path() const {
    return d->path;
}

QString Report::error_text() const {
    return d->error;
}

const QList<Variable>& Report::variables() const {
    return d->variables;
}

void Report::clear_variables() {
    d->variables.clear();
}

void Report::set_variable(const QString& name, const QString& value) {
    for (Variable& v : d->variables)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            v.value = value;
            return;
        }
    d->variables.append({name, value});
}

std::optional<QString> Report::variable_value(const QString& name) const {
    for (const Variable& v : d->variables)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return v.value;
    return std::nullopt;
}

QString Report::file_name() const {
    return d->file_name;
}

void Report::set_file_name(const QString& name) {
    d->file_name = name;
}

void Report::set_value_callback(ValueCallback callback) {
    d->callback = std::move(callback);
}

const ValueCallback& Report::value_callback() const {
    return d->callback;
}

void Report::set_use_file_cache(bool on) {
    d->use_file_cache = on;
}

bool Report::use_file_cache() const {
    return d->use_file_cache;
}

bool Report::prepare(bool clear_last) {
    if (clear_last || d->pages.count() == 0)
        d->pages.clear(d->use_file_cache);
    if (!d->source) {
        if (d->error.isEmpty())
            d->error = QStringLiteral("No template is loaded");
        return false;
    }
    // Keep the template alive while the callback runs, whatever the callback does.
    const std::shared_ptr<const ReportTemplate> source = d->source;
    if (std::none_of(source->pages.begin(), source->pages.end(),
                     [](const Page& p) { return p.visible; })) {
        d->error = QStringLiteral("The template has no visible page");
        return false;
    }
    d->cut_texts.clear();
    int page_index = 0;
    for (size_t p = 0; p < source->pages.size(); ++p) {
        if (!source->pages[p].visible)
            continue;
        PreparedPage page;
        page.source = source;
        page.page = int(p);
        const Page& tp = source->pages[p];
        auto resolve = [&](int index) {
            const ReportObject& o = source->objects[size_t(index)];
            if (!o.visible || !o.has_variables)
                return;
            page.texts.append(d->resolve(o));
            if (d->whole_text_variables.isEmpty() || o.kind != ObjectKind::Memo)
                return;
            const QStringList named = d->whole_variables_of(o);
            if (!named.isEmpty() && !d->fit(source, o, page.texts.back()).whole)
                d->cut_texts.append({page_index, o.name, named});
        };
        for (const Band& b : tp.bands)
            for (int i : b.objects)
                resolve(i);
        for (int i : tp.objects)
            resolve(i);
        QString why;
        if (!d->pages.append(std::move(page), why)) {
            d->error = why;
            return false;
        }
        ++page_index;
    }
    return true;
}

int Report::prepared_page_count() const {
    return d->pages.count();
}

QStringList Report::unsupported_expressions() const {
    return d->unsupported;
}

std::optional<ObjectInfo> Report::find_object(const QString& name) const {
    if (!d->source)
        return std::nullopt;
    const ReportObject* o = d->source->find(name);
    if (!o)
        return std::nullopt;
    return ObjectInfo{o->name, o->kind, o->geometry,
                      o->kind == ObjectKind::Memo ? o->font.size_pt : 0.0};
}

std::optional<TextFit> Report::fit_text(const QString& object_name, const QString& text) const {
    if (!d->source)
        return std::nullopt;
    const ReportObject* o = d->source->find(object_name);
    if (!o || o->kind != ObjectKind::Memo)
        return std::nullopt;
    return d->fit(d->source, *o, text);
}

std::optional<int> Report::fill_count(const QString& object_name, const QString& text,
                                      QChar fill) const {
    if (!d->source)
        return std::nullopt;
    const ReportObject* o = d->source->find(object_name);
    if (!o || o->kind != ObjectKind::Memo)
        return std::nullopt;
    constexpr int kMaxFill = 4096;
    const TextFit base = d->fit(d->source, *o, text);
    const qreal advance = detail::printed_advance(o->qfont, fill);
    if (!base.whole || !(advance > 0))
        return 0;
    // The count the last line's free width holds: less than one more character's room is left.
    // Lines break before a word that does not fit, so a last word made longer within the line's
    // width leaves every line where it was: the filled text lies as measured, and preparing
    // finds it so without laying it out again (a long run fills thousands of checks).
    const int n =
        int(std::clamp((base.line_width - base.last_line_width) / advance, 0.0, double(kMaxFill)));
    d->remember(d->source, *o, text + QString(n, fill),
                TextFit{true, base.lines, base.last_line_width + n * advance, base.line_width});
    return n;
}

QString Report::current_object() const {
    return d->current_object;
}

void Report::set_whole_text_variables(const QStringList& names) {
    d->whole_text_variables = names;
}

QList<CutText> Report::cut_texts() const {
    return d->cut_texts;
}

PrintOptions& Report::print_options() {
    return d->print_options;
}

PrintResult Report::print() {
    if (d->pages.count() == 0) {
        d->error = QStringLiteral("There are no prepared pages to print");
        return PrintResult::Failed;
    }
    const QString wanted = d->print_options.printer.trimmed();
    QPrinterInfo info;
    if (wanted.isEmpty() || wanted.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0) {
        info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            d->error = QStringLiteral("There is no default printer");
            return PrintResult::Failed;
        }
    } else {
        // A name no queue has must never end up on some other printer.
        if (!QPrinterInfo::availablePrinterNames().contains(wanted)) {
            d->error = QStringLiteral("There is no printer named ") + wanted;
            return PrintResult::Failed;
        }
        info = QPrinterInfo::printerInfo(wanted);
    }
    const PreparedPage first = d->pages.page(0);
    if (!first.source) {
        d->error = QStringLiteral("The prepared pages cannot be read back");
        return PrintResult::Failed;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(page_layout(first.source->pages[size_t(first.page)]));
    printer.setDocName(d->file_name.isEmpty() ? QStringLiteral("Report") : d->file_name);
    printer.setCopyCount(std::max(1, d->print_options.copies));
    if (d->print_options.show_dialog) {
        QPrintDialog dialog(&printer);
        dialog.setWindowTitle(QStringLiteral("Print"));
        if (DialogSeam::exec(dialog) != QDialog::Accepted) {
            d->error = QStringLiteral("Printing was cancelled");
            return PrintResult::Cancelled;
        }
        // The printer chosen in the dialog stays the report's printer, so pages printed later
        // without the dialog go where the user sent the first one.
        d->print_options.printer = printer.printerName();
        // The dialog may have changed the paper; the template decides it.
        printer.setFullPage(true);
        printer.setPageLayout(page_layout(first.source->pages[size_t(first.page)]));
    }
    if (!queue_accepts_jobs(printer.printerName())) {
        d->error = QStringLiteral("The printer ") + printer.printerName() +
                   QStringLiteral(" is not accepting jobs");
        return PrintResult::Failed;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        d->error = QStringLiteral("Cannot start printing on ") + printer.printerName();
        return PrintResult::Failed;
    }
    RenderCache cache;
    for (int i = 0; i < d->pages.count(); ++i) {
        const PreparedPage page = i == 0 ? first : d->pages.page(i);
        if (!page.source)
            continue;
        if (i > 0) {
            printer.setPageLayout(page_layout(page.source->pages[size_t(page.page)]));
            if (!printer.newPage()) {
                painter.end();
                d->error = QStringLiteral("Printing failed on ") + printer.printerName();
                return PrintResult::Failed;
            }
        }
        report::render_page(page, painter, cache);
    }
    if (!painter.end()) {
        d->error = QStringLiteral("Printing failed on ") + printer.printerName();
        return PrintResult::Failed;
    }
    return PrintResult::Printed;
}

void Report::render_page(int index, QPainter& painter) const {
    report::render_page(d->pages.page(index), painter);
}

QSizeF Report::page_size_mm(int index) const {
    const PreparedPage p = d->pages.page(index);
    if (!p.source)
        return {};
    const Page& page = p.source->pages[size_t(p.page)];
    return QSizeF(page.paper_width_mm, page.paper_height_mm);
}

bool Report::page_landscape(int index) const {
    const PreparedPage p = d->pages.page(index);
    if (!p.source)
        return false;
    const Page& page = p.source->pages[size_t(p.page)];
    return page.landscape || page.paper_width_mm > page.paper_height_mm;
}

const ReportTemplate* Report::report_template() const {
    return d->source.get();
}

void Report::set_template(std::shared_ptr<const ReportTemplate> edited) {
    d->source = std::move(edited);
}

const PreparedPages& Report::prepared_pages() const {
    return d->pages;
}

} // namespace report
