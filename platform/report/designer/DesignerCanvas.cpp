/*
 * Paints one page of a template at a chosen zoom and turns mouse and key input into signals that
 * ask for changes; the template it was given is not altered here. set_template keeps that
 * template, a readable variant of it, and the one being painted, which during a drag is a trial
 * copy. A press records the starting point and rectangle, moves build trial copies from them, and
 * the release drops the trial and emits the new rectangle. The new place therefore stays on screen
 * only once a changed template comes back through set_template. The selection is an index into the
 * template's objects, with -1 for none.
 */
#include "report/designer/DesignerCanvas.h"

#include "report/Fonts.h"
#include "report/PreparedPages.h"
#include "report/ReportRenderer.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace report::designer {
namespace {

// Not multiplied by the zoom. sizeHint, to_page, to_widget and paintEvent all rely on this, so a
// change to how the border is applied has to be made in all four.
constexpr double kBorder = 24;   // screen pixels of desk around the paper
constexpr double kHandle = 7;    // screen pixels of a resize handle
constexpr double kMinHit = 6;    // screen pixels: thin lines still take a click
constexpr double kDragStart = 3; // screen pixels before a press becomes a drag
const QColor kUnknownColor(0xD0, 0x20, 0x20);

// The template as the page shows it. A text in the MICR font that names variables would show
// the letters of its references as MICR symbols; the page shows such texts in a plain font of
// the same size, so they can be read (the preview shows them as they print).
TemplatePtr readable(TemplatePtr t) {
    if (!t)
        return t;
    auto unreadable = [](const ReportObject& o) {
        return o.kind == ObjectKind::Memo && o.has_variables &&
               o.font.family.compare(QLatin1String(kMicrFamily), Qt::CaseInsensitive) == 0;
    };
    // With nothing to replace, the same shared template goes back and no copy is made, which
    // matters because a drag calls this on its mouse moves.
    if (std::none_of(t->objects.begin(), t->objects.end(), unreadable))
        return t;
    // The font is changed in a copy because edits start from m_template, which must keep the font
    // the text prints in.
    auto shown = std::make_shared<ReportTemplate>(*t);
    for (ReportObject& o : shown->objects) {
        if (!unreadable(o))
            continue;
        o.qfont.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
        // Smaller where the references are longer than the box (template pixels are 1/96 in).
        const double room = o.page_rect.width() - 2 * o.gap_x;
        // The advance is measured at the font's own resolution: 240 pixels at 120 dpi become 192
        // template pixels, comparable with the box.
        const double wide = QFontMetricsF(o.qfont).horizontalAdvance(o.text) * 96.0 /
                            QFontMetricsF(o.qfont).fontDpi();
        // A 12 point text twice as wide as its room becomes 6 points. The floor of 4 points means
        // a very long text can still overflow, and a box with no room inside its gaps keeps its
        // size.
        if (wide > room && room > 0)
            o.qfont.setPointSizeF(std::max(4.0, o.qfont.pointSizeF() * room / wide));
    }
    return shown;
}

} // namespace

DesignerCanvas::DesignerCanvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves with no button held would not arrive, and neither the pointer
    // position nor the resize cursors would follow the mouse.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
}

// Ends a running drag and falls back to the first page when the new template lacks the current
// one. The selection is kept by index, not by object: after a deletion from five objects, index 4
// becomes -1, while index 2 stays and may now mean another object. No selection_changed is
// emitted, so the caller has to bring its own views into line.
void DesignerCanvas::set_template(TemplatePtr t) {
    m_template = std::move(t);
    m_readable = readable(m_template);
    m_shown = m_readable;
    m_dragging = false;
    if (!m_template || m_page >= int(m_template->pages.size()))
        m_page = 0;
    if (m_template && (m_selected < 0 || size_t(m_selected) >= m_template->objects.size()))
        m_selected = -1;
    updateGeometry();
    // updateGeometry merely notifies a layout; the explicit resize gives the widget its new size
    // where no layout manages it.
    resize(sizeHint());
    update();
}

