/*
 * Turns the XML of a report template into pages, bands and objects, and writes edits back into
 * that same XML. Reading parses the tree, collects the variable list, reads page by page, then
 * stacks the bands and gives objects their place on the paper. Each object remembers the pre-order
 * number of its element, and read() keeps the tree and a snapshot of what it read. write() copies
 * the tree, compares objects by position with the snapshot, and changes the elements of those that
 * differ. Both directions must agree on element numbering and on the default of a missing
 * attribute.
 */
#include "report/ReportTemplate.h"

#include "report/PropData.h"

#include <QHash>
#include <QImageReader>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace report {
namespace {

// Beyond this a template number is taken as damage, not as a position or size: a million
// pixels is over 260 metres.
constexpr double kLargestNumber = 1e6;

// A number in [lowest, highest]; the fallback for anything else, so that no hostile value
// reaches a conversion or a drawing call out of its range.
double to_number(const QString& s, double fallback, double lowest = -kLargestNumber,
                 double highest = kLargestNumber) {
    // A decimal comma is taken as a point, so "12,5" reads as 12.5. A thousands separator is not
    // understood: "1,234.5" becomes "1.234.5", does not parse and gives the fallback.
    QString t = s.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok); // C locale, exponents allowed
    // A value out of range is replaced by the fallback, not clamped: a paper width of 0.5 with a
    // lowest of 1 and a fallback of 210 gives 210.
    return ok && std::isfinite(v) && v >= lowest && v <= highest ? v : fallback;
}

// An angle in whole degrees, brought into [0, 360).
int to_angle(const QString& s) {
    QString t = s.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    // The remainder is taken before the conversion to int, because a huge double would not fit an
    // int. Then -90 stays -90 and is lifted to 270 below, and 725.9 is cut to 725 and gives 5.
    const int whole = int(std::fmod(std::trunc(v), 360.0));
    return whole < 0 ? whole + 360 : whole;
}

// With no precision given, to_chars picks the fewest digits that read back as the same double, so
// a position of 18.9 is stored as 18.9 and not with a tail of rounding noise.
QString number_text(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return QString::fromLatin1(buf, r.ptr - buf);
}

// Anything but True, False, 1 or 0, an empty string included, gives the fallback, so the caller's
// fallback is the default of the property.
bool to_bool(const QString& s, bool fallback) {
    const QString t = s.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
        return false;
    return fallback;
}

