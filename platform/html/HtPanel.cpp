/*
 * Shows an HTML page in a text browser and edits it by rewriting its markup text, not the laid-out
 * document. A small scanner walks the markup from "<" to "<", reads start tags and reports where
 * the text of the element with a given id begins and ends. Loading, setting markup and replacing
 * text all go through show_markup, which stores the markup and either lays it out at once or
 * leaves that to release_layout. A jump that cannot be made yet is kept as a pending anchor, which
 * release_layout or showEvent uses up.
 */
#include "html/HtPanel.h"

#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QShowEvent>
#include <QUrl>

namespace {

bool is_name_char(QChar c) {
    return c.isLetterOrNumber() || c == '-' || c == '_' || c == ':' || c == '.';
}

bool is_void_element(const QString& tag) {
    // Spelt in lower case because read_start_tag lowers the tag name before it is compared here.
    static const QStringList names{"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                   "input", "link", "meta", "param", "source", "track", "wbr"};
    return names.contains(tag);
}

// One start tag read from the markup.
struct StartTag {
    QString name; // lower case
    QString id;
    // Tells an absent id from an empty one, so a search for an empty id cannot match elements that
    // have none.
    bool has_id = false;
    bool self_closing = false;
    qsizetype end = 0; // just after its ">"
};

// Reads the start tag whose "<" stands at `pos`; attribute values may hold ">" when quoted.
StartTag read_start_tag(const QString& m, qsizetype pos) {
    StartTag tag;
    qsizetype i = pos + 1;
    while (i < m.size() && is_name_char(m[i]))
        tag.name += m[i++].toLower();
    while (i < m.size()) {
        while (i < m.size() && m[i].isSpace())
            ++i;
        if (i >= m.size())
            break;
        if (m[i] == '>') {
            ++i;
            break;
        }
        if (m[i] == '/') {
            if (i + 1 < m.size() && m[i + 1] == '>') {
                tag.self_closing = true;
                i += 2;
                break;
            }
            // A slash not followed by ">" is passed over, so "<a/id=x>" still yields the id "x".
            ++i;
            continue;
        }
        // The name may come out empty when a stray "=" stands here; the "=" is then consumed
        // below, so every turn of the loop moves forward.
        QString attr;
        while (i < m.size() && !m[i].isSpace() && m[i] != '=' && m[i] != '>' && m[i] != '/')
            attr += m[i++];
        while (i < m.size() && m[i].isSpace())
            ++i;
        QString value;
        if (i < m.size() && m[i] == '=') {
            ++i;
            while (i < m.size() && m[i].isSpace())
                ++i;
            if (i < m.size() && (m[i] == '"' || m[i] == '\'')) {
                const QChar quote = m[i++];
                const qsizetype close = m.indexOf(quote, i);
                // A quote that is never closed takes the rest of the markup as its value, and the
                // tag then ends at the end of the markup.
                const qsizetype stop = close < 0 ? m.size() : close;
                value = m.mid(i, stop - i);
                i = close < 0 ? m.size() : close + 1;
            } else {
                // An unquoted value runs to a space or ">", so a slash belongs to it: "<a id=x/>"
                // has the id "x/" and does not count as self-closing.
                while (i < m.size() && !m[i].isSpace() && m[i] != '>')
                    value += m[i++];
            }
        }
        // The first id of a tag wins, even an empty one; later copies are ignored.
        if (attr.compare("id", Qt::CaseInsensitive) == 0 && !tag.has_id) {
            tag.has_id = true;
            tag.id = value;
        }
    }
    tag.end = i;
    return tag;
}

// Position just after the text `what` found from `from`, or the end of the markup.
qsizetype skip_past(const QString& m, qsizetype from, const QString& what) {
    const qsizetype at = m.indexOf(what, from, Qt::CaseInsensitive);
    return at < 0 ? m.size() : at + what.size();
}

} // namespace

std::optional<HtmlElementText> find_html_element(const QString& markup, const QString& id) {
    const QString& m = markup;
    qsizetype i = 0;
    while ((i = m.indexOf('<', i)) >= 0) {
        // Tested before the general "<!" case, which would end at the first ">" inside the comment
        // and take the rest of it for markup.
        if (m.mid(i, 4) == "<!--") {
            i = skip_past(m, i + 4, "-->");
            continue;
        }
        const QChar next = i + 1 < m.size() ? m[i + 1] : QChar();
        if (!next.isLetter()) { // end tag, declaration, processing instruction, stray "<"
            i = next == '/' || next == '!' || next == '?' ? skip_past(m, i + 1, ">") : i + 1;
            continue;
        }
        const StartTag tag = read_start_tag(m, i);
        if (tag.has_id && tag.id == id) {
            HtmlElementText found;
            found.content_start = tag.end;
            found.can_hold_text = !tag.self_closing && !is_void_element(tag.name);
            // In "<p id="x">Hi <b>you</b></p>" the content starts at 10 and the text ends at 13,
            // so a replacement changes "Hi " and leaves the <b> element alone.
            const qsizetype next_tag = m.indexOf('<', tag.end);
            found.text_end = found.can_hold_text ? (next_tag < 0 ? m.size() : next_tag) : tag.end;
            return found;
        }
        // The search goes on inside the element just passed, so nested elements are found too.
        // Script and style content is jumped over because a "<" in it, as in "a<b", would read as
        // a tag.
        i = tag.end;
        if (tag.name == "script" || tag.name == "style")
            i = skip_past(m, i, "</" + tag.name);
    }
    return std::nullopt;
}

QString replace_html_element_text(const QString& markup, const QString& id, const QString& text,
                                  bool* found) {
    const std::optional<HtmlElementText> element = find_html_element(markup, id);
    const bool ok = element && element->can_hold_text;
    if (found)
        *found = ok;
    if (!ok)
        return markup;
    QString result = markup;
    // Escaping keeps the new text a single text node: "a<b" goes in as "a&lt;b", so the next
    // replacement finds all of it again.
    result.replace(element->content_start, element->text_end - element->content_start,
                   text.toHtmlEscaped());
    return result;
}

HtPanel::HtPanel(QWidget* parent) : QTextBrowser(parent) {
    // A help page to read: no selection, links only; nothing opens outside the page.
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // Touch screens scroll the view through the scroll area's own touch handling.
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    // Takes bare fragments such as "#top"; a link with a scheme or a path, such as
    // "page.html#top", does nothing.
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment())
            ScrollIntoTop(url.fragment());
    });
}

