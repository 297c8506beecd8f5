#include "report/Fr3Xml.h"

#include <array>

namespace report {

const QString* XmlNode::attribute(const QString& attr) const {
    for (const XmlAttribute& a : attributes)
        if (a.name == attr)
            return &a.value;
    return nullptr;
}

QString XmlNode::value(const QString& attr, const QString& fallback) const {
    const QString* v = attribute(attr);
    return v ? *v : fallback;
}

void XmlNode::set_attribute(const QString& attr, const QString& value) {
    for (XmlAttribute& a : attributes)
        if (a.name == attr) {
            a.value = value;
            return;
        }
    attributes.append({attr, value});
}

void XmlNode::remove_attribute(const QString& attr) {
    attributes.removeIf([&](const XmlAttribute& a) { return a.name == attr; });
}

namespace {

// Windows-1252 for 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t cp1252(unsigned char b) {
    return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b);
}

} // namespace

QString decode_lenient(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.append(QChar(b));
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07;
        }
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Reject overlong forms, surrogates and values beyond Unicode.
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) ||
                   (len == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (ok) {
            if (cp >= 0x10000) {
                const char32_t c[1] = {cp};
                out.append(QString::fromUcs4(c, 1));
            } else {
                out.append(QChar(char16_t(cp)));
            }
            i += len;
        } else {
            out.append(QChar(cp1252(b)));
            ++i;
        }
    }
    return out;
}

namespace {

QString unescape(QStringView s) {
    if (!s.contains(QLatin1Char('&')))
        return s.toString();
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c != QLatin1Char('&')) {
            out.append(c);
            continue;
        }
        const qsizetype semi = s.indexOf(QLatin1Char(';'), i + 1);
        // A raw "&" that starts no entity stays as it is.
        if (semi < 0 || semi - i > 10) {
            out.append(c);
            continue;
        }
        const QStringView ent = s.mid(i + 1, semi - i - 1);
        QString rep;
        if (ent == u"amp")
            rep = QStringLiteral("&");
        else if (ent == u"lt")
            rep = QStringLiteral("<");
        else if (ent == u"gt")
            rep = QStringLiteral(">");
        else if (ent == u"quot")
            rep = QStringLiteral("\"");
        else if (ent == u"apos")
            rep = QStringLiteral("'");
        else if (ent.startsWith(u'#')) {
            bool ok = false;
            const uint code = ent.startsWith(u"#x") || ent.startsWith(u"#X")
                                  ? ent.mid(2).toUInt(&ok, 16)
                                  : ent.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF) {
                const char32_t cp[1] = {char32_t(code)};
                rep = QString::fromUcs4(cp, 1);
            }
        }
        if (rep.isNull()) {
            out.append(c);
            continue;
        }
        out.append(rep);
        i = semi;
    }
    return out;
}

