#pragma once

// A forgiving XML reader and a faithful writer for template files. Real templates carry bytes
// that are not UTF-8 (Windows-1251 or -1252 text), a raw "&", text after the root element and
// elements we do not know; the tree keeps every element and attribute in file order together
// with the bytes it was read from, so a save writes whatever it did not change exactly as read.

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace report {

// Elements nested deeper than this are refused: real templates nest a handful of levels, and
// the tree is walked recursively.
constexpr int kMaxXmlDepth = 256;

struct XmlAttribute {
    XmlAttribute() = default;
    XmlAttribute(QString n, QString v) : name(std::move(n)), value(std::move(v)) {}

    QString name;
    QString value;
    // As read: the whole `name="value"` and where the value's bytes sit in it. Empty for an
    // attribute made by code.
    QByteArray raw;
    int raw_name_size = 0;
    int raw_value_at = 0;
    int raw_value_size = 0;

    // True while `value` is still what was read, so the raw bytes may be written.
    bool raw_is_current() const;
};

struct XmlNode {
    QString name; // "!--" for a comment, whose text is in `text`
    QList<XmlAttribute> attributes;
    std::vector<XmlNode> children;
    QString text; // character data inside the element (rare in templates)

    // As read, for writing back unchanged: the start tag, the number of attributes it held,
    // the blanks before the element and before its closing tag, the character data and the
    // closing tag. Empty for an element made by code.
    QByteArray raw_tag;
    bool raw_self_closing = false; // the start tag closed the element ("/>")
    int raw_attribute_count = 0;
    QByteArray raw_lead;
    QByteArray raw_tail;
    QByteArray raw_text;
    QByteArray raw_close;

    const QString* attribute(const QString& attr) const;
    bool has_attribute(const QString& attr) const { return attribute(attr) != nullptr; }
    QString value(const QString& attr, const QString& fallback = {}) const;
    // Replaces the value in place, or appends the attribute when it is new.
    void set_attribute(const QString& attr, const QString& value);
    void remove_attribute(const QString& attr);
};

struct XmlDocument {
    XmlNode root;
    bool valid = false;
    QString error;
    bool no_root = false;       // the bytes hold no element at all
    QByteArray prolog;          // everything before the root element, as read
    QByteArray line_end = "\n"; // the file's own line end, for what a save adds
};

// Bytes as UTF-8, every byte that is not part of a valid UTF-8 sequence as Windows-1252.
QString decode_lenient(const QByteArray& bytes);

XmlDocument parse_xml(const QByteArray& bytes);
// Writes the tree after a standard XML declaration.
QByteArray write_xml(const XmlNode& root);
// One element on its own, without a declaration or line end.
QByteArray write_xml_element(const XmlNode& node);
// Writes the document with its own prolog and line ends.
QByteArray write_xml(const XmlDocument& doc);

} // namespace report
