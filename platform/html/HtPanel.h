#pragma once

#include <QByteArray>
#include <QString>
#include <QTextBrowser>
#include <functional>
#include <optional>

// Stand-in for the HTML panel of the help window, on QTextBrowser.
//
// The panel keeps the markup it shows, so that elements can be found by their id attribute
// and the text inside an element replaced; the view is then laid out again from the changed
// markup, keeping its scroll position. Elements with an id are anchors of the view, which is
// how an element is scrolled to the top. Nothing is ever loaded from the web: images come from
// the image request handler only, and links inside the page ("#id") scroll to their element.

// Where an element's content starts in a markup text, and the text node it begins with.
struct HtmlElementText {
    qsizetype content_start = 0; // just after the element's start tag
    qsizetype text_end = 0;      // end of the text before the first tag inside the element
    bool can_hold_text = true;   // false for empty elements (<img>, <br>, "<x/>")
};

// The first element in document order whose id attribute equals `id` exactly (case counts).
// Comments, end tags and the raw content of <script> and <style> are skipped.
std::optional<HtmlElementText> find_html_element(const QString& markup, const QString& id);

// The markup with the first text inside the element `id` replaced by `text` (escaped for
// HTML); an element that starts with a tag or is empty gets the text as its first child.
// Unchanged, with *found false, when no element has that id or it cannot hold text.
QString replace_html_element_text(const QString& markup, const QString& id, const QString& text,
                                  bool* found = nullptr);

class HtPanel : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtPanel(QWidget* parent = nullptr);

    // Loads and shows an HTML file (UTF-8); the document keeps the file's name. False when the
    // file cannot be read (nothing changes then).
    bool LoadFromFile(const QString& path);
    // Shows markup that comes from no file.
    void set_html_text(const QString& markup);

    bool has_document() const { return m_has_document; }
    QString document_file_name() const { return m_file_name; }
    QString markup() const { return m_markup; }

    bool has_element(const QString& id) const;
    // Replaces the text inside the element; false when no element has the id.
    bool set_element_text(const QString& id, const QString& text);
    // While held, changes to the page (loading, set_html_text, set_element_text) are laid out
    // once, when released, instead of once each: a page set up in several steps is parsed once.
    void hold_layout();
    void release_layout();

    // Scrolls the view so that the element stands at the top; false, and the view stays where
    // it is, when no element has the id.
    bool ScrollIntoTop(const QString& id);

    // OnGetImage: asked for the bytes of every image the page refers to, with the reference
    // as the page writes it. Bytes left empty show no image.
    using ImageRequest = std::function<void(const QString& url, QByteArray& data)>;
    void set_image_request(ImageRequest handler) { m_image_request = std::move(handler); }

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void showEvent(QShowEvent* event) override;

private:
    void show_markup(const QString& markup);

    QString m_markup;
    QString m_file_name;
    bool m_layout_held = false;
    bool m_layout_due = false;
    bool m_has_document = false;
    // An element to scroll to once the view is shown: a hidden view has no size to lay out in.
    QString m_pending_anchor;
    ImageRequest m_image_request;
};
