#include "report/designer/TemplateEdits.h"

#include "report/PropData.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>

namespace report::designer {
namespace {

QString number_text(double v) {
    QString s = QString::number(v, 'f', 5);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// The element of page `page` of the tree (the n-th TfrxReportPage of the root).
XmlNode* page_node(XmlNode& root, int page) {
    int n = 0;
    for (XmlNode& c : root.children)
        if (c.name == u"TfrxReportPage" && n++ == page)
            return &c;
    return nullptr;
}

// Walks the tree in the order the reader numbers its elements (the root is 0).
bool visit_preorder(XmlNode& n, int& id, const std::function<bool(XmlNode&, XmlNode*, int)>& f,
                    XmlNode* parent) {
    if (f(n, parent, id++))
        return true;
    for (XmlNode& c : n.children)
        if (visit_preorder(c, id, f, &n))
            return true;
    return false;
}

XmlNode new_element(NewObject kind, const QString& name, const QRectF& r, const QImage& picture) {
    XmlNode n;
    static const char* const classes[] = {"TfrxMemoView", "TfrxLineView", "TfrxShapeView",
                                          "TfrxPictureView"};
    n.name = QLatin1String(classes[int(kind)]);
    const double height = kind == NewObject::Line ? 0 : r.height();
    n.attributes = {{QStringLiteral("Name"), name},
                    {QStringLiteral("Left"), number_text(r.left())},
                    {QStringLiteral("Top"), number_text(r.top())},
                    {QStringLiteral("Width"), number_text(r.width())},
                    {QStringLiteral("Height"), number_text(height)}};
    switch (kind) {
    case NewObject::Text:
        n.attributes.append({{QStringLiteral("Font.Charset"), QStringLiteral("1")},
                             {QStringLiteral("Font.Color"), QStringLiteral("0")},
                             {QStringLiteral("Font.Height"), QStringLiteral("-13")},
                             {QStringLiteral("Font.Name"), QStringLiteral("Arial")},
                             {QStringLiteral("Font.Style"), QStringLiteral("0")},
                             {QStringLiteral("ParentFont"), QStringLiteral("False")},
                             {QStringLiteral("Text"), QString()}});
        break;
    case NewObject::Line:
        n.attributes.append({{QStringLiteral("Color"), QStringLiteral("0")},
                             {QStringLiteral("Frame.Typ"), QStringLiteral("4")}});
        break;
    case NewObject::Rectangle:
        break;
    case NewObject::Picture: {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        n.attributes.append({QStringLiteral("Picture.PropData"),
                             write_propdata_picture(png, QStringLiteral("TPNGObject"))});
        break;
    }
    }
    return n;
}

// Reads the template again from an edited tree.
TemplatePtr reread(const XmlNode& root, QString& error) {
    return ReportTemplate::read(write_xml(root), error);
}

} // namespace

Placement placement_of(const ReportTemplate& t, int index) {
    for (size_t p = 0; p < t.pages.size(); ++p) {
        const Page& page = t.pages[p];
        for (const Band& b : page.bands)
            for (int i : b.objects)
                if (i == index)
                    return {int(p), b.origin};
        for (int i : page.objects)
            if (i == index)
                return {int(p), QPointF(page.left_mm * kPixelsPerMm, page.top_mm * kPixelsPerMm)};
    }
    return {};
}

std::vector<int> objects_of_page(const ReportTemplate& t, int page) {
    std::vector<int> out;
    if (page < 0 || size_t(page) >= t.pages.size())
        return out;
    const Page& p = t.pages[size_t(page)];
    for (const Band& b : p.bands)
        out.insert(out.end(), b.objects.begin(), b.objects.end());
    out.insert(out.end(), p.objects.begin(), p.objects.end());
    return out;
}

std::shared_ptr<ReportTemplate> with_page_rect(const ReportTemplate& t, int index,
                                               const QRectF& page_rect) {
    auto next = std::make_shared<ReportTemplate>(t);
    if (index < 0 || size_t(index) >= next->objects.size())
        return next;
    ReportObject& o = next->objects[size_t(index)];
    o.geometry = page_rect.translated(-placement_of(t, index).origin);
    if (o.kind == ObjectKind::Line && !o.diagonal) {
        // A straight line keeps its one dimension of nought.
        if (t.objects[size_t(index)].geometry.height() == 0)
            o.geometry.setHeight(0);
        else if (t.objects[size_t(index)].geometry.width() == 0)
            o.geometry.setWidth(0);
    }
    next->relayout();
    return next;
}

QRectF kept_on_paper(const ReportTemplate& t, int index, const QRectF& wanted) {
    if (index < 0 || size_t(index) >= t.objects.size())
        return wanted;
    const int page_index = placement_of(t, index).page;
    if (page_index < 0 || size_t(page_index) >= t.pages.size())
        return wanted;
    const Page& page = t.pages[size_t(page_index)];
    const double paper_w = page.paper_width_mm * kPixelsPerMm;
    const double paper_h = page.paper_height_mm * kPixelsPerMm;
    const QRectF before = t.objects[size_t(index)].page_rect.normalized();
    QRectF r = wanted.normalized();
    const bool moved_only = std::abs(r.width() - before.width()) < 1e-9 &&
                            std::abs(r.height() - before.height()) < 1e-9;
    if (moved_only) {
        // An object larger than the paper starts at its corner, the rest lies wholly on it.
        r.moveLeft(r.width() >= paper_w ? 0.0 : std::clamp(r.left(), 0.0, paper_w - r.width()));
        r.moveTop(r.height() >= paper_h ? 0.0 : std::clamp(r.top(), 0.0, paper_h - r.height()));
        return r;
    }
    const double left = std::clamp(r.left(), 0.0, paper_w);
    const double top = std::clamp(r.top(), 0.0, paper_h);
    const double right = std::clamp(r.right(), left, paper_w);
    const double bottom = std::clamp(r.bottom(), top, paper_h);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QStringList unknown_variables(const ReportObject& o, const QList<Variable>& variables) {
    QStringList unknown;
    if (o.kind != ObjectKind::Memo || !o.has_variables)
        return unknown;
    QSet<QString> known;
    for (const Variable& v : variables)
        if (!v.is_category() && !v.name.trimmed().isEmpty())
            known.insert(v.name.toLower());
    if (known.isEmpty())
        return unknown;
    for (const TextPart& part : o.parts)
        if (part.kind == TextPart::Variable && !known.contains(part.text.toLower()) &&
            !unknown.contains(part.text, Qt::CaseInsensitive))
            unknown << part.text;
    return unknown;
}

std::vector<UnknownReference> unknown_references(const ReportTemplate& t,
                                                 const QList<Variable>& variables) {
    std::vector<UnknownReference> out;
    for (size_t p = 0; p < t.pages.size(); ++p)
        for (int i : objects_of_page(t, int(p)))
            for (const QString& name : unknown_variables(t.objects[size_t(i)], variables))
                out.push_back({t.objects[size_t(i)].name, name});
    return out;
}

QImage read_picture_file(const QString& path, QString& why) {
    QImageReader reader(path);
    if (!reader.canRead()) {
        QFile file(path);
        why = file.open(QIODevice::ReadOnly)
                  ? QStringLiteral("%1 is not a picture this program can read: its contents are "
                                   "not PNG, JPEG or BMP.")
                        .arg(path)
                  : QStringLiteral("%1 cannot be read: %2.").arg(path, file.errorString());
        return {};
    }
    // A picture whose pixels pass the reader's limit would print as nothing; the engine draws
    // what the reader decodes, so the same limit decides here.
    const QSize size = reader.size();
    const double limit = double(QImageReader::allocationLimit()) * 1024 * 1024;
    if (size.isValid() && limit > 0 && double(size.width()) * size.height() * 4 > limit) {
        why = QStringLiteral("%1 is too large to draw (%2 x %3 pixels). Make it smaller in a "
                             "picture editor first; a check needs a few hundred pixels across.")
                  .arg(path)
                  .arg(size.width())
                  .arg(size.height());
        return {};
    }
    QImage image = reader.read();
    if (image.isNull())
        why = QStringLiteral("%1 cannot be read as a picture: %2.").arg(path, reader.errorString());
    return image;
}

QString unique_name(const ReportTemplate& t, const QString& stem) {
    QSet<QString> taken;
    for (const ReportObject& o : t.objects)
        taken.insert(o.name.toLower());
    for (const Page& p : t.pages) {
        taken.insert(p.name.toLower());
        for (const Band& b : p.bands)
            taken.insert(b.name.toLower());
    }
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        if (!taken.contains(name.toLower()))
            return name;
    }
}

TemplatePtr with_new_object(const ReportTemplate& t, int page, NewObject kind,
                            const QRectF& page_rect, const QString& name, const QImage& picture,
                            QString& error) {
    if (page < 0 || size_t(page) >= t.pages.size()) {
        error = QStringLiteral("The template has no page %1").arg(page + 1);
        return nullptr;
    }
    XmlDocument doc = parse_xml(t.write(t.variables));
    XmlNode* page_element = page_node(doc.root, page);
    if (!doc.valid || !page_element) {
        error = QStringLiteral("The template cannot take a new object");
        return nullptr;
    }
    const Page& p = t.pages[size_t(page)];
    // The band whose printed area holds the object's corner takes it; else the page does.
    XmlNode* parent = page_element;
    QPointF origin(p.left_mm * kPixelsPerMm, p.top_mm * kPixelsPerMm);
    for (const Band& b : p.bands) {
        const QRectF area(b.origin, b.geometry.size());
        if (!b.visible || b.name.isEmpty() || !area.contains(page_rect.topLeft()))
            continue;
        for (XmlNode& c : page_element->children)
            if (c.name == b.class_name && c.value(QStringLiteral("Name")) == b.name) {
                parent = &c;
                origin = b.origin;
                break;
            }
        if (parent != page_element)
            break;
    }
    parent->children.push_back(
        new_element(kind, name, page_rect.translated(-origin).normalized(), picture));
    return reread(doc.root, error);
}

TemplatePtr without_object(const ReportTemplate& t, int index, QString& error) {
    const QByteArray bytes = t.write(t.variables);
    // Element numbers of the written tree, which may differ from those of `t` (a variable
    // list the file lacked is written first).
    const TemplatePtr written = ReportTemplate::read(bytes, error);
    if (!written || index < 0 || size_t(index) >= written->objects.size()) {
        if (error.isEmpty())
            error = QStringLiteral("There is no such object");
        return nullptr;
    }
    const int node = written->objects[size_t(index)].node_id;
    XmlDocument doc = parse_xml(bytes);
    int id = 0;
    const bool removed = visit_preorder(
        doc.root, id,
        [node](XmlNode& n, XmlNode* parent, int at) {
            if (at != node || !parent)
                return false;
            for (auto it = parent->children.begin(); it != parent->children.end(); ++it)
                if (&*it == &n) {
                    parent->children.erase(it);
                    return true;
                }
            return false;
        },
        nullptr);
    if (!removed) {
        error = QStringLiteral("The object cannot be found in the template");
        return nullptr;
    }
    return reread(doc.root, error);
}

History::History(TemplatePtr start) {
    m_states.push_back(std::move(start));
}

void History::commit(TemplatePtr next, const QString& merge_key) {
    const bool merge = !merge_key.isEmpty() && merge_key == m_merge_key &&
                       m_pos + 1 == int(m_states.size()) && m_pos != m_saved_pos;
    m_merge_key = merge_key;
    if (merge) {
        m_states[size_t(m_pos)] = std::move(next);
        return;
    }
    if (m_saved_pos > m_pos)
        m_saved_pos = -1; // the saved state was undone and is replaced: it cannot come back
    m_states.resize(size_t(m_pos) + 1);
    m_states.push_back(std::move(next));
    ++m_pos;
}

void History::undo() {
    m_merge_key.clear();
    if (can_undo())
        --m_pos;
}

void History::redo() {
    m_merge_key.clear();
    if (can_redo())
        ++m_pos;
}

void History::mark_saved() {
    m_saved_pos = m_pos;
    m_merge_key.clear();
}

} // namespace report::designer
