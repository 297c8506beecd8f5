// The about window's picture: a guilloche rosette, the fine line pattern that check paper
// carries against copying, drawn by the program so that it needs no image file.
#include "AboutUnit.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// One closed wave around the centre: the radius swings `petals` times per turn.
QPainterPath rosette(QPointF centre, qreal radius, qreal swing, int petals, qreal phase) {
    QPainterPath path;
    const int steps = 720;
    for (int i = 0; i <= steps; ++i) {
        const qreal t = 2 * M_PI * i / steps;
        const qreal r = radius + swing * std::sin(petals * t + phase);
        const QPointF p(centre.x() + r * std::cos(t), centre.y() + r * std::sin(t));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

} // namespace

QPixmap about_picture(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size / 2.0, size / 2.0);
    const qreal unit = size / 600.0;

    // Three bands of interlaced waves, each a little brighter towards the middle.
    struct Band {
        qreal radius, swing;
        int petals, lines;
        QColor colour;
    };
    const Band bands[] = {
        {250 * unit, 30 * unit, 18, 14, QColor(40, 110, 120, 150)},
        {175 * unit, 26 * unit, 12, 12, QColor(60, 150, 150, 170)},
        {100 * unit, 22 * unit, 8, 10, QColor(120, 40, 40, 190)},
    };
    for (const Band& band : bands) {
        p.setPen(QPen(band.colour, 0.9 * unit));
        for (int k = 0; k < band.lines; ++k) {
            // Phases spread over half a swing, so that the waves cross into a net.
            const qreal phase = M_PI * k / band.lines;
            p.drawPath(rosette(centre, band.radius, band.swing, band.petals, phase));
        }
    }
    // The rim and the hub.
    p.setPen(QPen(QColor(70, 160, 160, 200), 2 * unit));
    p.drawEllipse(centre, 292 * unit, 292 * unit);
    p.setPen(QPen(QColor(150, 50, 50, 220), 2 * unit));
    p.drawEllipse(centre, 50 * unit, 50 * unit);
    return pixmap;
}