// Delphi TColor: 0x00BBGGRR; negative values are system colours; clNone is transparent.
QColor to_color(const QString& s, const QColor& fallback) {
    const QString t = s.trimmed();
    if (t.compare(QLatin1String("clNone"), Qt::CaseInsensitive) == 0)
        return {};
    if (t.compare(QLatin1String("clWhite"), Qt::CaseInsensitive) == 0)
        return Qt::white;
    if (t.compare(QLatin1String("clBlack"), Qt::CaseInsensitive) == 0)
        return Qt::black;
    bool ok = false;
    // A leading $ marks hexadecimal, so "$FF" and "255" are the same red. 64 bits are needed:
    // $FF000005 does not fit a signed 32-bit number.
    qint64 v = t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
    if (!ok)
        return fallback;
    // This is 536870911, the number color_text() writes for an invalid colour, so "no colour"
    // survives a save and a reload.
    if (v == 0x1FFFFFFF)
        return {};
    // A system colour can come as a negative decimal or as positive hexadecimal: -16777211 and
    // $FF000005 both land here, and both have 5 in the low byte, which gives white.
    if (v < 0 || (v & 0xFF000000) == 0xFF000000) {
        switch (v & 0xFF) {
        case 5:  // window
        case 14: // highlight text
            return Qt::white;
        case 15: // button face
            return QColor(0xF0, 0xF0, 0xF0);
        default:
            return Qt::black;
        }
    }
    // Red is the low byte: 255 gives pure red and 16711680 pure blue. A top byte other than FF is
    // ignored.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The counterpart of to_color(): an invalid colour gets the number that reads back as invalid, and
// the blue channel goes into the highest of the three bytes.
QString color_text(const QColor& c) {
    if (!c.isValid())
        return QStringLiteral("536870911");
    return QString::number(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Fonts past this size are damage; a whole check is smaller.
constexpr double kLargestFontPt = 2000;

// Font.Height holds whole pixels at 96 dots an inch, so most point sizes (10, 14) have no exact
// Height; the writer adds the typed size as Font.Size beside it. Both present: Font.Size counts
// while it rounds to the same Height, and a Height changed by another tool wins over a stale Size.
double height_of_points(double points) {
    return points * 96.0 / 72.0;
}

// The tolerance absorbs rounding in the conversion. 9 points are 12 pixels and exact; 10 points
// are 13.33 and are not.
bool height_is_exact(double points) {
    const double h = height_of_points(points);
    return std::abs(h - std::round(h)) < 1e-6;
}

// Lays the font attributes present on the element over what the caller put in `f`. Attributes that
// are absent leave the inherited value, which is how a page's font reaches its bands and their
// objects.
void read_font(const XmlNode& n, FontSpec& f) {
    if (const QString* v = n.attribute(QStringLiteral("Font.Name")))
        f.family = *v;
    // Zero stands for an absent or unusable Font.Size; a Font.Height, if there is one, then
    // decides alone.
    double size = 0;
    if (const QString* v = n.attribute(QStringLiteral("Font.Size")))
        size = to_number(*v, 0, 0, kLargestFontPt);
    if (size > 0)
        f.size_pt = size;
    if (const QString* v = n.attribute(QStringLiteral("Font.Height"))) {
        const double h = to_number(*v, 0, -kLargestFontPt, kLargestFontPt);
        // With Font.Size 14 and Font.Height -19, 14 points are 18.67 pixels, which round to 19, so
        // 14 stays. With Font.Height -24 the two disagree and the size becomes 24 * 72 / 96 = 18
        // points. A height of 0 or out of range is ignored.
        if (h != 0 && (size <= 0 || qRound(height_of_points(size)) != qRound(std::abs(h))))
            f.size_pt = std::abs(h) * 72.0 / 96.0;
    }
    // The style comes as a number or as a set of names, and both give the same bits: "[fsBold,
    // fsUnderline]" is 1 + 4 = 5. It replaces an inherited style as a whole, so an empty set
    // switches inherited bold off.
    if (const QString* v = n.attribute(QStringLiteral("Font.Style"))) {
        bool ok = false;
        const int bits = v->toInt(&ok);
        if (ok) {
            f.style = bits;
        } else {
            f.style = (v->contains(QLatin1String("fsBold")) ? 1 : 0) |
                      (v->contains(QLatin1String("fsItalic")) ? 2 : 0) |
                      (v->contains(QLatin1String("fsUnderline")) ? 4 : 0) |
                      (v->contains(QLatin1String("fsStrikeOut")) ? 8 : 0);
        }
    }
    if (const QString* v = n.attribute(QStringLiteral("Font.Color")))
        f.color = to_color(*v, Qt::black);
    // Text needs a colour to be drawn with, so a font colour of clNone, which to_color() returns
    // as invalid, becomes black.
    if (!f.color.isValid())
        f.color = Qt::black;
}

bool has_font(const XmlNode& n) {
    for (const XmlAttribute& a : n.attributes)
        if (a.name.startsWith(QLatin1String("Font.")))
            return true;
    return false;
}

// The match is exact, including case. Other does not mean "no band": is_band_node() still accepts
// unknown classes by what they contain.
BandKind band_kind(const QString& cls) {
    static const QHash<QString, BandKind> kinds = {
        {QStringLiteral("TfrxReportTitle"), BandKind::ReportTitle},
        {QStringLiteral("TfrxPageHeader"), BandKind::PageHeader},
        {QStringLiteral("TfrxHeader"), BandKind::Header},
        {QStringLiteral("TfrxMasterData"), BandKind::MasterData},
        {QStringLiteral("TfrxFooter"), BandKind::Footer},
        {QStringLiteral("TfrxReportSummary"), BandKind::ReportSummary},
        {QStringLiteral("TfrxPageFooter"), BandKind::PageFooter},
        {QStringLiteral("TfrxOverlay"), BandKind::Overlay},
    };
    return kinds.value(cls, BandKind::Other);
}

ObjectKind object_kind(const QString& cls) {
    if (cls == u"TfrxMemoView" || cls == u"TfrxSysMemoView")
        return ObjectKind::Memo;
    if (cls == u"TfrxLineView")
        return ObjectKind::Line;
    if (cls == u"TfrxShapeView")
        return ObjectKind::Shape;
    if (cls == u"TfrxPictureView")
        return ObjectKind::Picture;
    return ObjectKind::Other;
}

bool is_band_node(const XmlNode& n) {
    if (band_kind(n.name) != BandKind::Other)
        return true;
    // An unknown band class: a Tfrx element that holds objects.
    if (!n.name.startsWith(QLatin1String("Tfrx")))
        return false;
    // Names ending in View count even when object_kind() does not know them, so an unknown band
    // holding just a bar code is still a band. One without such children is treated as an object
    // of the page.
    return std::any_of(n.children.begin(), n.children.end(), [](const XmlNode& c) {
        return object_kind(c.name) != ObjectKind::Other || c.name.endsWith(QLatin1String("View"));
    });
}

// The rectangle is relative to the band, or to the page's margin corner for objects outside bands.
// place_page_contents() derives the position on paper from it.
QRectF read_geometry(const XmlNode& n) {
    return QRectF(to_number(n.value(QStringLiteral("Left")), 0),
                  to_number(n.value(QStringLiteral("Top")), 0),
                  to_number(n.value(QStringLiteral("Width")), 0),
                  to_number(n.value(QStringLiteral("Height")), 0));
}

bool is_name_char(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

bool is_plain_name(QStringView s) {
    if (s.isEmpty() || s[0].isDigit())
        return false;
    return std::all_of(s.begin(), s.end(), is_name_char);
}

// Unlike a plain name, one in angle brackets may hold blanks, such as <Check number>. It is
// trimmed here because the caller passes the raw text between the brackets.
bool is_angle_name(QStringView s) {
    s = s.trimmed();
    if (s.isEmpty() || s[0].isDigit())
        return false;
    return std::all_of(s.begin(), s.end(), [](QChar c) { return is_name_char(c) || c == u' '; });
}

// Name of a variable reference inside brackets, or empty.
QString reference_name(QStringView inner) {
    // Accepted are [Name], [<Check number>] and [(<Check number>)]. A bare name inside
    // parentheses, [(Name)], is not: the plain-name test applies just when there are no
    // parentheses.
    inner = inner.trimmed();
    if (inner.startsWith(u'(') && inner.endsWith(u')'))
        inner = inner.mid(1, inner.size() - 2).trimmed();
    else if (is_plain_name(inner))
        return inner.toString();
    // The text between the outer angle brackets must itself be a name. This turns down "<A> +
    // <B>", which also starts and ends with them but has "A> + <B" in between.
    if (inner.startsWith(u'<') && inner.endsWith(u'>') &&
        is_angle_name(inner.mid(1, inner.size() - 2)))
        return inner.mid(1, inner.size() - 2).trimmed().toString();
    return {};
}

// Derives the parsed text, the font and the alignment flags from the stored fields. They go stale
// when the text, font, alignment or wrapping changes, until this runs again; relayout() does that
// for the whole template.
void build_text_cache(ReportObject& o) {
    if (o.kind == ObjectKind::Memo) {
        o.parts = parse_text(o.text);
        // Unsupported parts count as variables here too, so false means that the text is purely
        // literal.
        o.has_variables = std::any_of(o.parts.begin(), o.parts.end(), [](const TextPart& p) {
            return p.kind != TextPart::Literal;
        });
    }
    QFont f(o.font.family);
    // Qt takes point sizes above zero only, so a size that was never set falls back to 10.
    f.setPointSizeF(o.font.size_pt > 0 ? o.font.size_pt : 10);
    f.setBold(o.font.style & 1);
    f.setItalic(o.font.style & 2);
    f.setUnderline(o.font.style & 4);
    f.setStrikeOut(o.font.style & 8);
    o.qfont = f;
    int flags = 0;
    switch (o.halign) {
    case HAlign::Left:
        flags |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        flags |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        flags |= Qt::AlignRight;
        break;
    case HAlign::Block:
        flags |= Qt::AlignJustify;
        break;
    }
    switch (o.valign) {
    case VAlign::Top:
        flags |= Qt::AlignTop;
        break;
    case VAlign::Center:
        flags |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        flags |= Qt::AlignBottom;
        break;
    }
    if (o.word_wrap)
        flags |= Qt::TextWordWrap;
    o.text_flags = flags;
}

// Keeps one copy of each message, so ten bar codes in a template lead to a single note.
void add_note(QStringList& notes, const QString& note) {
    if (!notes.contains(note))
        notes.append(note);
}

// What the engine does not draw, by kind, in the words a user knows them by.
QString undrawn_kind(const QString& cls) {
    static const QHash<QString, QString> kinds = {
        {QStringLiteral("TfrxBarCodeView"), QStringLiteral("Bar codes")},
        {QStringLiteral("TfrxBarcode2DView"), QStringLiteral("2D codes")},
        {QStringLiteral("TfrxBarCode2DView"), QStringLiteral("2D codes")},
        {QStringLiteral("TfrxGradientView"), QStringLiteral("Gradients")},
        {QStringLiteral("TfrxCheckBoxView"), QStringLiteral("Check boxes")},
        {QStringLiteral("TfrxRichView"), QStringLiteral("Rich text objects")},
        {QStringLiteral("TfrxTableObject"), QStringLiteral("Tables")},
        {QStringLiteral("TfrxSubreport"), QStringLiteral("Sub-reports")},
    };
    // A class without an entry is named by its class name, which still gives read_object() a
    // sentence to build.
    return kinds.value(cls, cls + QStringLiteral(" objects"));
}

// Builds an object from its element. The fallbacks used for absent attributes are one half of a
// pair: apply_object() removes an attribute that holds its default, so a default changed here must
// be changed there as well, or saved objects come back different.
ReportObject read_object(const XmlNode& n, const FontSpec& parent_font, QStringList& notes) {
    ReportObject o;
    o.class_name = n.name;
    o.kind = object_kind(n.name);
    o.name = n.value(QStringLiteral("Name"));
    o.geometry = read_geometry(n);
    o.visible = to_bool(n.value(QStringLiteral("Visible")), true);
    o.text = n.value(QStringLiteral("Text"));
    o.parent_font = to_bool(n.value(QStringLiteral("ParentFont")), true);
    // With ParentFont off the object starts from a default font instead of the band's or page's.
    // In both cases its own Font attributes are laid on top.
    o.font = o.parent_font ? parent_font : FontSpec{};
    read_font(n, o.font);
    const QString ha = n.value(QStringLiteral("HAlign"));
    o.halign = ha == u"haCenter"  ? HAlign::Center
               : ha == u"haRight" ? HAlign::Right
               : ha == u"haBlock" ? HAlign::Block
                                  : HAlign::Left;
    const QString va = n.value(QStringLiteral("VAlign"));
    o.valign = va == u"vaCenter"   ? VAlign::Center
               : va == u"vaBottom" ? VAlign::Bottom
                                   : VAlign::Top;
    o.word_wrap = to_bool(n.value(QStringLiteral("WordWrap")), true);
    o.gap_x = to_number(n.value(QStringLiteral("GapX")), 2);
    o.gap_y = to_number(n.value(QStringLiteral("GapY")), 1);
    o.rotation = to_angle(n.value(QStringLiteral("Rotation")));
    bool ok = false;
    // Like the font style, the frame sides come as a number or as a set of names: "[ftLeft,
    // ftBottom]" is 1 + 8 = 9.
    const int typ = n.value(QStringLiteral("Frame.Typ")).toInt(&ok);
    if (ok) {
        o.frame_typ = typ;
    } else {
        const QString t = n.value(QStringLiteral("Frame.Typ"));
        o.frame_typ = (t.contains(QLatin1String("ftLeft")) ? 1 : 0) |
                      (t.contains(QLatin1String("ftRight")) ? 2 : 0) |
                      (t.contains(QLatin1String("ftTop")) ? 4 : 0) |
                      (t.contains(QLatin1String("ftBottom")) ? 8 : 0);
    }
    o.frame_width = to_number(n.value(QStringLiteral("Frame.Width")), 1, 0, 1000);
    o.frame_color = to_color(n.value(QStringLiteral("Frame.Color")), Qt::black);
    // An unreadable colour has already become black, so an invalid one here means clNone.
    // Transparent is a valid colour that paints nothing.
    if (!o.frame_color.isValid())
        o.frame_color = Qt::transparent;
    // Fill.BackColor wins when both attributes are present. apply_object() follows the same
    // preference, so an edit lands in the attribute that is read back.
    if (const QString* v = n.attribute(QStringLiteral("Fill.BackColor")))
        o.fill = to_color(*v, QColor());
    else if (const QString* c = n.attribute(QStringLiteral("Color")))
        o.fill = to_color(*c, QColor());
    o.diagonal = to_bool(n.value(QStringLiteral("Diagonal")), false);
    const QString sh = n.value(QStringLiteral("Shape"));
    // An empty value means a rectangle, while an unknown name becomes Other, so that saving can
    // leave the name in the file as it was.
    o.shape = sh.isEmpty() || sh == u"skRectangle" ? ShapeKind::Rectangle
              : sh == u"skRoundRectangle"          ? ShapeKind::RoundRectangle
              : sh == u"skEllipse"                 ? ShapeKind::Ellipse
              : sh == u"skTriangle"                ? ShapeKind::Triangle
              : sh == u"skDiamond"                 ? ShapeKind::Diamond
                                                   : ShapeKind::Other;
    o.curve = to_number(n.value(QStringLiteral("Curve")), 0);
    if (o.kind == ObjectKind::Picture) {
        QString problem;
        o.image = read_propdata_picture(n.value(QStringLiteral("Picture.PropData")), &problem);
        if (!problem.isEmpty())
            add_note(notes, QStringLiteral("The picture %1 %2").arg(o.name, problem));
        o.stretched = to_bool(n.value(QStringLiteral("Stretched")), true);
        o.center = to_bool(n.value(QStringLiteral("Center")), false);
        o.keep_aspect = to_bool(n.value(QStringLiteral("KeepAspectRatio")), true);
    }
    // The object stays in the list all the same, so it can be found by name and keeps its link to
    // its element.
    if (o.kind == ObjectKind::Other)
        add_note(notes, undrawn_kind(o.class_name) + QStringLiteral(" are not drawn"));
    // This has to come last, since it works from the text, font, alignment and wrapping read
    // above.
    build_text_cache(o);
    return o;
}

// Decides whether write() touches an object's element. A stored field missing from this list could
// be edited without the change being saved. Derived values such as page_rect, parts and qfont are
// left out on purpose: recomputing them is no edit. Images are compared by cache key, which is
// cheap and stays equal between copies that share their pixels.
bool same_object(const ReportObject& a, const ReportObject& b) {
    return a.name == b.name && a.geometry == b.geometry && a.visible == b.visible &&
           a.text == b.text && a.font == b.font && a.parent_font == b.parent_font &&
           a.halign == b.halign && a.valign == b.valign && a.word_wrap == b.word_wrap &&
           a.gap_x == b.gap_x && a.gap_y == b.gap_y && a.rotation == b.rotation &&
           a.frame_typ == b.frame_typ && a.frame_width == b.frame_width &&
           a.frame_color == b.frame_color && a.fill == b.fill && a.diagonal == b.diagonal &&
           a.shape == b.shape && a.curve == b.curve && a.stretched == b.stretched &&
           a.center == b.center && a.keep_aspect == b.keep_aspect &&
           a.image.cacheKey() == b.image.cacheKey();
}

// Taking out an attribute at its default, rather than skipping it, also clears an older value: a
// memo set back to left alignment must lose its "haRight".
void set_or_remove(XmlNode& n, const QString& attr, bool is_default, const QString& value) {
    if (is_default)
        n.remove_attribute(attr);
    else
        n.set_attribute(attr, value);
}

// Writes the model's values of an edited object into its element; attributes the model does
// not know stay as they are.
void apply_object(const ReportObject& o, XmlNode& n) {
    // The design geometry is written, not page_rect, which holds the band's origin and the margins
    // as well.
    n.set_attribute(QStringLiteral("Name"), o.name);
    n.set_attribute(QStringLiteral("Left"), number_text(o.geometry.left()));
    n.set_attribute(QStringLiteral("Top"), number_text(o.geometry.top()));
    n.set_attribute(QStringLiteral("Width"), number_text(o.geometry.width()));
    n.set_attribute(QStringLiteral("Height"), number_text(o.geometry.height()));
    set_or_remove(n, QStringLiteral("Visible"), o.visible, QStringLiteral("False"));
    const QString ftyp = QString::number(o.frame_typ);
    set_or_remove(n, QStringLiteral("Frame.Typ"), o.frame_typ == 0, ftyp);
    set_or_remove(n, QStringLiteral("Frame.Width"), o.frame_width == 1, number_text(o.frame_width));
    set_or_remove(n, QStringLiteral("Frame.Color"), o.frame_color == QColor(Qt::black),
                  color_text(o.frame_color));
    if (n.has_attribute(QStringLiteral("Fill.BackColor")))
        n.set_attribute(QStringLiteral("Fill.BackColor"), color_text(o.fill));
    else
        set_or_remove(n, QStringLiteral("Color"), !o.fill.isValid(), color_text(o.fill));
    if (o.kind == ObjectKind::Memo) {
        n.set_attribute(QStringLiteral("Text"), o.text);
        n.set_attribute(QStringLiteral("Font.Name"), o.font.family);
        // Font.Height is a whole number of pixels at 96 dots an inch, negative for a character
        // height, as the template files store it; the designer and older files read it so. A
        // size it cannot hold exactly (14 pt is 18.67 pixels) is kept in Font.Size as well, so
        // the size typed is the size read back.
        n.set_attribute(QStringLiteral("Font.Height"),
                        QString::number(-qRound(height_of_points(o.font.size_pt))));
        // Removing the size matters as much as writing it. If an old Font.Size of 10 stayed beside
        // a new size of 9.75, whose height is exactly 13, it would also round to 13 and the text
        // would read back as 10 points.
        set_or_remove(n, QStringLiteral("Font.Size"), height_is_exact(o.font.size_pt),
                      number_text(o.font.size_pt));
        n.set_attribute(QStringLiteral("Font.Style"), QString::number(o.font.style));
        n.set_attribute(QStringLiteral("Font.Color"), color_text(o.font.color));
        // The attributes above hold the complete font, including what was inherited. With
        // ParentFont off the object reads back the same whatever font its band or page has, and no
        // longer follows theirs.
        n.set_attribute(QStringLiteral("ParentFont"), QStringLiteral("False"));
        // Both tables are indexed by the enum's value, so their order must match that of HAlign
        // and VAlign.
        static const char* const ha[] = {"haLeft", "haCenter", "haRight", "haBlock"};
        static const char* const va[] = {"vaTop", "vaCenter", "vaBottom"};
        set_or_remove(n, QStringLiteral("HAlign"), o.halign == HAlign::Left,
                      QLatin1String(ha[int(o.halign)]));
        set_or_remove(n, QStringLiteral("VAlign"), o.valign == VAlign::Top,
                      QLatin1String(va[int(o.valign)]));
        set_or_remove(n, QStringLiteral("WordWrap"), o.word_wrap, QStringLiteral("False"));
        set_or_remove(n, QStringLiteral("GapX"), o.gap_x == 2, number_text(o.gap_x));
        set_or_remove(n, QStringLiteral("GapY"), o.gap_y == 1, number_text(o.gap_y));
        set_or_remove(n, QStringLiteral("Rotation"), o.rotation == 0, QString::number(o.rotation));
    } else if (o.kind == ObjectKind::Line) {
        set_or_remove(n, QStringLiteral("Diagonal"), !o.diagonal, QStringLiteral("True"));
    } else if (o.kind == ObjectKind::Shape) {
        static const char* const sk[] = {"skRectangle", "skRoundRectangle", "skEllipse",
                                         "skTriangle", "skDiamond"};
        // The table has no name for Other, so the lookup must not happen for it; the Shape
        // attribute then keeps the name it was read with.
        if (o.shape != ShapeKind::Other)
            set_or_remove(n, QStringLiteral("Shape"), o.shape == ShapeKind::Rectangle,
                          QLatin1String(sk[int(o.shape)]));
        set_or_remove(n, QStringLiteral("Curve"), o.curve == 0, number_text(o.curve));
    } else if (o.kind == ObjectKind::Picture) {
        set_or_remove(n, QStringLiteral("Stretched"), o.stretched, QStringLiteral("False"));
        set_or_remove(n, QStringLiteral("Center"), !o.center, QStringLiteral("True"));
        set_or_remove(n, QStringLiteral("KeepAspectRatio"), o.keep_aspect, QStringLiteral("False"));
    }
}

// Dropping empty strings means that "[A][B]" gives two variable parts with no empty literal before
// or between them.
void append_text(std::vector<TextPart>& parts, const QString& s) {
    if (s.isEmpty())
        return;
    if (!parts.empty() && parts.back().kind == TextPart::Literal)
        parts.back().text += s;
    else
        parts.push_back({TextPart::Literal, s});
}

} // namespace

// Splits a memo's text into literals and bracketed references: "Pay [Name] now" gives the literal
// "Pay ", the variable Name and the literal " now". An empty text gives no parts.
std::vector<TextPart> parse_text(const QString& raw) {
    QString text = raw;
    // Pairs must go first. If single carriage returns were replaced before them, one "\r\n" would
    // turn into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::vector<TextPart> parts;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), i);
        if (open < 0) {
            append_text(parts, text.mid(i));
            break;
        }
        // The matching bracket, counting nested ones.
        qsizetype close = -1;
        // Counting starts at the opening bracket, so the depth is at least 1 until the match is
        // found. "[a[b]c]" is therefore one reference, not one that ends at the first closing
        // bracket.
        int depth = 0;
        for (qsizetype k = open; k < text.size(); ++k) {
            if (text[k] == u'[')
                ++depth;
            else if (text[k] == u']' && --depth == 0) {
                close = k;
                break;
            }
        }
        // Without a match the whole rest is literal, including complete references further on: in
        // "[a [b]" the first bracket never closes, so "[b]" is printed as text too.
        if (close < 0) {
            append_text(parts, text.mid(i));
            break;
        }
        append_text(parts, text.mid(i, open - i));
        const QString name = reference_name(QStringView(text).mid(open + 1, close - open - 1));
        if (!name.isEmpty())
            parts.push_back({TextPart::Variable, name});
        else
            parts.push_back({TextPart::Unsupported, text.mid(open, close - open + 1)});
        i = close + 1;
    }
    return parts;
}

namespace {

// Why the parsed bytes are no template this reader takes; empty when they are one.
QString template_root_problem(const XmlDocument& doc) {
    // Validity is checked before the root's name, since a document that failed to parse has no
    // root worth naming.
    if (!doc.valid)
        return doc.no_root ? QStringLiteral("The file is not a report template")
                           : QStringLiteral("The template is damaged: ") + doc.error;
    if (doc.root.name != u"TfrxReport")
        return QStringLiteral("The file is not a report template (its root element is <") +
               doc.root.name + QStringLiteral(">)");
    return QString();
}

// The template's variable list: its <Variables> elements, or, in a file that has none, the old
// binary list in the root's PropData.
struct VariableList {
    QList<Variable> variables;
    int lists = 0;         // <Variables> elements in the file
    bool old_form = false; // the list came from PropData
};

// Several <Variables> elements are read as one list in file order. Children other than items are
// passed over here; write_variables() carries them along when it rebuilds the list.
VariableList read_variable_list(const XmlNode& root) {
    VariableList list;
    for (const XmlNode& child : root.children) {
        if (child.name == u"Variables") {
            ++list.lists;
            for (const XmlNode& item : child.children)
                if (item.name == u"item")
                    list.variables.append(
                        {item.value(QStringLiteral("Name")), item.value(QStringLiteral("Value"))});
        }
    }
    // Even an empty <Variables> element counts as a list and keeps PropData from being read.
    // write() relies on this when the variables of an old file have been deleted.
    if (list.lists == 0)
        if (const QString* pd = root.attribute(QStringLiteral("PropData"))) {
            for (const NameValue& v : read_propdata_variables(*pd))
                list.variables.append({v.first, v.second});
            list.old_form = !list.variables.isEmpty();
        }
    return list;
}

// Moves `id` past an element and everything inside it. Element ids are pre-order over the whole
// tree, the root being 0, and write() walks them again; the reader refuses trees deeper than
// kMaxXmlDepth, so this recursion is bounded.
void count_elements(const XmlNode& n, int& id) {
    // For an element with two childless children, an id of 5 moves on to 8: one for the element
    // and one for each child.
    ++id;
    for (const XmlNode& c : n.children)
        count_elements(c, id);
}

// A page's paper, margins and font.
Page read_page_settings(const XmlNode& node) {
    // Missing or out-of-range values fall back to an A4 sheet, 210 by 297 mm, with margins of 10
    // mm. Negative margins are accepted.
    Page page;
    page.name = node.value(QStringLiteral("Name"));
    page.visible = to_bool(node.value(QStringLiteral("Visible")), true);
    // Paper from a millimetre to ten metres; margins inside that.
    page.paper_width_mm = to_number(node.value(QStringLiteral("PaperWidth")), 210, 1, 10000);
    page.paper_height_mm = to_number(node.value(QStringLiteral("PaperHeight")), 297, 1, 10000);
    page.left_mm = to_number(node.value(QStringLiteral("LeftMargin")), 10, -10000, 10000);
    page.top_mm = to_number(node.value(QStringLiteral("TopMargin")), 10, -10000, 10000);
    page.right_mm = to_number(node.value(QStringLiteral("RightMargin")), 10, -10000, 10000);
    page.bottom_mm = to_number(node.value(QStringLiteral("BottomMargin")), 10, -10000, 10000);
    page.paper_size = int(to_number(node.value(QStringLiteral("PaperSize")), 9, 0, 65535));
    page.landscape = node.value(QStringLiteral("Orientation")) == u"poLandscape";
    read_font(node, page.font);
    return page;
}

// Objects read from a page, each with its element id, before they are placed on it.
using NumberedObjects = std::vector<std::pair<int, ReportObject>>;
// Bands are collected here first because they must be sorted before their objects get places in
// the template's list.
struct PageContents {
    NumberedObjects direct;
    std::vector<std::pair<Band, NumberedObjects>> bands;
};

// Elements without a Name are not objects, but the callers still count them, as the numbering
// covers the whole tree.
bool is_object_node(const XmlNode& n) {
    return n.name.startsWith(QLatin1String("Tfrx")) && n.has_attribute(QStringLiteral("Name"));
}

// A band and its objects; `next_id` moves past the band's whole subtree.
std::pair<Band, NumberedObjects> read_band(const XmlNode& n, const FontSpec& page_font,
                                           int& next_id, QStringList& notes) {
    // The band's own element takes one number before its children are numbered.
    ++next_id;
    Band b;
    b.class_name = n.name;
    b.name = n.value(QStringLiteral("Name"));
    b.kind = band_kind(n.name);
    b.geometry = read_geometry(n);
    b.visible = to_bool(n.value(QStringLiteral("Visible")), true);
    b.font = page_font;
    if (has_font(n))
        read_font(n, b.font);
    NumberedObjects objs;
    for (const XmlNode& o : n.children) {
        // The number is taken before count_elements() moves on. If the band is element 1 and its
        // first object holds one nested element, the objects get 2 and 4. Nested elements are
        // counted but not read as objects.
        const int oid = next_id;
        count_elements(o, next_id);
        if (is_object_node(o))
            objs.emplace_back(oid, read_object(o, b.font, notes));
    }
    return {std::move(b), std::move(objs)};
}

PageContents read_page_contents(const XmlNode& page_node, const FontSpec& page_font, int& next_id,
                                QStringList& notes) {
    PageContents contents;
    for (const XmlNode& n : page_node.children) {
        const int id = next_id;
        // read_band() advances the counter over the band itself; the other branch must do so
        // explicitly. Doing both, or neither, would shift the number of each element that follows.
        if (is_band_node(n)) {
            contents.bands.push_back(read_band(n, page_font, next_id, notes));
        } else {
            count_elements(n, next_id);
            if (is_object_node(n))
                contents.direct.emplace_back(id, read_object(n, page_font, notes));
        }
    }
    return contents;
}

// Gives each band its place on the page and each object its place on the paper, and moves the
// objects into the template's list (bands first, then the page's own objects).
void place_page_contents(Page& page, PageContents& contents, std::vector<ReportObject>& objects) {
    // Bands print as the design stacks them: from the top down, bands at the same height in
    // file order.
    std::stable_sort(contents.bands.begin(), contents.bands.end(),
                     [](const auto& a, const auto& b) {
                         return a.first.geometry.top() < b.first.geometry.top();
                     });
    // Left and top are the margin corner in template pixels. Bands and the page's own objects are
    // placed from there.
    const double left = page.left_mm * kPixelsPerMm;
    const double top = page.top_mm * kPixelsPerMm;
    double y = top;
    for (auto& [band, objs] : contents.bands) {
        // A page footer is placed up from the bottom margin and an overlay at its designed height.
        // Neither moves `y`, so they take no room from the stacked bands.
        if (band.kind == BandKind::PageFooter) {
            band.origin = QPointF(left + band.geometry.left(),
                                  (page.paper_height_mm - page.bottom_mm) * kPixelsPerMm -
                                      band.geometry.height());
        } else if (band.kind == BandKind::Overlay) {
            band.origin = QPointF(left + band.geometry.left(), top + band.geometry.top());
        } else {
            // The designed top of a stacked band decides its order, not its position. Bands of
            // heights 30 and 50 designed at 0 and 60 print at 0 and 30 below the margin, so the
            // gap closes. A hidden band adds nothing and the next one takes its place.
            band.origin = QPointF(left + band.geometry.left(), y);
            if (band.visible)
                y += band.geometry.height();
        }
        for (auto& [oid, o] : objs) {
            o.node_id = oid;
            o.page_rect = o.geometry.translated(band.origin);
            if (!band.visible)
                o.visible = false;
            // The index is taken before the object is appended, when the list's size is still the
            // position it will get. Indices stay right when the list grows and its storage moves;
            // pointers would not.
            band.objects.push_back(int(objects.size()));
            objects.push_back(std::move(o));
        }
        page.bands.push_back(std::move(band));
    }
    for (auto& [oid, o] : contents.direct) {
        o.node_id = oid;
        o.page_rect = o.geometry.translated(left, top);
        page.objects.push_back(int(objects.size()));
        objects.push_back(std::move(o));
    }
}

} // namespace

// Returns null with `error` set when the bytes are not XML, the root is not a report, or there is
// no ordinary page. Unsupported pages beside a supported one only add a note.
std::shared_ptr<ReportTemplate> ReportTemplate::read(const QByteArray& bytes, QString& error) {
    XmlDocument doc = parse_xml(bytes);
    if (const QString problem = template_root_problem(doc); !problem.isEmpty()) {
        error = problem;
        return nullptr;
    }
    auto t = std::make_shared<ReportTemplate>();
    VariableList list = read_variable_list(doc.root);
    t->variables = std::move(list.variables);
    t->m_variable_lists = list.lists;
    t->m_old_variable_list = list.old_form;

    int next_id = 1; // pre-order element ids, the root being 0
    int dot_matrix_pages = 0;
    for (const XmlNode& child : doc.root.children) {
        if (child.name == u"TfrxDMPPage") {
            ++dot_matrix_pages;
            add_note(t->notes, QStringLiteral("Dot-matrix pages are not supported"));
        } else if (child.name == u"TfrxDialogPage") {
            add_note(t->notes, QStringLiteral("Dialog pages are not supported"));
        }
        // Skipped elements still use up their numbers. Otherwise objects on later pages would
        // point at the wrong elements and write() would change those.
        if (child.name != u"TfrxReportPage") {
            count_elements(child, next_id);
            continue;
        }
        ++next_id;
        Page page = read_page_settings(child);
        PageContents contents = read_page_contents(child, page.font, next_id, t->notes);
        place_page_contents(page, contents, t->objects);
        t->pages.push_back(std::move(page));
    }
    if (t->pages.empty()) {
        error = dot_matrix_pages > 0
                    ? QStringLiteral("The template has only dot-matrix pages, which are not "
                                     "supported")
                    : QStringLiteral("The template has no page");
        return nullptr;
    }
    // The snapshot is taken after placement, so objects hidden along with their band do not look
    // edited later. The tree is moved last, because the loop above still reads from it.
    t->m_loaded = t->objects;
    t->m_loaded_variables = t->variables;
    t->m_doc = std::move(doc);
    return t;
}

// Names are compared without regard to case and the first match wins. The pointer leads into the
// object list, so it does not survive a change that moves the list's storage.
const ReportObject* ReportTemplate::find(const QString& name) const {
    for (const ReportObject& o : objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

// Call this after editing objects, to bring their paper positions and text caches up to date.
// Bands keep the origin they got on reading: a changed band height or visibility does not restack
// them.
void ReportTemplate::relayout() {
    for (const Page& page : pages) {
        for (const Band& b : page.bands)
            for (int i : b.objects)
                objects[size_t(i)].page_rect = objects[size_t(i)].geometry.translated(b.origin);
        for (int i : page.objects)
            objects[size_t(i)].page_rect = objects[size_t(i)].geometry.translated(
                page.left_mm * kPixelsPerMm, page.top_mm * kPixelsPerMm);
    }
    for (ReportObject& o : objects)
        build_text_cache(o);
}

namespace {

bool same_variables(const QList<Variable>& a, const QList<Variable>& b) {
    // Given both ends of both lists, std::equal also reports lists of different lengths as
    // different. Order counts, so moving a variable is a change.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Variable& x, const Variable& y) {
                          return x.name == y.name && x.value == y.value;
                      });
}

// The items of a variable list: each unchanged variable keeps the element it was read from
// (and so its bytes), new and changed ones get new elements.
std::vector<XmlNode> variable_items(const QList<Variable>& vars, std::vector<XmlNode> old_items) {
    // Marks elements already taken, so two identical variables claim two separate elements. It
    // also keeps the search from looking at items whose contents have been moved out. Old items
    // left unclaimed are dropped, which is how a deleted variable disappears.
    std::vector<bool> used(old_items.size(), false);
    std::vector<XmlNode> items;
    for (const Variable& v : vars) {
        bool reused = false;
        for (size_t i = 0; i < old_items.size() && !reused; ++i) {
            const XmlNode& old = old_items[i];
            if (!used[i] && old.value(QStringLiteral("Name")) == v.name &&
                old.value(QStringLiteral("Value")) == v.value) {
                used[i] = true;
                items.push_back(std::move(old_items[i]));
                reused = true;
            }
        }
        if (reused)
            continue;
        XmlNode item;
        item.name = QStringLiteral("item");
        item.attributes.append({QStringLiteral("Name"), v.name});
        // A category heads the variables after it and has no value of its own; one that a
        // file gave a value keeps it, so that saving changes nothing the file held.
        if (!v.is_category() || !v.value.isEmpty())
            item.attributes.append({QStringLiteral("Value"), v.value});
        items.push_back(std::move(item));
    }
    return items;
}

// Puts the variable list into the tree: one <Variables> element where the first one stood
// (first of all when there was none), holding the list and whatever else the elements held.
void write_variables(XmlNode& root, const QList<Variable>& vars) {
    // Items and other children are gathered from all the <Variables> elements before anything is
    // added or removed, so the iterator to the first one stays valid through the loop.
    std::vector<XmlNode> old_items, others;
    auto first = root.children.end();
    for (auto it = root.children.begin(); it != root.children.end(); ++it) {
        if (it->name != u"Variables")
            continue;
        for (XmlNode& c : it->children)
            (c.name == u"item" ? old_items : others).push_back(std::move(c));
        it->children.clear();
        if (first == root.children.end())
            first = it;
    }
    if (first == root.children.end()) {
        XmlNode list;
        list.name = QStringLiteral("Variables");
        // insert() returns the new element's position; the old iterator cannot be used after it.
        first = root.children.insert(root.children.begin(), std::move(list));
    }
    first->children = variable_items(vars, std::move(old_items));
    for (XmlNode& c : others)
        first->children.push_back(std::move(c));
    // The kept element is recognised by its address. That works while elements are being removed
    // because it is the first of its name: nothing before it goes, so it does not move.
    const XmlNode* keep = &*first;
    std::erase_if(root.children,
                  [keep](const XmlNode& n) { return n.name == u"Variables" && &n != keep; });
}

} // namespace

// Works on a copy of the tree, so the template itself stays as it was read and can be written
// again. Saving does not renew the snapshot: a later call compares with the state first read.
QByteArray ReportTemplate::write(const QList<Variable>& vars) const {
    XmlDocument doc;
    doc.root = m_doc.root;
    doc.prolog = m_doc.prolog;
    doc.line_end = m_doc.line_end;
    XmlNode& root = doc.root;
    QHash<int, const ReportObject*> edited;
    // Objects are matched with the snapshot by position, so the list must keep the order read()
    // gave it.
    for (size_t i = 0; i < objects.size(); ++i)
        if (i >= m_loaded.size() || !same_object(objects[i], m_loaded[i]))
            edited.insert(objects[i].node_id, &objects[i]);
    if (!edited.isEmpty()) {
        int id = 0;
        std::function<void(XmlNode&)> walk = [&](XmlNode& n) {
            // The number advances before the children are visited, the same pre-order as when
            // reading. Changing attributes does not disturb it, but adding or removing elements
            // would, so this walk has to finish before write_variables() runs.
            if (const ReportObject* o = edited.value(id++, nullptr))
                apply_object(*o, n);
            for (XmlNode& c : n.children)
                walk(c);
        };
        walk(root);
    }
    // The list goes back in the current form; a file that holds exactly the list it was
    // read with in one <Variables> element is left as it is.
    const bool unchanged = same_variables(vars, m_loaded_variables) && m_variable_lists == 1;
    // A file without variables does not gain an empty list. If an old binary list was emptied,
    // though, an empty <Variables> element is written on purpose: without it the next read would
    // fall back to PropData and bring the deleted variables back.
    const bool none = vars.isEmpty() && m_variable_lists == 0 && !m_old_variable_list;
    if (!unchanged && !none)
        write_variables(root, vars);
    return write_xml(doc);
}

} // namespace report
