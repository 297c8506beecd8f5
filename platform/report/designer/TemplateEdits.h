#pragma once

// The designer's edits of a template, without widgets: every edit makes a new template from the
// current one, so the undo history is a list of whole templates. Attribute edits go through the
// template's own writer (it writes back what changed); new and deleted objects are made in the
// template's XML tree and the template is read again from it, so whatever the designer does not
// understand stays as it was.

#include "report/ReportTemplate.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace report::designer {

using TemplatePtr = std::shared_ptr<const ReportTemplate>;

// Template pixels (1/96 inch) and millimetres.
inline double to_mm(double px) {
    return px / kPixelsPerMm;
}
inline double to_px(double mm) {
    return mm * kPixelsPerMm;
}

enum class NewObject { Text, Line, Rectangle, Picture };

// Where an object of the template sits: its page and the corner its geometry counts from (its
// band's origin, or the page's printable area), in pixels from the page's top-left corner.
struct Placement {
    int page = 0;
    QPointF origin;
};
Placement placement_of(const ReportTemplate& t, int index);

// Indices of the objects of one page, in layout (and drawing) order.
std::vector<int> objects_of_page(const ReportTemplate& t, int page);

// A copy of the template with one object moved or resized to `page_rect` (page pixels).
std::shared_ptr<ReportTemplate> with_page_rect(const ReportTemplate& t, int index,
                                               const QRectF& page_rect);

// Where the object at `index` goes when moved or resized to `wanted` (page pixels): on its paper.
// An object wholly off the paper prints nothing and can no longer be found on the page, so a
// move keeps the size and stops at the paper's edges, and a resize stops the edges it moves.
QRectF kept_on_paper(const ReportTemplate& t, int index, const QRectF& wanted);

// A text naming a variable the report does not declare prints nothing there: the object and
// the name as written.
struct UnknownReference {
    QString object;
    QString name;
};
// The names the object's text refers to that none of `variables` has (without regard to case),
// each once, in the order they appear. Nothing is unknown when the report declares no variable
// at all: then the value callback alone knows which names it answers.
QStringList unknown_variables(const ReportObject& o, const QList<Variable>& variables);
// The same for every text of the template, in layout order.
std::vector<UnknownReference> unknown_references(const ReportTemplate& t,
                                                 const QList<Variable>& variables);

// A picture file read for a new picture object. A null image when it cannot be used, with
// `why` saying so in words a user can act on (not a picture, too large to draw, unreadable).
QImage read_picture_file(const QString& path, QString& why);

// A name no object of the template has: the stem followed by the first free number.
QString unique_name(const ReportTemplate& t, const QString& stem);

// A copy of the template with a new object named `name` at `page_rect` (page pixels) of page
// `page`: inside the band under its top-left corner, else directly on the page. A picture
// object gets `picture`. Null with `error` set when the template cannot take it.
TemplatePtr with_new_object(const ReportTemplate& t, int page, NewObject kind,
                            const QRectF& page_rect, const QString& name, const QImage& picture,
                            QString& error);

// A copy of the template without the object at `index`.
TemplatePtr without_object(const ReportTemplate& t, int index, QString& error);

// Templates as the user edited them, for undo and redo. Edits with the same non-empty key in a
// row (typing in one text, spinning one value) make one step.
class History {
public:
    explicit History(TemplatePtr start);
    const TemplatePtr& current() const { return m_states[size_t(m_pos)]; }
    void commit(TemplatePtr next, const QString& merge_key = {});
    bool can_undo() const { return m_pos > 0; }
    bool can_redo() const { return m_pos + 1 < int(m_states.size()); }
    void undo();
    void redo();
    bool modified() const { return m_pos != m_saved_pos; }
    void mark_saved();
    // Ends a run of merged edits, so the next edit is a step of its own.
    void break_merge() { m_merge_key.clear(); }

private:
    std::vector<TemplatePtr> m_states;
    int m_pos = 0;
    int m_saved_pos = 0;
    QString m_merge_key;
};

} // namespace report::designer