bool HtPanel::LoadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_file_name = path;
    // A jump still waiting belonged to the previous page.
    m_pending_anchor.clear();
    show_markup(QString::fromUtf8(file.readAll()));
    return true;
}

void HtPanel::set_html_text(const QString& markup) {
    m_file_name.clear();
    m_pending_anchor.clear();
    show_markup(markup);
}

void HtPanel::show_markup(const QString& markup) {
    // The markup changes at once even while layout is held, so has_element and further
    // replacements work on the newest text.
    m_markup = markup;
    m_has_document = true;
    if (m_layout_held)
        m_layout_due = true;
    else
        setHtml(markup);
}

void HtPanel::hold_layout() {
    // A flag, not a count: one release ends any number of holds.
    m_layout_held = true;
}

void HtPanel::release_layout() {
    m_layout_held = false;
    if (!m_layout_due)
        return;
    m_layout_due = false;
    setHtml(m_markup);
    // Must follow setHtml, which starts the view at the top again. In a hidden view the anchor
    // stays for showEvent.
    if (isVisible() && !m_pending_anchor.isEmpty()) {
        scrollToAnchor(m_pending_anchor);
        m_pending_anchor.clear();
    }
}

bool HtPanel::has_element(const QString& id) const {
    return m_has_document && find_html_element(m_markup, id).has_value();
}

bool HtPanel::set_element_text(const QString& id, const QString& text) {
    if (!m_has_document)
        return false;
    bool found = false;
    const QString changed = replace_html_element_text(m_markup, id, text, &found);
    if (!found)
        return false;
    // Laying the page out again starts at the top; keep where the reader was.
    const int vertical = verticalScrollBar()->value();
    const int horizontal = horizontalScrollBar()->value();
    show_markup(changed);
    // The scroll bar limits the value to its new range, so a page that became shorter ends up at
    // its bottom.
    verticalScrollBar()->setValue(vertical);
    horizontalScrollBar()->setValue(horizontal);
    return true;
}

bool HtPanel::ScrollIntoTop(const QString& id) {
    if (id.isEmpty() || !has_element(id))
        return false;
    // True is also returned when the jump is merely remembered; a later request replaces an
    // earlier one.
    if (isVisible() && !m_layout_held)
        scrollToAnchor(id);
    else
        m_pending_anchor = id;
    return true;
}

void HtPanel::showEvent(QShowEvent* event) {
    QTextBrowser::showEvent(event);
    if (!m_pending_anchor.isEmpty()) {
        scrollToAnchor(m_pending_anchor);
        // Forgotten once used, so hiding and showing the view again does not move the reader.
        m_pending_anchor.clear();
    }
}

// The base version, which reads local files, is not called for any type.
QVariant HtPanel::loadResource(int type, const QUrl& name) {
    if (type != QTextDocument::ImageResource)
        return {}; // style sheets and the like: the page gets nothing from outside
    QByteArray data;
    if (m_image_request)
        m_image_request(name.toString(), data);
    QImage image;
    if (!data.isEmpty())
        image.loadFromData(data);
    // Reached with no handler, with empty bytes and with bytes that do not decode as an image.
    if (image.isNull()) {
        // A transparent pixel keeps the place empty instead of showing a broken-image sign.
        image = QImage(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
    }
    return image;
}