bool is_space(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

class Parser {
public:
    explicit Parser(const QString& text) : s(text) {}

    XmlDocument run() {
        XmlDocument doc;
        std::vector<XmlNode*> stack;
        bool have_root = false;
        while (pos < s.size()) {
            const qsizetype lt = s.indexOf(QLatin1Char('<'), pos);
            const qsizetype text_end = lt < 0 ? s.size() : lt;
            if (!stack.empty() && text_end > pos) {
                const QStringView t = QStringView(s).mid(pos, text_end - pos);
                if (!t.trimmed().isEmpty())
                    stack.back()->text += unescape(t);
            }
            if (lt < 0)
                break;
            pos = lt;
            if (starts("<?")) {
                if (!skip_past("?>"))
                    return fail(doc, "unterminated processing instruction");
            } else if (starts("<!--")) {
                const qsizetype end = s.indexOf(QLatin1String("-->"), pos + 4);
                if (end < 0)
                    return fail(doc, "unterminated comment");
                if (!stack.empty()) {
                    XmlNode c;
                    c.name = QStringLiteral("!--");
                    c.text = s.mid(pos + 4, end - pos - 4);
                    stack.back()->children.push_back(std::move(c));
                }
                pos = end + 3;
            } else if (starts("<![CDATA[")) {
                const qsizetype end = s.indexOf(QLatin1String("]]>"), pos + 9);
                if (end < 0)
                    return fail(doc, "unterminated CDATA section");
                if (!stack.empty())
                    stack.back()->text += s.mid(pos + 9, end - pos - 9);
                pos = end + 3;
            } else if (starts("<!")) {
                if (!skip_past(">"))
                    return fail(doc, "unterminated declaration");
            } else if (starts("</")) {
                const qsizetype gt = s.indexOf(QLatin1Char('>'), pos);
                if (gt < 0)
                    return fail(doc, "unterminated closing tag");
                const QString name = s.mid(pos + 2, gt - pos - 2).trimmed();
                pos = gt + 1;
                // Close up to the matching element; a stray closing tag is ignored.
                for (qsizetype k = qsizetype(stack.size()) - 1; k >= 0; --k)
                    if (stack[k]->name == name) {
                        stack.resize(k);
                        break;
                    }
                if (stack.empty() && have_root)
                    break; // whatever follows the root is not ours to read
            } else {
                if (have_root && stack.empty())
                    break;
                XmlNode node;
                bool self_closing = false;
                if (!read_tag(node, self_closing))
                    return fail(doc, "damaged element near offset " + QString::number(pos));
                XmlNode* placed;
                if (stack.empty()) {
                    doc.root = std::move(node);
                    placed = &doc.root;
                    have_root = true;
                } else {
                    stack.back()->children.push_back(std::move(node));
                    placed = &stack.back()->children.back();
                }
                if (!self_closing)
                    stack.push_back(placed);
                else if (stack.empty())
                    break;
            }
        }
        if (!have_root)
            return fail(doc, "no root element");
        if (!stack.empty())
            return fail(doc, "the file ends inside <" + stack.back()->name + ">");
        doc.valid = true;
        return doc;
    }

private:
    bool starts(const char* t) const {
        return QStringView(s).mid(pos).startsWith(QLatin1String(t));
    }

    bool skip_past(const char* t) {
        const qsizetype end = s.indexOf(QLatin1String(t), pos);
        if (end < 0)
            return false;
        pos = end + qsizetype(qstrlen(t));
        return true;
    }

    static bool name_char(QChar c) {
        return !is_space(c) && c != u'/' && c != u'>' && c != u'=' && c != u'<' && c != u'"' &&
               c != u'\'';
    }

    bool read_tag(XmlNode& node, bool& self_closing) {
        ++pos; // '<'
        const qsizetype start = pos;
        while (pos < s.size() && name_char(s[pos]))
            ++pos;
        node.name = s.mid(start, pos - start);
        if (node.name.isEmpty())
            return false;
        for (;;) {
            while (pos < s.size() && is_space(s[pos]))
                ++pos;
            if (pos >= s.size())
                return false;
            const QChar c = s[pos];
            if (c == u'>') {
                ++pos;
                return true;
            }
            if (c == u'/') {
                if (pos + 1 < s.size() && s[pos + 1] == u'>') {
                    pos += 2;
                    self_closing = true;
                    return true;
                }
                ++pos;
                continue;
            }
            if (c == u'<')
                return false;
            const qsizetype ns = pos;
            while (pos < s.size() && name_char(s[pos]))
                ++pos;
            XmlAttribute a;
            a.name = s.mid(ns, pos - ns);
            if (a.name.isEmpty()) {
                ++pos; // stray quote or "=": skip it
                continue;
            }
            while (pos < s.size() && is_space(s[pos]))
                ++pos;
            if (pos < s.size() && s[pos] == u'=') {
                ++pos;
                while (pos < s.size() && is_space(s[pos]))
                    ++pos;
                if (pos >= s.size())
                    return false;
                const QChar q = s[pos];
                if (q == u'"' || q == u'\'') {
                    const qsizetype end = s.indexOf(q, pos + 1);
                    if (end < 0)
                        return false;
                    a.value = unescape(QStringView(s).mid(pos + 1, end - pos - 1));
                    pos = end + 1;
                } else {
                    const qsizetype vs = pos;
                    while (pos < s.size() && !is_space(s[pos]) && s[pos] != u'>')
                        ++pos;
                    a.value = unescape(QStringView(s).mid(vs, pos - vs));
                }
            }
            node.attributes.append(std::move(a));
        }
    }

    XmlDocument& fail(XmlDocument& doc, const QString& why) {
        doc.valid = false;
        doc.error = why;
        return doc;
    }

    const QString& s;
    qsizetype pos = 0;
};

void escape_into(QString& out, const QString& v, bool attribute) {
    for (const QChar c : v) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        case '\r':
            out += attribute ? QLatin1String("&#13;") : QLatin1String("\r");
            break;
        case '\n':
            out += attribute ? QLatin1String("&#10;") : QLatin1String("\n");
            break;
        case '\t':
            out += attribute ? QLatin1String("&#9;") : QLatin1String("\t");
            break;
        default:
            out += c;
        }
    }
}

void write_node(QString& out, const XmlNode& n) {
    if (n.name == u"!--") {
        out += QLatin1String("<!--") + n.text + QLatin1String("-->\n");
        return;
    }
    out += QLatin1Char('<') + n.name;
    for (const XmlAttribute& a : n.attributes) {
        out += QLatin1Char(' ') + a.name + QLatin1String("=\"");
        escape_into(out, a.value, true);
        out += QLatin1Char('"');
    }
    if (n.children.empty() && n.text.isEmpty()) {
        out += QLatin1String("/>\n");
        return;
    }
    out += QLatin1Char('>');
    escape_into(out, n.text, false);
    if (!n.children.empty())
        out += QLatin1Char('\n');
    for (const XmlNode& c : n.children)
        write_node(out, c);
    out += QLatin1String("</") + n.name + QLatin1String(">\n");
}

} // namespace

XmlDocument parse_xml(const QByteArray& bytes) {
    QString text = decode_lenient(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Parser p(text);
    return p.run();
}

QByteArray write_xml(const XmlNode& root) {
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n");
    write_node(out, root);
    return out.toUtf8();
}

} // namespace report
