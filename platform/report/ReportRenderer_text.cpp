#include "report/ReportRenderer_text.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <optional>

namespace report::detail {
namespace {

// Laid-out texts kept at most; a long run of distinct checks must not grow the cache for ever.
// Texts the current page drew stay when it is pruned.
constexpr qsizetype kMaxTexts = 1024;

// The flags whose layout we reproduce; anything else is left to QPainter::drawText.
constexpr int kOwnFlags = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop |
                          Qt::AlignBottom | Qt::AlignVCenter | Qt::TextWordWrap;

bool right_to_left(QChar c) {
    if (c.unicode() < 0x0590)
        return false;
    switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
        return true;
    default:
        return false;
    }
}

// Cases whose drawing we leave to Qt: decorations, justification, right-to-left text, text with
// length variants, and painters that are transformed. What is left lays out left to right
// whether the painter's direction is automatic or left to right.
bool leave_to_qt(const QPainter& p, const QFont& font, int flags, const QString& text) {
    if ((flags & ~kOwnFlags) != 0 || font.underline() || font.strikeOut() || font.overline())
        return true;
    if (p.worldTransform().type() != QTransform::TxNone || p.layoutDirection() == Qt::RightToLeft)
        return true;
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() == 0x9c || right_to_left(c); });
}

void add_run(LaidOutText& t, const QGlyphRun& run, QPointF offset) {
    auto same = std::find_if(t.runs.begin(), t.runs.end(),
                             [&](const LaidOutText::Run& r) { return r.font == run.rawFont(); });
    if (same == t.runs.end())
        same = t.runs.insert(t.runs.end(), LaidOutText::Run{run.rawFont(), {}, {}});
    same->glyphs.append(run.glyphIndexes());
    for (const QPointF& at : run.positions())
        same->positions.append(at + offset);
}

} // namespace

size_t qHash(const TextKey& key, size_t seed) {
    return qHashMulti(seed, key.text, key.font, key.flags, key.width, key.height);
}

void TextPainter::use_device(const QPaintDevice* device) {
    if (device->logicalDpiX() == m_dpi_x && device->logicalDpiY() == m_dpi_y)
        return;
    m_dpi_x = device->logicalDpiX();
    m_dpi_y = device->logicalDpiY();
    m_fonts.clear();
    m_texts.clear();
}

int TextPainter::font_id(QPainter& p, const QFont& font) {
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].original == font)
            return int(i);
    // The painter's own resolution of the font for its device, so that the layout uses the
    // very font drawText would.
    p.setFont(font);
    Font& added = m_fonts.emplace_back();
    added.original = font;
    added.device_font = p.font();
    added.leading = QFontMetricsF(p.font()).leading();
    return int(m_fonts.size() - 1);
}