// The indices refer to the template's objects and may come in any order. set_template does not
// clear them, so they need renewing when objects are added or removed.
void DesignerCanvas::set_marked(std::vector<int> indices) {
    m_marked = std::move(indices);
    update();
}

// The page must exist in the template, since painting indexes the pages with it unchecked. The
// selection is dropped without a signal, unlike in select.
void DesignerCanvas::set_page(int page) {
    m_page = page;
    m_selected = -1;
    updateGeometry();
    resize(sizeHint());
    update();
}

void DesignerCanvas::set_zoom(double zoom) {
    // The lower bound also keeps the zoom away from zero, by which to_page, hit_rect and
    // paintEvent divide.
    m_zoom = std::clamp(zoom, 0.25, 8.0);
    updateGeometry();
    resize(sizeHint());
    update();
}

void DesignerCanvas::select(int index) {
    // Selecting the same object again emits nothing, so a listener that answers the signal by
    // calling select with that index does not start a loop.
    if (index == m_selected)
        return;
    m_selected = index;
    update();
    emit selection_changed(index);
}

QRectF DesignerCanvas::paper_rect() const {
    // An A4 sheet stands in when there is no page, so the canvas still has a size and a paper to
    // paint.
    if (!m_template || m_template->pages.empty())
        return QRectF(0, 0, 210 * kPixelsPerMm, 297 * kPixelsPerMm);
    const Page& p = m_template->pages[size_t(m_page)];
    return QRectF(0, 0, p.paper_width_mm * kPixelsPerMm, p.paper_height_mm * kPixelsPerMm);
}

QSize DesignerCanvas::sizeHint() const {
    const QRectF paper = paper_rect();
    return QSize(int(paper.width() * m_zoom + 2 * kBorder),
                 int(paper.height() * m_zoom + 2 * kBorder));
}

// The inverse of to_widget: at zoom 2, widget x 124 is page x (124 - 24) / 2 = 50.
QPointF DesignerCanvas::to_page(const QPointF& w) const {
    return QPointF((w.x() - kBorder) / m_zoom, (w.y() - kBorder) / m_zoom);
}

QPointF DesignerCanvas::to_widget(const QPointF& p) const {
    return QPointF(p.x() * m_zoom + kBorder, p.y() * m_zoom + kBorder);
}

QRectF DesignerCanvas::hit_rect(int index) const {
    QRectF r = m_shown->objects[size_t(index)].page_rect.normalized();
    const double min = kMinHit / m_zoom;
    if (r.width() < min)
        r.adjust(-(min - r.width()) / 2, 0, (min - r.width()) / 2, 0);
    if (r.height() < min)
        r.adjust(0, -(min - r.height()) / 2, 0, (min - r.height()) / 2);
    return r;
}

int DesignerCanvas::object_at(const QPointF& page_point) const {
    if (!m_shown)
        return -1;
    const std::vector<int> order = objects_of_page(*m_shown, m_page);
    // The object drawn last lies on top; a small object inside a larger one wins.
    int best = -1;
    double best_area = 0;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const QRectF r = hit_rect(*it);
        if (!r.contains(page_point))
            continue;
        const double area = r.width() * r.height();
        // A 20 by 10 box inside a 100 by 50 one wins with 200 against 5000, whichever lies on top.
        // The strict comparison leaves equal areas to the object met first, the topmost.
        if (best < 0 || area < best_area) {
            best = *it;
            best_area = area;
        }
    }
    return best;
}

// Takes the rectangle in widget coordinates, so handles keep their screen size at any zoom.
QRectF DesignerCanvas::handle_box(const QRectF& r, Handle h) const {
    QPointF c;
    switch (h) {
    case TopLeft:
        c = r.topLeft();
        break;
    case Top:
        c = QPointF(r.center().x(), r.top());
        break;
    case TopRight:
        c = r.topRight();
        break;
    case Right:
        c = QPointF(r.right(), r.center().y());
        break;
    case BottomRight:
        c = r.bottomRight();
        break;
    case Bottom:
        c = QPointF(r.center().x(), r.bottom());
        break;
    case BottomLeft:
        c = r.bottomLeft();
        break;
    case Left:
        c = QPointF(r.left(), r.center().y());
        break;
    case None:
        break;
    }
    return QRectF(c.x() - kHandle / 2, c.y() - kHandle / 2, kHandle, kHandle);
}

