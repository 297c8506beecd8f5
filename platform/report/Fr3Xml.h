#pragma once

// A forgiving XML reader and a plain writer for template files. Real templates carry bytes
// that are not UTF-8, a raw "&", text after the root element and elements we do not know;
// the tree keeps every element and attribute in file order so a save writes them back.

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace report {

struct XmlAttribute {
    QString name;
    QString value;
};

struct XmlNode {
    QString name; // "!--" for a comment, whose text is in `text`
    QList<XmlAttribute> attributes;
    std::vector<XmlNode> children;
    QString text; // character data inside the element (rare in templates)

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
};

// Decodes bytes as UTF-8, taking every byte that is not part of a valid UTF-8 sequence as
// Windows-1252.
QString decode_lenient(const QByteArray& bytes);

XmlDocument parse_xml(const QByteArray& bytes);
QByteArray write_xml(const XmlNode& root);

} // namespace report