namespace {

// Where drawText puts a block of lines in its box: at the top, bottom or middle, at the left,
// right or centre. (Each line is then aligned on its own; see line_offset().)
// A block taller or wider than its box starts at the box's top and left edge, whatever its
// alignment: what the box cuts off is the end of a text, never its first lines or its start
// (a bottom-aligned memo of three lines in a box of two keeps its first line).
QPointF block_offset(const QSizeF& box, int flags, qreal width, qreal height) {
    qreal x = 0, y = 0;
    if (flags & Qt::AlignBottom)
        y = box.height() - height;
    else if (flags & Qt::AlignVCenter)
        y = (box.height() - height) / 2;
    if (flags & Qt::AlignRight)
        x = box.width() - width;
    else if (flags & Qt::AlignHCenter)
        x = (box.width() - width) / 2;
    return {qMax<qreal>(0, x), qMax<qreal>(0, y)};
}

qreal line_offset(const QSizeF& box, int flags, qreal advance) {
    if (flags & Qt::AlignRight)
        return qMax<qreal>(0, box.width() - advance);
    if (flags & Qt::AlignHCenter)
        return qMax<qreal>(0, (box.width() - advance) / 2);
    return 0;
}

// drawText's text: carriage returns and tabs print as blanks, line feeds break lines.
QString shown_text(const QString& text) {
    QString shown = text;
    for (QChar& c : shown) {
        if (c == u'\r' || c == u'\t')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    return shown;
}

// Texts of a font laid out by Qt before its ASCII shaping is learnt: a short job never pays
// for the learning.
constexpr int kLearnAfter = 64;

} // namespace

// Lines of plain ASCII text in a font whose shaping is known: the layout drawText would make
// (see lay_out_with_qt), without shaping. False when the text is not such lines, or when a
// line might wrap.
bool TextPainter::lay_out_ascii(const Font& f, const QRectF& box, int flags, const QString& text,
                                LaidOutText& t) const {
    struct Line {
        QList<quint32> glyphs;
        QList<QPointF> positions;
        qreal advance = 0, top = 0;
    };
    std::vector<Line> lines;
    const qreal line_height = f.ascii->line_height();
    qreal height = -f.leading, width = 0;
    for (QStringView part : QStringView(text).split(QChar::LineSeparator)) {
        Line line;
        qreal natural = 0;
        if (!f.ascii->shape(part.toString(), line.glyphs, line.positions, natural, line.advance))
            return false;
        // A line near the width of its box may wrap or not by rules of Qt's own; Qt decides.
        if ((flags & Qt::TextWordWrap) && natural + line_height > box.width())
            return false;
        height = qCeil(height + f.leading);
        line.top = height;
        height += line_height;
        width = qMax(width, natural);
        lines.push_back(std::move(line));
        if (height >= box.height())
            break;
    }
    const QPointF block = block_offset(box.size(), flags, width, height);
    t.bounds = QRectF(block, QSizeF(width, height));
    LaidOutText::Run run{f.ascii->font(), {}, {}};
    for (const Line& line : lines) {
        const QPointF shift(line_offset(box.size(), flags, line.advance), block.y() + line.top);
        run.glyphs.append(line.glyphs);
        for (const QPointF& at : line.positions)
            run.positions.append(at + shift);
    }
    t.runs.push_back(std::move(run));
    return true;
}

// The layout of QPainter::drawText(rect, flags, text) for the flags in kOwnFlags: lines one
// leading apart on whole device units, laid out until the box is full, the block aligned in the
// box, each line aligned on its own.
void TextPainter::lay_out_with_qt(const Font& f, Qt::LayoutDirection direction, const QRectF& box,
                                  int flags, const QString& text, LaidOutText& t) const {
    QTextLayout layout(text, f.device_font);
    layout.setCacheEnabled(true); // keeps the shaping of the layout for glyphRuns()
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    const qreal line_width = (flags & Qt::TextWordWrap) ? qMax<qreal>(0, box.width()) : 0x01000000;
    qreal height = -f.leading, width = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(line_width);
        height = qCeil(height + f.leading); // lines start on whole device units
        line.setPosition(QPointF(0., height));
        height += line.ascent() + line.descent();
        width = qMax(width, line.naturalTextWidth());
        if (height >= box.height())
            break;
    }
    layout.endLayout();
    const QPointF block = block_offset(box.size(), flags, width, height);
    t.bounds = QRectF(block, QSizeF(width, height));
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const QPointF shift(line_offset(box.size(), flags, line.horizontalAdvance()), block.y());
        for (const QGlyphRun& run : line.glyphRuns())
            add_run(t, run, shift);
    }
}

const LaidOutText& TextPainter::laid_out(const QPainter& p, int font, const QRectF& box, int flags,
                                         const QString& text) {
    TextKey key{font, flags, box.width(), box.height(), text};
    auto hit = m_texts.find(key);
    if (hit != m_texts.end()) {
        hit->last_used = m_page;
        return *hit;
    }
    if (m_texts.size() >= kMaxTexts)
        m_texts.removeIf([this](const auto& entry) { return entry.value().last_used != m_page; });

    LaidOutText t;
    t.last_used = m_page;
    Font& f = m_fonts[size_t(font)];
    if (leave_to_qt(p, f.device_font, flags, text)) {
        t.use_qt = true;
        return *m_texts.insert(std::move(key), std::move(t));
    }
    const QString shown = shown_text(text);
    if (!f.learnt && f.layouts >= kLearnAfter) {
        f.learnt = true;
        f.ascii = std::make_unique<AsciiShaper>();
        if (!f.ascii->learn(f.device_font))
            f.ascii.reset();
    }
    if (!f.ascii || !lay_out_ascii(f, box, flags, shown, t)) {
        ++f.layouts;
        lay_out_with_qt(f, p.layoutDirection(), box, flags, shown, t);
    }
    return *m_texts.insert(std::move(key), std::move(t));
}

int TextPainter::batch_for(const QRawFont& font, const QColor& color) {
    for (size_t i = 0; i < m_batches.size(); ++i)
        if (m_batches[i].font == font && m_batches[i].color == color)
            return int(i);
    m_batches.push_back({font, color, {}, {}});
    return int(m_batches.size() - 1);
}

