#pragma once

// The designer's page: the paper at a zoom, its margins and a millimetre grid, the objects as
// they print (texts show their [Name] references), and the selected object with its handles.
// Objects are selected with the mouse and moved or resized with the mouse and the arrow keys;
// each finished move or resize is reported as one edit.

#include "report/designer/TemplateEdits.h"

#include <QWidget>
#include <vector>

namespace report::designer {

class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignerCanvas(QWidget* parent = nullptr);

    void set_template(TemplatePtr t);
    void set_page(int page);
    int page() const { return m_page; }
    void set_zoom(double zoom); // 1 = 96 screen pixels an inch
    double zoom() const { return m_zoom; }
    void set_snap(bool on) { m_snap = on; }
    // Objects drawn with a warning outline (texts naming variables the report does not have).
    void set_marked(std::vector<int> indices);
    const std::vector<int>& marked() const { return m_marked; }
    bool snap() const { return m_snap; }

    int selected() const { return m_selected; }
    void select(int index);

    // Page pixels of a point of the widget, and back.
    QPointF to_page(const QPointF& widget_point) const;
    QPointF to_widget(const QPointF& page_point) const;

    QSize sizeHint() const override;

signals:
    void selection_changed(int index);
    // A move or resize ended: the object's new rectangle in page pixels.
    void geometry_edited(int index, const QRectF& page_rect);
    void delete_requested();
    void text_edit_requested(int index);
    void pointer_moved(const QPointF& page_point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum Handle { None = -1, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

    QRectF paper_rect() const; // page pixels
    QRectF hit_rect(int index) const;
    int object_at(const QPointF& page_point) const;
    Handle handle_at(const QPointF& widget_point) const;
    QRectF handle_box(const QRectF& widget_rect, Handle h) const;
    // A dragged coordinate on the millimetre grid (when snapping), from where it started.
    double snapped(double page_px, double unmoved) const;
    QRectF dragged_rect(const QPointF& page_point) const;
    QRectF unclamped_rect(const QPointF& page_point) const;
    void draw_grid(QPainter& p) const;

    TemplatePtr m_template;
    TemplatePtr m_readable; // the template as the page draws it
    TemplatePtr m_shown;    // the same, with the object being dragged at its new place
    int m_page = 0;
    double m_zoom = 1.5;
    bool m_snap = true;
    int m_selected = -1;
    std::vector<int> m_marked;

    // Dragging
    Handle m_handle = None;
    bool m_dragging = false;
    QPointF m_press_page;
    QRectF m_press_rect;
};

} // namespace report::designer
