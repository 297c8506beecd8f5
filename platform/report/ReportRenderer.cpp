#include "report/ReportRenderer.h"

#include "report/PreparedPages.h"
#include "report/ReportRenderer_text.h"
#include "report/ReportTemplate.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace report {

QPageLayout page_layout(const Page& page) {
    const double w = std::min(page.paper_width_mm, page.paper_height_mm);
    const double h = std::max(page.paper_width_mm, page.paper_height_mm);
    const bool landscape = page.landscape || page.paper_width_mm > page.paper_height_mm;
    QPageSize size(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    if (page.paper_size == 1 && std::abs(w - 215.9) < 1 && std::abs(h - 279.4) < 1)
        size = QPageSize(QPageSize::Letter);
    else if (page.paper_size == 9 && std::abs(w - 210) < 1 && std::abs(h - 297) < 1)
        size = QPageSize(QPageSize::A4);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

namespace {

struct Scale {
    double sx = 0, sy = 0;
    QRectF rect(const QRectF& r) const {
        return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy);
    }
    double len(double px) const { return px * sx; }
    bool operator==(const Scale&) const = default;
};

QPen pen_of(const ReportObject& o, const Scale& s) {
    QPen pen(o.frame_color);
    pen.setWidthF(std::max(s.len(o.frame_width), 0.5));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// The edges of a frame as one path of open strokes: one drawing call, the same look as a line
// per edge.
QPainterPath frame_path(int typ, const QRectF& r) {
    QPainterPath path;
    auto edge = [&path](QPointF from, QPointF to) {
        path.moveTo(from);
        path.lineTo(to);
    };
    if (typ & 1)
        edge(r.topLeft(), r.bottomLeft());
    if (typ & 2)
        edge(r.topRight(), r.bottomRight());
    if (typ & 4)
        edge(r.topLeft(), r.topRight());
    if (typ & 8)
        edge(r.bottomLeft(), r.bottomRight());
    return path;
}

void draw_rotated_text(const ReportObject& o, const QString& text, const QRectF& r, QPainter& p,
                       const Scale& s) {
    p.setFont(o.qfont);
    p.setPen(o.font.color);
    const double gx = s.len(o.gap_x), gy = o.gap_y * s.sy;
    p.save();
    p.translate(r.center());
    p.rotate(-o.rotation);
    const bool sideways = (o.rotation / 90) % 2 != 0;
    const QSizeF size = sideways ? QSizeF(r.height(), r.width()) : r.size();
    const QRectF box(QPointF(-size.width() / 2, -size.height() / 2), size);
    const QRectF inside = box.adjusted(gx, gy, -gx, -gy);
    p.drawText(inside,
               detail::flags_keeping_start(QFontMetricsF(p.font()), inside, o.text_flags, text),
               text);
    p.restore();
}

void draw_shape(const ReportObject& o, const QRectF& r, QPainter& p, const Scale& s) {
    p.setPen(o.frame_color.alpha() ? pen_of(o, s) : QPen(Qt::NoPen));
    p.setBrush(o.fill.isValid() ? QBrush(o.fill) : QBrush(Qt::NoBrush));
    switch (o.shape) {
    case ShapeKind::RoundRectangle: {
        const double radius =
            s.len(o.curve > 0 ? o.curve * 2 : std::min(r.width(), r.height()) / 8 / s.sx);
        p.drawRoundedRect(r, radius, radius);
        break;
    }
    case ShapeKind::Ellipse:
        p.drawEllipse(r);
        break;
    case ShapeKind::Triangle:
        p.drawPolygon(
            QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
        break;
    case ShapeKind::Diamond:
        p.drawPolygon(
            QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                       QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
        break;
    default:
        p.drawRect(r);
    }
    p.setBrush(Qt::NoBrush);
}

void draw_picture(const ReportObject& o, const QRectF& r, QPainter& p, const Scale& s) {
    if (o.image.isNull())
        return;
    QSizeF size(s.len(o.image.width()), o.image.height() * s.sy);
    if (o.stretched) {
        size = o.keep_aspect ? size.scaled(r.size(), Qt::KeepAspectRatio) : r.size();
    }
    QPointF at = r.topLeft();
    if (o.center || (o.stretched && o.keep_aspect && o.center))
        at = QPointF(r.center().x() - size.width() / 2, r.center().y() - size.height() / 2);
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.drawImage(QRectF(at, size), o.image);
    p.restore();
}

// What the renderer works out once per object of a template on a device.
struct ObjectMemo {
    bool ready = false;
    QRectF rect;     // device units
    QRectF text_box; // the rect less the gaps
    QPen pen;        // frame, line and shape pen
    QPainterPath frame;
    QRectF ink;    // the rect grown by half the pen: what strokes may cover
    int font = -1; // the text painter's id of the object's font
};

} // namespace

struct RenderCache::Private {
    detail::TextPainter text;
    std::shared_ptr<const ReportTemplate> source;
    Scale scale;
    std::vector<ObjectMemo> objects;

    void use(const std::shared_ptr<const ReportTemplate>& t, const QPaintDevice* dev) {
        const Scale s{dev->logicalDpiX() / 96.0, dev->logicalDpiY() / 96.0};
        text.use_device(dev);
        if (t == source && s == scale)
            return;
        // Font ids belong to the device's fonts, which use_device() forgot with a new device.
        source = t;
        scale = s;
        objects.assign(t->objects.size(), ObjectMemo{});
    }

    const ObjectMemo& memo(int index, QPainter& p) {
        ObjectMemo& m = objects[size_t(index)];
        if (m.ready)
            return m;
        const ReportObject& o = source->objects[size_t(index)];
        m.rect = scale.rect(o.page_rect);
        const double gx = scale.len(o.gap_x), gy = o.gap_y * scale.sy;
        m.text_box = m.rect.adjusted(gx, gy, -gx, -gy);
        m.pen = pen_of(o, scale);
        if (o.frame_typ && o.frame_color.alpha())
            m.frame = frame_path(o.frame_typ, m.rect);
        const double half = m.pen.widthF() / 2;
        m.ink = m.rect.normalized().adjusted(-half, -half, half, half);
        if (o.kind == ObjectKind::Memo)
            m.font = text.font_id(p, o.qfont);
        m.ready = true;
        return m;
    }
};

RenderCache::RenderCache() : d(std::make_unique<Private>()) {}
RenderCache::~RenderCache() = default;

void render_page(const PreparedPage& prepared, QPainter& p) {
    RenderCache cache;
    render_page(prepared, p, cache);
}

void render_page(const PreparedPage& prepared, QPainter& p, RenderCache& cache) {
    if (!prepared.source || prepared.page < 0 ||
        size_t(prepared.page) >= prepared.source->pages.size())
        return;
    RenderCache::Private& c = *cache.d;
    c.use(prepared.source, p.device());
    const ReportTemplate& t = *prepared.source;
    const Page& page = t.pages[size_t(prepared.page)];
    detail::TextPainter& text = c.text;
    text.begin_page();
    p.setRenderHint(QPainter::Antialiasing, true);
    qsizetype next_text = 0;
    auto draw_frame = [&](const ObjectMemo& m) {
        if (m.frame.isEmpty())
            return;
        text.before_drawing(p, m.ink);
        p.setPen(m.pen);
        p.drawPath(m.frame);
    };
    auto draw = [&](int index) {
        const ReportObject& o = t.objects[size_t(index)];
        if (!o.visible)
            return;
        const ObjectMemo& m = c.memo(index, p);
        const QRectF& r = m.rect;
        switch (o.kind) {
        case ObjectKind::Memo: {
            const QString& value = o.has_variables
                                       ? prepared.texts.value(next_text++)
                                       : (o.parts.empty() ? QString() : o.parts[0].text);
            if (o.fill.isValid()) {
                text.before_drawing(p, r);
                p.fillRect(r, o.fill);
            }
            if (o.rotation % 360 == 0) {
                text.draw(p, m.font, o.font.color, m.text_box, o.text_flags, value);
            } else if (!value.isEmpty()) {
                text.flush(p);
                draw_rotated_text(o, value, r, p, c.scale);
            }
            draw_frame(m);
            break;
        }
        case ObjectKind::Line:
            text.before_drawing(p, m.ink);
            p.setPen(m.pen);
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ObjectKind::Shape:
            text.before_drawing(p, m.ink);
            draw_shape(o, r, p, c.scale);
            break;
        case ObjectKind::Picture:
            text.before_drawing(p, m.ink);
            if (o.fill.isValid())
                p.fillRect(r, o.fill);
            draw_picture(o, r, p, c.scale);
            draw_frame(m);
            break;
        case ObjectKind::Other:
            break;
        }
    };
    for (const Band& b : page.bands)
        for (int i : b.objects)
            draw(i);
    for (int i : page.objects)
        draw(i);
    text.flush(p);
}

} // namespace report