void TextPainter::draw(QPainter& p, int font, const QColor& color, const QRectF& box, int flags,
                       const QString& text) {
    if (text.isEmpty())
        return;
    const LaidOutText& t = laid_out(p, font, box, flags, text);
    const QRectF bounds = t.bounds.translated(box.topLeft());
    if (t.use_qt || !box.contains(bounds) || t.runs.size() != 1) {
        draw_now(p, t, font, color, box, flags, text);
        return;
    }
    const LaidOutText::Run& run = t.runs.front();
    int batch = batch_for(run.font, color);
    // Texts of other fonts or colours that this one overlaps keep their place beneath it.
    const bool covers_other =
        std::any_of(m_pending.begin(), m_pending.end(), [&](const Pending& o) {
            return o.batch != batch && o.bounds.intersects(bounds);
        });
    if (covers_other) {
        flush(p);
        batch = batch_for(run.font, color);
    }
    Batch& b = m_batches[size_t(batch)];
    b.glyphs.append(run.glyphs);
    const QPointF at = box.topLeft();
    for (const QPointF& pos : run.positions)
        b.positions.append(pos + at);
    m_pending.push_back({bounds, batch});
}

// Texts that are clipped to their box, that mix fonts or that Qt draws itself go straight to
// the painter, after whatever is pending.
void TextPainter::draw_now(QPainter& p, const LaidOutText& t, int font, const QColor& color,
                           const QRectF& box, int flags, const QString& text) {
    flush(p);
    p.setPen(color);
    if (t.use_qt) {
        p.setFont(m_fonts[size_t(font)].original);
        p.drawText(box, flags_keeping_start(QFontMetricsF(p.font()), box, flags, text), text);
        return;
    }
    const bool clip = !box.contains(t.bounds.translated(box.topLeft()));
    if (clip) {
        p.save();
        p.setClipRect(box, Qt::IntersectClip);
    }
    for (const LaidOutText::Run& run : t.runs) {
        QGlyphRun glyphs;
        glyphs.setRawFont(run.font);
        glyphs.setGlyphIndexes(run.glyphs);
        glyphs.setPositions(run.positions);
        p.drawGlyphRun(box.topLeft(), glyphs);
    }
    if (clip)
        p.restore();
}

int flags_keeping_start(const QFontMetricsF& metrics, const QRectF& box, int flags,
                        const QString& text) {
    const QRectF needed = metrics.boundingRect(box, flags, text);
    if (needed.height() > box.height())
        flags = (flags & ~Qt::AlignVertical_Mask) | Qt::AlignTop;
    if (needed.width() > box.width())
        flags = (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
    return flags;
}

namespace {

// Printers and PDF files are drawn at 1200 dots an inch, where glyph advances are the font's
// own; measured there, a text takes the room it takes on paper.
constexpr int kPrintDpi = 1200;
constexpr qreal kPrintScale = kPrintDpi / 96.0;

struct PrintFont {
    QFont original, device_font;
    qreal leading = 0;
};

// The font as printed. The last one is kept: a run measures the same object's font check after
// check.
const PrintFont& print_font(const QFont& font) {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(qRound(kPrintDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kPrintDpi / 0.0254));
        return image;
    }();
    // Never destroyed: a font must not outlive the application object that made it.
    static auto* last = new std::optional<PrintFont>();
    if (!*last || (*last)->original != font) {
        const QFont device_font(font, &device);
        *last = PrintFont{font, device_font, QFontMetricsF(device_font).leading()};
    }
    return **last;
}

} // namespace

TextExtent measure_text(const QFont& font, const QSizeF& box, int flags, const QString& text) {
    const PrintFont& f = print_font(font);
    QTextLayout layout(shown_text(text), f.device_font);
    const qreal line_width =
        (flags & Qt::TextWordWrap) ? qMax<qreal>(0, box.width() * kPrintScale) : 0x01000000;
    TextExtent extent;
    qreal height = -f.leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(line_width);
        height = qCeil(height + f.leading);
        height += line.ascent() + line.descent();
        extent.width = qMax(extent.width, line.naturalTextWidth());
        extent.last_line_width = line.naturalTextWidth();
        ++extent.lines;
    }
    layout.endLayout();
    extent.width /= kPrintScale;
    extent.last_line_width /= kPrintScale;
    extent.height = qMax<qreal>(0, height) / kPrintScale;
    return extent;
}

qreal printed_advance(const QFont& font, QChar c) {
    return QFontMetricsF(print_font(font).device_font).horizontalAdvance(c) / kPrintScale;
}

void TextPainter::before_drawing(QPainter& p, const QRectF& area) {
    if (std::any_of(m_pending.begin(), m_pending.end(),
                    [&](const Pending& o) { return o.bounds.intersects(area); }))
        flush(p);
}

void TextPainter::flush(QPainter& p) {
    for (Batch& b : m_batches) {
        if (b.glyphs.isEmpty())
            continue;
        QGlyphRun run;
        run.setRawFont(b.font);
        run.setGlyphIndexes(b.glyphs);
        run.setPositions(b.positions);
        p.setPen(b.color);
        p.drawGlyphRun(QPointF(0, 0), run);
    }
    m_batches.clear();
    m_pending.clear();
}

} // namespace report::detail
