#include "report/ReportRenderer_text.h"

#include <QTextLayout>
#include <functional>

namespace report::detail {
namespace {

constexpr char16_t kFirst = 0x20, kLast = 0x7e;
constexpr int kCount = kLast - kFirst + 1;

// A text in which every ordered pair of printable ASCII characters occurs exactly once (a de
// Bruijn sequence), with `order` mapping symbol numbers to characters.
QString every_pair(const std::function<char16_t(int)>& order) {
    std::vector<int> a(2 * kCount + 1, 0);
    QString text;
    // The Fredricksen-Kessler-Maiorana construction for words of length 2.
    std::function<void(int, int)> build = [&](int t, int p) {
        if (t > 2) {
            if (2 % p == 0)
                for (int j = 1; j <= p; ++j)
                    text += QChar(order(a[size_t(j)]));
            return;
        }
        a[size_t(t)] = a[size_t(t - p)];
        build(t + 1, p);
        for (int j = a[size_t(t - p)] + 1; j < kCount; ++j) {
            a[size_t(t)] = j;
            build(t + 1, t);
        }
    };
    build(1, 1);
    text += text.front(); // the pair that closes the cycle
    return text;
}

struct QtLine {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    QRawFont font;
    qreal width = 0, advance = 0, height = 0;
    bool one_font_one_line = false;
};

// Qt's own layout of `text` on one unbounded line.
QtLine qt_line(const QFont& font, const QString& text) {
    QtLine out;
    QTextLayout layout(text, font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    layout.endLayout();
    if (layout.lineCount() != 1)
        return out;
    out.one_font_one_line = true;
    for (const QGlyphRun& run : line.glyphRuns()) {
        if (!out.font.isValid())
            out.font = run.rawFont();
        else if (!(run.rawFont() == out.font))
            out.one_font_one_line = false;
        out.glyphs.append(run.glyphIndexes());
        out.positions.append(run.positions());
    }
    out.width = line.naturalTextWidth();
    out.advance = line.horizontalAdvance();
    out.height = line.ascent() + line.descent();
    return out;
}

} // namespace

bool AsciiShaper::learn(const QFont& device_font) {
    const QString pairs = every_pair([](int i) { return char16_t(kFirst + i); });
    const QtLine line = qt_line(device_font, pairs);
    if (!line.one_font_one_line || line.glyphs.size() != pairs.size())
        return false;
    m_font = line.font;
    m_baseline = line.positions.front().y();
    m_line_height = line.height;
    m_glyph.assign(kCount, 0);
    m_advance.assign(size_t(kCount) * kCount, 0);
    m_last_advance.assign(kCount, 0);
    m_overhang.assign(kCount, 0);
    std::vector<bool> seen(kCount, false);
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const int c = pairs[i].unicode() - kFirst;
        // One glyph a character, always the same one, all on one baseline.
        if ((seen[size_t(c)] && m_glyph[size_t(c)] != line.glyphs[i]) ||
            line.positions[i].y() != m_baseline)
            return false;
        seen[size_t(c)] = true;
        m_glyph[size_t(c)] = line.glyphs[i];
        if (i + 1 < pairs.size()) {
            const int next = pairs[i + 1].unicode() - kFirst;
            m_advance[size_t(c) * kCount + size_t(next)] =
                line.positions[i + 1].x() - line.positions[i].x();
        }
    }
    // A character that ends the text: its advance, and how far it reaches past it (Qt counts
    // an overhang of the last glyph into the text's natural width).
    for (int c = 1; c < kCount; ++c) {
        const QtLine alone = qt_line(device_font, QString(QChar(char16_t(kFirst + c))));
        if (!alone.one_font_one_line || alone.glyphs.size() != 1 ||
            alone.glyphs.front() != m_glyph[size_t(c)])
            return false;
        m_last_advance[size_t(c)] = alone.advance;
        m_overhang[size_t(c)] = alone.width - alone.advance;
    }
    // The table must foretell Qt's layout of texts it was not made from: every pair again in
    // other surroundings, and the kinds of text a check carries.
    static const char* const samples[] = {"1,234.56",
                                          "07/04/2026",
                                          "Check No. 1041",
                                          "Amount: 12,345.67",
                                          "AVATAR To Yo Wa.",
                                          "(555) 123-4567",
                                          "LT. AV 7/7",
                                          "and 67/100*****",
                                          "x",
                                          "T",
                                          "Paid to: Ada L.",
                                          "C1041C",
                                          "\"Quoted\" 'so'?",
                                          "Memo: #4471; 50%"};
    if (!predicts(device_font, every_pair([](int i) { return char16_t(kLast - i); })))
        return false;
    for (const char* sample : samples)
        if (!predicts(device_font, QString::fromLatin1(sample)))
            return false;
    return true;
}

bool AsciiShaper::predicts(const QFont& device_font, const QString& text) const {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    qreal width = 0, advance = 0;
    if (!shape(text, glyphs, positions, width, advance))
        return false;
    const QtLine line = qt_line(device_font, text);
    return line.one_font_one_line && line.font == m_font && line.glyphs == glyphs &&
           line.positions == positions && line.width == width && line.advance == advance &&
           line.height == m_line_height;
}

bool AsciiShaper::shape(const QString& text, QList<quint32>& glyphs, QList<QPointF>& positions,
                        qreal& width, qreal& advance) const {
    const qsizetype n = text.size();
    if (n == 0 || text.front() == u' ' || text.back() == u' ' || m_glyph.empty())
        return false;
    for (QChar c : text)
        if (c.unicode() < kFirst || c.unicode() > kLast)
            return false;
    glyphs.resize(n);
    positions.resize(n);
    qreal x = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const int c = text[i].unicode() - kFirst;
        glyphs[i] = m_glyph[size_t(c)];
        positions[i] = QPointF(x, m_baseline);
        x += i + 1 < n ? m_advance[size_t(c) * kCount + size_t(text[i + 1].unicode() - kFirst)]
                       : m_last_advance[size_t(c)];
    }
    advance = x;
    width = x + m_overhang[size_t(text.back().unicode() - kFirst)];
    return true;
}

} // namespace report::detail
