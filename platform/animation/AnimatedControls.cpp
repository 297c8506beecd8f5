#include "animation/AnimatedControls.h"

#include <QPainter>

MovableLayout::MovableLayout(QWidget* parent) : QWidget(parent) {}

void MovableLayout::setPositionY(qreal value) {
    move(x(), qRound(value) - m_origin.y());
}

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ImageControl::set_bitmap(const QPixmap& bitmap) {
    m_bitmap = bitmap;
    m_source = nullptr;
    update();
}

void ImageControl::set_bitmap_source(std::function<QPixmap(int)> draw) {
    m_bitmap = QPixmap();
    m_source = std::move(draw);
    update();
}

void ImageControl::set_scale(qreal scale) {
    m_scale = scale;
    update();
}

void ImageControl::setRotationAngle(qreal degrees) {
    m_angle = degrees;
    update();
}

void ImageControl::paintEvent(QPaintEvent*) {
    if (m_source) {
        m_bitmap = m_source(width());
        m_source = nullptr;
    }
    if (m_bitmap.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaled from the top-left corner, turned about the middle of the scaled picture.
    const QPointF middle(width() * m_scale / 2, height() * m_scale / 2);
    p.translate(middle);
    p.rotate(m_angle);
    p.scale(m_scale, m_scale);
    p.drawPixmap(QRectF(-width() / 2.0, -height() / 2.0, width(), height()), m_bitmap,
                 m_bitmap.rect());
}

GaussianBlurEffect::GaussianBlurEffect(QObject* parent) : QGraphicsBlurEffect(parent) {
    setBlurHints(QGraphicsBlurEffect::AnimationHint);
    setBlurAmount(1.0);
}

void GaussianBlurEffect::setBlurAmount(qreal amount) {
    m_amount = amount;
    setBlurRadius(amount * kPixelsPerAmount);
}
