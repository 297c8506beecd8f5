#pragma once

// The template model: pages, bands and objects read from a .fr3 file, with the XML tree kept
// beside it so that saving writes back everything the model does not know.

#include "report/Fr3Xml.h"
#include "report/Report.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <memory>
#include <vector>

namespace report {

// 96 template pixels to the inch.
constexpr double kPixelsPerMm = 96.0 / 25.4;

// A piece of a memo's text: literal text, a variable reference, or an expression we do not
// evaluate (printed as empty).
struct TextPart {
    enum Kind { Literal, Variable, Unsupported } kind = Literal;
    QString text; // the literal, the variable name, or the whole bracketed expression
};

// Splits a memo text into parts: [Name], [<Name>] and [(<Name>)] are variable references.
std::vector<TextPart> parse_text(const QString& text);

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double size_pt = 10;
    int style = 0; // 1 bold, 2 italic, 4 underline, 8 strike-out
    QColor color = Qt::black;
    bool operator==(const FontSpec&) const = default;
};

enum class HAlign { Left, Center, Right, Block };
enum class VAlign { Top, Center, Bottom };
enum class ShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond, Other };
enum class BandKind {
    ReportTitle,
    PageHeader,
    Header,
    MasterData,
    Footer,
    ReportSummary,
    PageFooter,
    Overlay,
    Other
};

struct ReportObject {
    QString class_name;
    QString name;
    ObjectKind kind = ObjectKind::Other;
    QRectF geometry; // pixels, relative to the band (or to the printable area)
    bool visible = true;

    // Text objects
    QString text;
    std::vector<TextPart> parts;
    bool has_variables = false; // any non-literal part
    FontSpec font;
    bool parent_font = true;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool word_wrap = true;
    double gap_x = 2;
    double gap_y = 1;
    int rotation = 0;

    // Frame (the pen of lines and shapes as well)
    int frame_typ = 0; // 1 left, 2 right, 4 top, 8 bottom
    double frame_width = 1;
    QColor frame_color = Qt::black;
    QColor fill; // invalid: no fill

    // Lines and shapes
    bool diagonal = false;
    ShapeKind shape = ShapeKind::Rectangle;
    double curve = 0;

    // Pictures
    QImage image;
    bool stretched = true;
    bool center = false;
    bool keep_aspect = true;

    // Resolved once at load, used by every render.
    QRectF page_rect; // pixels from the page's top-left corner
    QFont qfont;
    int text_flags = 0;
    int node_id = -1; // the XML element it was read from
};

struct Band {
    QString class_name;
    QString name;
    BandKind kind = BandKind::Other;
    QRectF geometry;
    bool visible = true;
    FontSpec font;
    std::vector<int> objects; // indices into ReportTemplate::objects
    QPointF origin;           // where the band prints, pixels from the page corner
};

struct Page {
    QString name;
    double paper_width_mm = 210;
    double paper_height_mm = 297;
    double left_mm = 10, top_mm = 10, right_mm = 10, bottom_mm = 10;
    int paper_size = 9;
    bool landscape = false;
    FontSpec font;
    bool visible = true;      // an invisible page is not printed
    std::vector<Band> bands;  // in print order
    std::vector<int> objects; // placed directly on the page
};

class ReportTemplate {
public:
    // Reads a template; on failure returns null and sets `error`.
    static std::shared_ptr<ReportTemplate> read(const QByteArray& bytes, QString& error);
    // The template as .fr3 bytes, with `variables` as its variable list.
    QByteArray write(const QList<Variable>& variables) const;

    std::vector<Page> pages;
    std::vector<ReportObject> objects; // every object of every page, in layout order
    QList<Variable> variables;
    // What this template holds that the engine does not do (object kinds it does not draw,
    // pages it does not print, pictures too large to draw), each said once.
    QStringList notes;

    const ReportObject* find(const QString& name) const;
    // After objects were edited: places them on their pages again and refreshes what is
    // derived from their text, font and alignment.
    void relayout();

private:
    XmlDocument m_doc;
    std::vector<ReportObject> m_loaded; // objects as read, to tell what changed before a save
    QList<Variable> m_loaded_variables;
    int m_variable_lists = 0;         // <Variables> elements in the file
    bool m_old_variable_list = false; // the list came from the root's old PropData form
};

} // namespace report