DesignerCanvas::Handle DesignerCanvas::handle_at(const QPointF& w) const {
    if (!m_shown || m_selected < 0)
        return None;
    const QRectF page_rect = m_shown->objects[size_t(m_selected)].page_rect.normalized();
    const QRectF r(to_widget(page_rect.topLeft()), to_widget(page_rect.bottomRight()));
    // Relies on the handles being declared in one run from TopLeft to Left, as does the drawing
    // loop in paintEvent. The margin makes the target 11 pixels wide; where targets overlap on a
    // tiny object, the earlier handle wins.
    for (int h = TopLeft; h <= Left; ++h)
        if (handle_box(r, Handle(h)).adjusted(-2, -2, 2, 2).contains(w))
            return Handle(h);
    return None;
}

double DesignerCanvas::snapped(double px, double unmoved) const {
    if (!m_snap)
        return px;
    // Rounds to the nearest whole millimetre: 12.4 mm goes to 12. Returning the old digits for an
    // unchanged line lets the release recognise a drag that ended where it began.
    const double on_grid = std::round(px / kPixelsPerMm) * kPixelsPerMm;
    // A coordinate the drag left on its grid line keeps its own digits.
    return std::abs(on_grid - unmoved) < 1e-3 ? unmoved : on_grid;
}

QRectF DesignerCanvas::dragged_rect(const QPointF& at) const {
    // The object follows the mouse only as far as the paper's edges, as the edit will keep it.
    return kept_on_paper(*m_template, m_selected, unclamped_rect(at));
}

QRectF DesignerCanvas::unclamped_rect(const QPointF& at) const {
    // Measured from the press, not from the previous move, so rounding does not add up and moving
    // back restores the starting rectangle.
    const QPointF delta = at - m_press_page;
    QRectF r = m_press_rect;
    if (m_handle == None) {
        // The top left corner snaps and the size is kept, so the right and bottom edges may lie
        // off the grid.
        r.moveTopLeft(QPointF(snapped(r.left() + delta.x(), r.left()),
                              snapped(r.top() + delta.y(), r.top())));
        return r;
    }
    // A corner handle passes two of these four tests, a side handle one. An edge stops at the
    // opposite one: with left 10 and right 50, pulling left by 60 gives 50 and width 0, never an
    // inverted rectangle.
    if (m_handle == TopLeft || m_handle == Left || m_handle == BottomLeft)
        r.setLeft(std::min(snapped(r.left() + delta.x(), r.left()), r.right()));
    if (m_handle == TopRight || m_handle == Right || m_handle == BottomRight)
        r.setRight(std::max(snapped(r.right() + delta.x(), r.right()), r.left()));
    if (m_handle == TopLeft || m_handle == Top || m_handle == TopRight)
        r.setTop(std::min(snapped(r.top() + delta.y(), r.top()), r.bottom()));
    if (m_handle == BottomLeft || m_handle == Bottom || m_handle == BottomRight)
        r.setBottom(std::max(snapped(r.bottom() + delta.y(), r.bottom()), r.top()));
    return r;
}

void DesignerCanvas::draw_grid(QPainter& p) const {
    const QRectF paper = paper_rect();
    const double step_px = kPixelsPerMm * m_zoom;
    // Millimetre lines only where they are far enough apart to help; centimetres always.
    const bool fine = step_px >= 4;
    const QPen mm_pen(QColor(0xE8, 0xEE, 0xF6), 0);
    const QPen cm_pen(QColor(0xC8, 0xD4, 0xE6), 0);
    const int columns = int(paper.width() / kPixelsPerMm);
    const int rows = int(paper.height() / kPixelsPerMm);
    for (int i = 1; i <= columns; ++i) {
        if (!fine && i % 10)
            continue;
        p.setPen(i % 10 ? mm_pen : cm_pen);
        p.drawLine(QPointF(i * kPixelsPerMm, 0), QPointF(i * kPixelsPerMm, paper.height()));
    }
    for (int j = 1; j <= rows; ++j) {
        if (!fine && j % 10)
            continue;
        p.setPen(j % 10 ? mm_pen : cm_pen);
        p.drawLine(QPointF(0, j * kPixelsPerMm), QPointF(paper.width(), j * kPixelsPerMm));
    }
}

void DesignerCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.translate(kBorder, kBorder);
    p.scale(m_zoom, m_zoom);
    const QRectF paper = paper_rect();
    // Drawn before the white paper, which covers all but a strip at the right and bottom; dividing
    // by the zoom keeps that strip 3 screen pixels wide.
    p.fillRect(paper.translated(3 / m_zoom, 3 / m_zoom), QColor(0x50, 0x50, 0x50));
    p.fillRect(paper, Qt::white);
    draw_grid(p);
    if (!m_shown || m_shown->pages.empty())
        return;
    const Page& page = m_shown->pages[size_t(m_page)];
    const QRectF margins(page.left_mm * kPixelsPerMm, page.top_mm * kPixelsPerMm,
                         paper.width() - (page.left_mm + page.right_mm) * kPixelsPerMm,
                         paper.height() - (page.top_mm + page.bottom_mm) * kPixelsPerMm);
    QPen margin_pen(QColor(0x40, 0x70, 0xC0), 0, Qt::DashLine);
    p.setPen(margin_pen);
    p.drawRect(margins);

    // The objects as they print, their texts showing what they ask for.
    PreparedPage shown;
    shown.source = m_shown;
    shown.page = m_page;
    const std::vector<int> order = objects_of_page(*m_shown, m_page);
    for (int i : order) {
        const ReportObject& o = m_shown->objects[size_t(i)];
        // Texts are added without their object's index, so their position is what ties them to the
        // objects; the filter and the page order both matter.
        if (o.visible && o.has_variables)
            shown.texts.append(o.text);
    }
    p.save();
    // The renderer scales by the device's resolution; the widget's is taken as 96 an inch.
    const double dpi = logicalDpiX();
    // At 120 dpi this scales by 0.8, cancelling the renderer's 1.25. The restore afterwards
    // matters because the boxes below are in page pixels again.
    p.scale(96.0 / dpi, 96.0 / logicalDpiY());
    render_page(shown, p);
    p.restore();

    // Every object's box (lines, empty texts and hidden objects stay findable), and the kinds
    // the designer keeps but does not draw.
    for (int i : order) {
        const ReportObject& o = m_shown->objects[size_t(i)];
        const QRectF r = o.page_rect.normalized();
        if (o.kind == ObjectKind::Other) {
            p.fillRect(r, QBrush(QColor(0xB0, 0xB0, 0xB0), Qt::BDiagPattern));
            p.setPen(QPen(Qt::darkGray, 0));
            p.drawText(r, Qt::AlignCenter, o.class_name);
        }
        p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 0, Qt::DotLine));
        p.drawRect(r);
    }
    // A text naming an unknown variable prints nothing there: its box is outlined in red.
    for (int i : order)
        if (std::find(m_marked.begin(), m_marked.end(), i) != m_marked.end()) {
            p.setPen(QPen(kUnknownColor, 2 / m_zoom, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(m_shown->objects[size_t(i)].page_rect.normalized());
        }
    if (m_selected >= 0 && size_t(m_selected) < m_shown->objects.size() &&
        placement_of(*m_shown, m_selected).page == m_page) {
        const QRectF r = m_shown->objects[size_t(m_selected)].page_rect.normalized();
        // From here on drawing is in widget coordinates, so the frame and handles do not grow with
        // the zoom; anything in page units has to be drawn before this.
        p.resetTransform();
        const QRectF w(to_widget(r.topLeft()), to_widget(r.bottomRight()));
        p.setPen(QPen(QColor(0x20, 0x60, 0xE0), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(w);
        p.setBrush(QColor(0x20, 0x60, 0xE0));
        for (int h = TopLeft; h <= Left; ++h)
            p.drawRect(handle_box(w, Handle(h)));
    }
}

void DesignerCanvas::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (event->button() != Qt::LeftButton || !m_template)
        return;
    const QPointF w = event->position();
    // Handles are tried before objects because they stick out of the selected box and may cover a
    // neighbour, which would otherwise take the selection.
    m_handle = handle_at(w);
    if (m_handle == None)
        select(object_at(to_page(w)));
    m_dragging = false;
    m_press_page = to_page(w);
    // Both the drag arithmetic and the check for a real change on release start from this
    // rectangle.
    if (m_selected >= 0)
        m_press_rect = m_template->objects[size_t(m_selected)].page_rect.normalized();
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = to_page(event->position());
    emit pointer_moved(at);
    if (!(event->buttons() & Qt::LeftButton) || m_selected < 0 || !m_template) {
        const Handle h = handle_at(event->position());
        setCursor(h == TopLeft || h == BottomRight   ? Qt::SizeFDiagCursor
                  : h == TopRight || h == BottomLeft ? Qt::SizeBDiagCursor
                  : h == Left || h == Right          ? Qt::SizeHorCursor
                  : h == Top || h == Bottom          ? Qt::SizeVerCursor
                                                     : Qt::ArrowCursor);
        return;
    }
    // The distance is turned back into screen pixels: at zoom 2, 1.4 page pixels count as 2.8 and
    // are still a click. Once a drag has begun, the threshold no longer applies.
    if (!m_dragging && (at - m_press_page).manhattanLength() * m_zoom < kDragStart)
        return;
    m_dragging = true;
    m_shown = readable(with_page_rect(*m_template, m_selected, dragged_rect(at)));
    update();
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_dragging || m_selected < 0)
        return;
    m_dragging = false;
    // Computed afresh, as the button may come up at a point no move event reported.
    const QRectF r = dragged_rect(to_page(event->position()));
    // The trial goes before the signal, so if no new template is set in answer, the object returns
    // to its old place.
    m_shown = m_readable;
    if (r != m_press_rect)
        emit geometry_edited(m_selected, r);
    update();
}

void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    const int index = object_at(to_page(event->position()));
    if (index >= 0) {
        // Selecting first means listeners already know the object when the request to edit its
        // text arrives.
        select(index);
        emit text_edit_requested(index);
    }
}

