#include "report/ReportRenderer.h"

#include "report/PreparedPages.h"
#include "report/ReportTemplate.h"

#include <QPaintDevice>
#include <QPainter>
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
    double sx, sy;
    QRectF rect(const QRectF& r) const {
        return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy);
    }
    double len(double px) const { return px * sx; }
};

QPen pen_of(const ReportObject& o, const Scale& s) {
    QPen pen(o.frame_color);
    pen.setWidthF(std::max(s.len(o.frame_width), 0.5));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void draw_frame(const ReportObject& o, const QRectF& r, QPainter& p, const Scale& s) {
    if (!o.frame_typ || !o.frame_color.alpha())
        return;
    p.setPen(pen_of(o, s));
    if (o.frame_typ & 1)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (o.frame_typ & 2)
        p.drawLine(r.topRight(), r.bottomRight());
    if (o.frame_typ & 4)
        p.drawLine(r.topLeft(), r.topRight());
    if (o.frame_typ & 8)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

void draw_text(const ReportObject& o, const QString& text, const QRectF& r, QPainter& p,
               const Scale& s) {
    if (text.isEmpty())
        return;
    p.setFont(o.qfont);
    p.setPen(o.font.color);
    const double gx = s.len(o.gap_x), gy = o.gap_y * s.sy;
    if (o.rotation % 360 == 0) {
        p.drawText(r.adjusted(gx, gy, -gx, -gy), o.text_flags, text);
        return;
    }
    p.save();
    p.translate(r.center());
    p.rotate(-o.rotation);
    const bool sideways = (o.rotation / 90) % 2 != 0;
    const QSizeF size = sideways ? QSizeF(r.height(), r.width()) : r.size();
    const QRectF box(QPointF(-size.width() / 2, -size.height() / 2), size);
    p.drawText(box.adjusted(gx, gy, -gx, -gy), o.text_flags, text);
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

} // namespace

void render_page(const PreparedPage& prepared, QPainter& p) {
    if (!prepared.source || prepared.page < 0 ||
        size_t(prepared.page) >= prepared.source->pages.size())
        return;
    const ReportTemplate& t = *prepared.source;
    const Page& page = t.pages[size_t(prepared.page)];
    const QPaintDevice* dev = p.device();
    const Scale s{dev->logicalDpiX() / 96.0, dev->logicalDpiY() / 96.0};
    p.setRenderHint(QPainter::Antialiasing, true);
    qsizetype next_text = 0;
    auto draw = [&](int index) {
        const ReportObject& o = t.objects[size_t(index)];
        if (!o.visible)
            return;
        const QRectF r = s.rect(o.page_rect);
        switch (o.kind) {
        case ObjectKind::Memo: {
            const QString& text = o.has_variables ? prepared.texts.value(next_text++)
                                                  : (o.parts.empty() ? QString() : o.parts[0].text);
            if (o.fill.isValid())
                p.fillRect(r, o.fill);
            draw_text(o, text, r, p, s);
            draw_frame(o, r, p, s);
            break;
        }
        case ObjectKind::Line:
            p.setPen(pen_of(o, s));
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ObjectKind::Shape:
            draw_shape(o, r, p, s);
            break;
        case ObjectKind::Picture:
            if (o.fill.isValid())
                p.fillRect(r, o.fill);
            draw_picture(o, r, p, s);
            draw_frame(o, r, p, s);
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
}

} // namespace report
