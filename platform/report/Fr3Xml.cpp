#include "report/Fr3Xml.h"

#include "text/TextDecoding.h"

namespace report {

QString decode_lenient(const QByteArray& bytes) {
    return text::decode_lenient(bytes);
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

QString decode_value(const QByteArray& raw) {
    return unescape(decode_lenient(raw));
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool all_space(QByteArrayView b) {
    for (const char c : b)
        if (!is_space(c))
            return false;
    return true;
}

bool name_char(char c) {
    return !is_space(c) && c != '/' && c != '>' && c != '=' && c != '<' && c != '"' && c != '\'';
}

const QByteArray kBom("\xEF\xBB\xBF");

// Works on the bytes: every character XML gives a meaning to is ASCII, so text in any 8-bit
// encoding passes through untouched and each piece is decoded on its own.
class Parser {
public:
    explicit Parser(const QByteArray& bytes) : s(bytes) {}

    XmlDocument run() {
        if (s.contains("\r\n"))
            m_doc.line_end = "\r\n";
        if (s.startsWith(kBom))
            pos = kBom.size();
        while (pos < s.size()) {
            const qsizetype lt = s.indexOf('<', pos);
            take_text_before(lt < 0 ? s.size() : lt);
            if (lt < 0)
                break;
            pos = lt;
            const Step step = markup();
            if (step == Step::Failed)
                return std::move(m_doc);
            if (step == Step::Stop)
                break;
        }
        return finish();
    }

private:
    // What reading one piece of markup leaves to do: go on, stop (the root is read and what
    // follows it is not ours), or give up on a damaged file (`m_doc` says why).
    enum class Step { Next, Stop, Failed };

    // The text from `pos` up to the next tag: the open element's text, or, when it is all
    // blanks, the lead of whatever comes next.
    void take_text_before(qsizetype text_end) {
        m_blanks.clear();
        if (m_stack.empty() || text_end <= pos)
            return;
        const QByteArray t = s.mid(pos, text_end - pos);
        if (all_space(t))
            m_blanks = t;
        else
            add_text(*m_stack.back(), t, decode_value(t));
    }

    Step markup() {
        if (starts("<?"))
            return skip_past("?>") ? Step::Next : fail("unterminated processing instruction");
        if (starts("<!--"))
            return comment();
        if (starts("<![CDATA["))
            return cdata();
        if (starts("<!"))
            return skip_past(">") ? Step::Next : fail("unterminated declaration");
        if (starts("</"))
            return closing_tag();
        return element();
    }

    // A comment inside the root is kept as a node of its own, so a save writes it back.
    Step comment() {
        const qsizetype end = s.indexOf("-->", pos + 4);
        if (end < 0)
            return fail("unterminated comment");
        if (!m_stack.empty()) {
            XmlNode c;
            c.name = QStringLiteral("!--");
            c.raw_text = s.mid(pos + 4, end - pos - 4);
            c.text = decode_lenient(c.raw_text);
            c.raw_lead = m_blanks;
            c.raw_tag = "<!--";
            m_stack.back()->children.push_back(std::move(c));
        }
        pos = end + 3;
        return Step::Next;
    }

    Step cdata() {
        const qsizetype end = s.indexOf("]]>", pos + 9);
        if (end < 0)
            return fail("unterminated CDATA section");
        if (!m_stack.empty())
            add_text(*m_stack.back(), s.mid(pos, end + 3 - pos),
                     decode_lenient(s.mid(pos + 9, end - pos - 9)));
        pos = end + 3;
        return Step::Next;
    }

    Step closing_tag() {
        const qsizetype gt = s.indexOf('>', pos);
        if (gt < 0)
            return fail("unterminated closing tag");
        const QString name = decode_lenient(s.mid(pos + 2, gt - pos - 2).trimmed());
        const QByteArray close = s.mid(pos, gt + 1 - pos);
        pos = gt + 1;
        // Close up to the matching element; a stray closing tag is ignored.
        for (qsizetype k = qsizetype(m_stack.size()) - 1; k >= 0; --k)
            if (m_stack[k]->name == name) {
                // Elements this closes on the way stay without closing bytes and blanks of
                // their own: a save closes them directly.
                m_stack[k]->raw_close = close;
                m_stack[k]->raw_tail = m_blanks;
                m_stack.resize(k);
                break;
            }
        if (m_stack.empty() && m_have_root)
            return Step::Stop; // whatever follows the root is not ours to read
        return Step::Next;
    }

    Step element() {
        if (m_have_root && m_stack.empty())
            return Step::Stop;
        const qsizetype tag_start = pos;
        XmlNode node;
        bool self_closing = false;
        if (!read_tag(node, self_closing))
            return fail("damaged element near offset " + QString::number(pos));
        node.raw_tag = s.mid(tag_start, pos - tag_start);
        node.raw_self_closing = self_closing;
        node.raw_attribute_count = int(node.attributes.size());
        node.raw_lead = m_blanks;
        XmlNode* placed;
        if (m_stack.empty()) {
            m_doc.prolog = s.left(tag_start);
            m_doc.root = std::move(node);
            placed = &m_doc.root;
            m_have_root = true;
        } else {
            m_stack.back()->children.push_back(std::move(node));
            placed = &m_stack.back()->children.back();
        }
        if (self_closing)
            return m_stack.empty() ? Step::Stop : Step::Next;
        if (m_stack.size() >= size_t(kMaxXmlDepth))
            return fail(
                QStringLiteral("elements are nested more than %1 levels deep").arg(kMaxXmlDepth));
        m_stack.push_back(placed);
        return Step::Next;
    }

    XmlDocument finish() {
        if (!m_have_root) {
            m_doc.no_root = true;
            fail("no root element");
        } else if (!m_stack.empty()) {
            fail("the file ends inside <" + m_stack.back()->name + ">");
        } else {
            m_doc.valid = true;
        }
        return std::move(m_doc);
    }

    static void add_text(XmlNode& n, const QByteArray& raw, const QString& decoded) {
        n.raw_text += raw;
        n.text += decoded;
    }

    bool starts(const char* t) const { return QByteArrayView(s).sliced(pos).startsWith(t); }

    bool skip_past(const char* t) {
        const qsizetype end = s.indexOf(t, pos);
        if (end < 0)
            return false;
        pos = end + qsizetype(qstrlen(t));
        return true;
    }

    void skip_spaces() {
        while (pos < s.size() && is_space(s[pos]))
            ++pos;
    }

    bool read_tag(XmlNode& node, bool& self_closing) {
        ++pos; // '<'
        const qsizetype start = pos;
        while (pos < s.size() && name_char(s[pos]))
            ++pos;
        node.name = decode_lenient(s.mid(start, pos - start));
        if (node.name.isEmpty())
            return false;
        for (;;) {
            skip_spaces();
            if (pos >= s.size())
                return false;
            const char c = s[pos];
            if (c == '>') {
                ++pos;
                return true;
            }
            if (c == '/') {
                if (pos + 1 < s.size() && s[pos + 1] == '>') {
                    pos += 2;
                    self_closing = true;
                    return true;
                }
                ++pos;
                continue;
            }
            if (c == '<')
                return false;
            const qsizetype ns = pos;
            while (pos < s.size() && name_char(s[pos]))
                ++pos;
            if (pos == ns) {
                ++pos; // stray quote or "=": skip it
                continue;
            }
            XmlAttribute a;
            a.name = decode_lenient(s.mid(ns, pos - ns));
            a.raw_name_size = int(pos - ns);
            qsizetype value_at = pos, value_end = pos;
            skip_spaces();
            if (pos < s.size() && s[pos] == '=') {
                ++pos;
                skip_spaces();
                if (pos >= s.size())
                    return false;
                const char q = s[pos];
                if (q == '"' || q == '\'') {
                    const qsizetype end = s.indexOf(q, pos + 1);
                    if (end < 0)
                        return false;
                    value_at = pos + 1;
                    value_end = end;
                    pos = end + 1;
                } else {
                    value_at = pos;
                    while (pos < s.size() && !is_space(s[pos]) && s[pos] != '>')
                        ++pos;
                    value_end = pos;
                }
                a.value = decode_value(s.mid(value_at, value_end - value_at));
            } else {
                pos = value_end; // a bare name: what follows belongs to the next attribute
            }
            a.raw = s.mid(ns, pos - ns);
            a.raw_value_at = int(value_at - ns);
            a.raw_value_size = int(value_end - value_at);
            node.attributes.append(std::move(a));
        }
    }

    Step fail(const QString& why) {
        m_doc.valid = false;
        m_doc.error = why;
        return Step::Failed;
    }

    const QByteArray& s;
    qsizetype pos = 0;
    // One parse's document, its open elements (innermost last) and the blanks read since the
    // last tag, the lead of the next element.
    XmlDocument m_doc;
    std::vector<XmlNode*> m_stack;
    bool m_have_root = false;
    QByteArray m_blanks;
};

void escape_into(QByteArray& out, const QString& v, bool attribute) {
    QString e;
    e.reserve(v.size());
    for (const QChar c : v) {
        switch (c.unicode()) {
        case '&':
            e += QLatin1String("&amp;");
            break;
        case '<':
            e += QLatin1String("&lt;");
            break;
        case '>':
            e += QLatin1String("&gt;");
            break;
        case '"':
            e += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        case '\r':
            e += attribute ? QLatin1String("&#13;") : QLatin1String("\r");
            break;
        case '\n':
            e += attribute ? QLatin1String("&#10;") : QLatin1String("\n");
            break;
        case '\t':
            e += attribute ? QLatin1String("&#9;") : QLatin1String("\t");
            break;
        default:
            e += c;
        }
    }
    out += e.toUtf8();
}

// The element's name as it stands in its start tag, so an unedited name keeps its bytes.
QByteArray raw_name(const XmlNode& n) {
    if (n.raw_tag.size() > 1) {
        qsizetype end = 1;
        while (end < n.raw_tag.size() && name_char(n.raw_tag[end]))
            ++end;
        const QByteArray name = n.raw_tag.mid(1, end - 1);
        if (decode_lenient(name) == n.name)
            return name;
    }
    return n.name.toUtf8();
}

bool raw_tag_is_current(const XmlNode& n) {
    if (n.raw_tag.isEmpty() || n.attributes.size() != n.raw_attribute_count)
        return false;
    for (const XmlAttribute& a : n.attributes)
        if (!a.raw_is_current())
            return false;
    return true;
}

class Writer {
public:
    explicit Writer(QByteArray nl) : m_nl(std::move(nl)) {}

    void node(QByteArray& out, const XmlNode& n) {
        const bool from_file = !n.raw_tag.isEmpty();
        if (n.name == u"!--") {
            out += "<!--";
            out += from_file && decode_lenient(n.raw_text) == n.text ? n.raw_text : n.text.toUtf8();
            out += "-->";
            return;
        }
        const bool empty = n.children.empty() && n.text.isEmpty();
        if (start_tag(out, n, empty))
            return;
        if (from_file && text_is_current(n))
            out += n.raw_text;
        else
            escape_into(out, n.text, false);
        for (const XmlNode& c : n.children) {
            out += !c.raw_tag.isEmpty() ? c.raw_lead : m_nl;
            node(out, c);
        }
        if (!n.children.empty())
            out += from_file ? n.raw_tail : m_nl;
        out += !n.raw_close.isEmpty() ? n.raw_close : "</" + raw_name(n) + '>';
    }

private:
    static bool text_is_current(const XmlNode& n) {
        if (n.raw_text.isEmpty())
            return n.text.isEmpty();
        // Character data as read may hold CDATA sections; decoding them is the parser's job.
        return parse_text(n.raw_text) == n.text;
    }

    static QString parse_text(const QByteArray& raw) {
        QString out;
        qsizetype i = 0;
        while (i < raw.size()) {
            const qsizetype cd = raw.indexOf("<![CDATA[", i);
            const qsizetype stop = cd < 0 ? raw.size() : cd;
            out += decode_value(raw.mid(i, stop - i));
            if (cd < 0)
                break;
            const qsizetype end = raw.indexOf("]]>", cd + 9);
            if (end < 0)
                break;
            out += decode_lenient(raw.mid(cd + 9, end - cd - 9));
            i = end + 3;
        }
        return out;
    }

    // Writes the start tag; true when it closed the element as well.
    static bool start_tag(QByteArray& out, const XmlNode& n, bool empty) {
        if (raw_tag_is_current(n)) {
            const bool raw_self_closing = n.raw_self_closing;
            if (empty || !raw_self_closing) {
                out += n.raw_tag;
                return raw_self_closing;
            }
            // It gained content: the same tag, no longer self-closing.
            QByteArray open = n.raw_tag.chopped(2);
            while (!open.isEmpty() && is_space(open.back()))
                open.chop(1);
            out += open + '>';
            return false;
        }
        out += '<' + raw_name(n);
        for (const XmlAttribute& a : n.attributes) {
            out += ' ';
            // An unquoted value as read would run into what this tag writes after it.
            const bool ends_cleanly =
                a.raw.endsWith('"') || a.raw.endsWith('\'') || a.raw.size() == a.raw_name_size;
            if (ends_cleanly && a.raw_is_current()) {
                out += a.raw;
                continue;
            }
            out += a.name.toUtf8() + "=\"";
            escape_into(out, a.value, true);
            out += '"';
        }
        out += empty ? "/>" : ">";
        return empty;
    }

    QByteArray m_nl;
};

} // namespace

bool XmlAttribute::raw_is_current() const {
    if (raw.isEmpty() || decode_lenient(raw.left(raw_name_size)) != name)
        return false;
    return decode_value(raw.mid(raw_value_at, raw_value_size)) == value;
}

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

XmlDocument parse_xml(const QByteArray& bytes) {
    Parser p(bytes);
    return p.run();
}

QByteArray write_xml(const XmlNode& root) {
    XmlDocument doc;
    doc.root = root;
    return write_xml(doc);
}

QByteArray write_xml_element(const XmlNode& node) {
    QByteArray out;
    Writer("\n").node(out, node);
    return out;
}

QByteArray write_xml(const XmlDocument& doc) {
    QByteArray out = doc.prolog;
    if (out.isEmpty())
        out = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>" + doc.line_end;
    Writer(doc.line_end).node(out, doc.root);
    out += doc.line_end;
    return out;
}

} // namespace report
