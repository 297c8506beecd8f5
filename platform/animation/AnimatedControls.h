#pragma once

#include <functional>

#include <QGraphicsBlurEffect>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

// Stand-ins for the toolkit's layout, picture and blur effect, with the number properties
// that float animations move.

// A layout that holds controls and is moved as a whole. The toolkit's layouts show children
// that stand outside their own rectangle; a Qt widget clips them. So the widget is made large
// enough for its children, and `origin` says where the layout's own corner lies inside it:
// PositionY is the layout's own vertical position in its parent.
class MovableLayout : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal PositionY READ PositionY WRITE setPositionY)
public:
    explicit MovableLayout(QWidget* parent = nullptr);

    void set_origin(const QPoint& origin) { m_origin = origin; }
    QPoint origin() const { return m_origin; }
    qreal PositionY() const { return y() + m_origin.y(); }
    void setPositionY(qreal value);

private:
    QPoint m_origin;
};

// A square picture drawn scaled and turned about its centre; it never takes the mouse.
class ImageControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal RotationAngle READ RotationAngle WRITE setRotationAngle)
public:
    explicit ImageControl(QWidget* parent = nullptr);

    void set_bitmap(const QPixmap& bitmap);
    // A picture drawn by `draw` (given the control's width) when the control is first painted,
    // so that a window made at start-up and seldom shown does not draw it at start-up.
    void set_bitmap_source(std::function<QPixmap(int)> draw);
    void set_scale(qreal scale);
    qreal scale() const { return m_scale; }
    qreal RotationAngle() const { return m_angle; }
    void setRotationAngle(qreal degrees);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_bitmap;
    std::function<QPixmap(int)> m_source;
    qreal m_scale = 1.0;
    qreal m_angle = 0.0;
};

// A blur whose strength is a "blur amount": one unit is a few pixels of blur radius.
class GaussianBlurEffect : public QGraphicsBlurEffect {
    Q_OBJECT
    Q_PROPERTY(qreal BlurAmount READ BlurAmount WRITE setBlurAmount)
public:
    static constexpr qreal kPixelsPerAmount = 4.0;

    explicit GaussianBlurEffect(QObject* parent = nullptr);
    qreal BlurAmount() const { return m_amount; }
    void setBlurAmount(qreal amount);

private:
    qreal m_amount = 1.0;
};
