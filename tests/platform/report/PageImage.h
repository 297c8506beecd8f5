// A prepared page drawn onto an image at 150 dpi, as a preview draws it: the tests that look
// at what the starter templates put on paper share it.
#pragma once

#include "report/Report.h"

#include <QImage>
#include <QPainter>

inline QImage page_image(const report::Report& r, int index) {
    const QSizeF mm = r.page_size_mm(index);
    const double dots_per_mm = 150 / 25.4;
    QImage image(qRound(mm.width() * dots_per_mm), qRound(mm.height() * dots_per_mm),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dots_per_mm * 1000));
    image.setDotsPerMeterY(qRound(dots_per_mm * 1000));
    image.fill(Qt::white);
    QPainter p(&image);
    r.render_page(index, p);
    p.end();
    return image;
}