void DesignerCanvas::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && m_selected >= 0) {
        emit delete_requested();
        return;
    }
    QPointF step;
    switch (event->key()) {
    case Qt::Key_Left:
        step = QPointF(-1, 0);
        break;
    case Qt::Key_Right:
        step = QPointF(1, 0);
        break;
    case Qt::Key_Up:
        step = QPointF(0, -1);
        break;
    case Qt::Key_Down:
        step = QPointF(0, 1);
        break;
    default:
        // Other keys go to the base class, which leaves them unaccepted so that the parent can
        // handle them.
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_selected < 0 || !m_template)
        return;
    // A millimetre a press; Ctrl for a tenth of one; Shift resizes instead of moving.
    const double amount = kPixelsPerMm * (event->modifiers() & Qt::ControlModifier ? 0.1 : 1);
    QRectF r = m_template->objects[size_t(m_selected)].page_rect.normalized();
    if (event->modifiers() & Qt::ShiftModifier) {
        // The top left corner stays put while the right or bottom edge moves, and the size stops
        // at zero.
        r.setWidth(std::max(0.0, r.width() + step.x() * amount));
        r.setHeight(std::max(0.0, r.height() + step.y() * amount));
    } else {
        r.translate(step * amount);
    }
    // Key steps are neither snapped nor clamped here. Each starts from m_template, so repeated
    // presses add up only if the new template has been set in between.
    emit geometry_edited(m_selected, r);
}

} // namespace report::designer
