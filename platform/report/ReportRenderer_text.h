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
#include <memory>
#include <vector>

class QFontMetricsF;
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

// Shaping of printable ASCII text in one font, learnt from Qt's own layout of a text that holds
// every ordered pair of those characters. For such text Qt gives one glyph a character, each
// advance depending on the character and the next one only (kerning), so a table of pairs
// reproduces its layout without shaping. A font that does more (ligatures, contextual forms),
// or whose layout of further texts the table does not predict to the last unit, is not used.
class AsciiShaper {
public:
    // False when the font cannot be shaped from pairs.
    bool learn(const QFont& device_font);
    // One line of printable ASCII without leading or trailing blanks: glyphs, positions from the
    // line's left end on its baseline (the line's top at 0), the natural width (what the glyphs
    // cover) and the advance (where a following glyph would go).
    bool shape(const QString& text, QList<quint32>& glyphs, QList<QPointF>& positions, qreal& width,
               qreal& advance) const;
    const QRawFont& font() const { return m_font; }
    qreal line_height() const { return m_line_height; }

private:
    bool predicts(const QFont& device_font, const QString& text) const;

    QRawFont m_font;
    std::vector<quint32> m_glyph;      // by character - 0x20
    std::vector<qreal> m_advance;      // by (character, next character), 95 x 95
    std::vector<qreal> m_last_advance; // by character, when it ends the text
    std::vector<qreal> m_overhang;     // by character ending the text: width beyond its advance
    qreal m_baseline = 0;
    qreal m_line_height = 0;
};

// Flags for QPainter::drawText(box, flags, text) that keep a text's first lines and its start
// in the box when the text does not fit: top- and left-aligned then.
int flags_keeping_start(const QFontMetricsF& metrics, const QRectF& box, int flags,
                        const QString& text);

// The room a text takes laid out as the renderer lays it out in a box of `box` (template
// pixels) with `flags`, in `font` as printed: every line (not only those the box shows), the
// widest line's natural width, the height of the block and the last line's natural width, in
// template pixels.
struct TextExtent {
    int lines = 0;
    qreal width = 0;
    qreal height = 0;
    qreal last_line_width = 0;
};
TextExtent measure_text(const QFont& font, const QSizeF& box, int flags, const QString& text);
// The advance of one character in `font` as printed, in template pixels.
qreal printed_advance(const QFont& font, QChar c);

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
        int layouts = 0; // texts laid out by Qt so far
        bool learnt = false;
        std::unique_ptr<AsciiShaper> ascii; // when the font's ASCII text shapes from pairs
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

    bool lay_out_ascii(const Font& f, const QRectF& box, int flags, const QString& text,
                       LaidOutText& t) const;
    void lay_out_with_qt(const Font& f, Qt::LayoutDirection direction, const QRectF& box, int flags,
                         const QString& text, LaidOutText& t) const;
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
