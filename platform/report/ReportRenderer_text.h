#pragma once

// Text drawing of the renderer (ReportRenderer_text.cpp): texts are laid out once per distinct
// font, box size, alignment and text, exactly as QPainter::drawText(rect, flags, text) lays
// them out, and their glyphs are drawn in few large runs per page instead of one small run per
// line.

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QTextOption>
#include <vector>

class QPainter;
class QPaintDevice;

namespace report::detail {

// A text laid out in a box: glyphs with positions relative to the box's top-left corner.
struct LaidOutText {
    struct Run {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    std::vector<Run> runs;
    QRectF bounds;         // the text block, relative to the box's corner, as drawText sees it
    bool use_qt = false;   // a case left to QPainter::drawText itself
    quint64 last_used = 0; // the page that last drew it
};

struct TextKey {
    int font = 0;
    int flags = 0;
    double width = 0, height = 0;
    QString text;
    bool operator==(const TextKey&) const = default;
};
size_t qHash(const TextKey& key, size_t seed = 0);

class TextPainter {
public:
    // The painter's font for `font` on its device; the returned id names it in draw().
    int font_id(QPainter& p, const QFont& font);
    // Forgets fonts and texts when the device's resolution changed.
    void use_device(const QPaintDevice* device);
    void begin_page() { ++m_page; }

    // Draws `text` in `box` as QPainter::drawText(box, flags, text) with the font `font` and
    // the colour `color` would, possibly later (see flush()).
    void draw(QPainter& p, int font, const QColor& color, const QRectF& box, int flags,
              const QString& text);
    // Before anything else is drawn over `area`: draws the pending texts it would cover.
    void before_drawing(QPainter& p, const QRectF& area);
    // Draws every pending text; at the end of a page.
    void flush(QPainter& p);

private:
    struct Font {
        QFont original;
        QFont device_font;
        qreal leading = 0;
    };
    struct Batch {
        QRawFont font;
        QColor color;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    struct Pending {
        QRectF bounds;
        int batch;
    };

    const LaidOutText& laid_out(const QPainter& p, int font, const QRectF& box, int flags,
                                const QString& text);
    int batch_for(const QRawFont& font, const QColor& color);
    void draw_now(QPainter& p, const LaidOutText& t, int font, const QColor& color,
                  const QRectF& box, int flags, const QString& text);

    std::vector<Font> m_fonts;
    QHash<TextKey, LaidOutText> m_texts;
    std::vector<Batch> m_batches;
    std::vector<Pending> m_pending;
    int m_dpi_x = 0, m_dpi_y = 0;
    quint64 m_page = 0;
};

} // namespace report::detail
