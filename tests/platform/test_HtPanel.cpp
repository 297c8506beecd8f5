// The help window's HTML panel: finding elements by id, replacing their text, scrolling to
// them and asking for images.
#include "TestSupport.h"

#include "html/HtPanel.h"

#include <QScrollBar>
#include <QtTest>

// Checks the element replacement first as a plain string function, then the panel built around it.
// The string cases are data rows that give the markup, the id and the markup expected back. The
// panel cases each build their own HtPanel, most of them on one long page, and read the scroll bar
// to learn where the view stands. Scroll positions count only once the window is laid out, so
// those cases show the panel and wait for exposure before they compare.
class TestHtPanel : public QObject {
    Q_OBJECT

    static QString long_page() {
        QString html = "<html><body><h1 id=\"top\">Top</h1>";
        // Sixty paragraphs on each side of "Middle" make the page far taller than the 300 pixel
        // panels, so that heading sits at a position above 0 and below the end.
        for (int i = 0; i < 60; ++i)
            html += "<p>filler line</p>";
        // The version span lies inside the heading, so a replaced text shows up right after
        // "Middle " in the plain text. The capital M lets a test ask for "middle" and be refused.
        html += "<h2 id=\"Middle\">Middle <span id=\"version\">Version</span></h2>";
        for (int i = 0; i < 60; ++i)
            html += "<p>filler line</p>";
        html += "<h2 id=\"Bottom\">Bottom</h2><p>end</p></body></html>";
        return html;
    }

private slots:
    void finds_elements_by_id_data() {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("result");
        // The result is the markup after replacing the element's text with "X", or "-" when
        // no element takes it.
        QTest::newRow("plain") << "<p id=\"a\">old</p>"
                               << "a"
                               << "<p id=\"a\">X</p>";
        QTest::newRow("single quotes") << "<p id='a'>old</p>"
                                       << "a"
                                       << "<p id='a'>X</p>";
        QTest::newRow("unquoted") << "<p class=x id=a>old</p>"
                                  << "a"
                                  << "<p class=x id=a>X</p>";
        QTest::newRow("case counts") << "<p id=\"A\">old</p>"
                                     << "a"
                                     << "-";
        QTest::newRow("first in document order") << "<p id=\"a\">one</p><p id=\"a\">two</p>"
                                                 << "a"
                                                 << "<p id=\"a\">X</p><p id=\"a\">two</p>";
        // The ">" inside the quoted title does not end the tag. A scan that stopped there would
        // miss the id that follows it.
        QTest::newRow("quoted > in another attribute") << "<p title=\"a>b\" id=\"a\">old</p>"
                                                       << "a"
                                                       << "<p title=\"a>b\" id=\"a\">X</p>";
        QTest::newRow("inside a comment is no element") << "<!-- <p id=\"a\">c</p> --><p>x</p>"
                                                        << "a"
                                                        << "-";
        // The replaced text runs from the end of the start tag to the next "<", so "old " goes
        // together with its trailing blank, while the bold part and " tail" stay.
        QTest::newRow("text only up to the first tag")
            << "<span id=\"a\">old <b>bold</b> tail</span>"
            << "a"
            << "<span id=\"a\">X<b>bold</b> tail</span>";
        QTest::newRow("empty element takes the text") << "<span id=\"a\"></span>"
                                                      << "a"
                                                      << "<span id=\"a\">X</span>";
        QTest::newRow("an image holds no text") << "<img id=\"a\" src=\"x.png\">"
                                                << "a"
                                                << "-";
        // The first p tag with this id is only text inside the style block, so the match is the
        // real paragraph after it.
        QTest::newRow("style content is skipped")
            << "<style>p[id=\"a\"] { color: red; } <p id=\"a\"></style><p id=\"a\">old</p>"
            << "a"
            << "<style>p[id=\"a\"] { color: red; } <p id=\"a\"></style><p id=\"a\">X</p>";
        QTest::newRow("missing") << "<p id=\"b\">old</p>"
                                 << "a"
                                 << "-";
    }
    void finds_elements_by_id() {
        QFETCH(QString, markup);
        QFETCH(QString, id);
        QFETCH(QString, result);
        bool found = false;
        const QString changed = replace_html_element_text(markup, id, "X", &found);
        // For "-" two things must hold: the flag says nothing was found, and the markup comes back
        // unchanged.
        if (result == "-") {
            QVERIFY(!found);
            QCOMPARE(changed, markup);
        } else {
            QVERIFY(found);
            QCOMPARE(changed, result);
        }
    }

    void replaced_text_is_escaped() {
        // The new text goes in as text, not as markup, so "<" and "&" become entities. The found
        // pointer may be left out.
        QCOMPARE(replace_html_element_text("<b id=\"v\">x</b>", "v", "1 < 2 & 3"),
                 QString("<b id=\"v\">1 &lt; 2 &amp; 3</b>"));
    }

    void scrolls_to_an_element_and_keeps_the_view_for_a_missing_one() {
        HtPanel panel;
        panel.resize(400, 300);
        panel.set_html_text(long_page());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QScrollBar* bar = panel.verticalScrollBar();

        QVERIFY(panel.ScrollIntoTop("Middle"));
        const int middle = bar->value();
        // The position must differ from 0 here, or the later comparisons would also pass for a
        // view that had jumped back to the top.
        QVERIFY(middle > 0);
        QVERIFY(!panel.ScrollIntoTop("Nowhere"));
        QCOMPARE(bar->value(), middle);
        QVERIFY(!panel.ScrollIntoTop("middle")); // ids are matched with case
        QCOMPARE(bar->value(), middle);

        // Replacing a text keeps the reader where he was.
        QVERIFY(panel.set_element_text("version", "Version: 1.2.9.0"));
        QCOMPARE(bar->value(), middle);
        QVERIFY(panel.toPlainText().contains("Middle Version: 1.2.9.0"));
        QVERIFY(!panel.set_element_text("nothing", "x"));
    }

    void scroll_asked_while_hidden_happens_when_shown() {
        HtPanel panel;
        panel.resize(400, 300);
        panel.set_html_text(long_page());
        // A hidden panel already answers true when the id exists. The scrolling itself waits until
        // the panel is shown.
        QVERIFY(panel.ScrollIntoTop("Bottom"));
        panel.set_element_text("version", "v2"); // a new layout keeps the wish
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The wait covers a scroll that is carried out by the event loop some time after the
        // window is exposed.
        QTRY_VERIFY(panel.verticalScrollBar()->value() > 0);
        // Only one short paragraph follows "Bottom", so the heading cannot reach the top edge and
        // the bar stops at its maximum.
        QCOMPARE(panel.verticalScrollBar()->value(), panel.verticalScrollBar()->maximum());
    }

    void held_changes_are_laid_out_once_on_release() {
        HtPanel panel;
        panel.resize(400, 300);
        int layouts = 0;
        // Each contentsChanged signal of the document stands for one layout, so a count of 0
        // proves that the held calls left the document untouched.
        connect(panel.document(), &QTextDocument::contentsChanged, [&layouts] { ++layouts; });
        panel.hold_layout();
        panel.set_html_text(long_page());
        // While the layout is held, scrolling, replacing and looking up must answer from the new
        // page, although the document does not show it yet.
        QVERIFY(panel.ScrollIntoTop("Bottom"));
        QVERIFY(panel.set_element_text("version", "v2"));
        QVERIFY(panel.has_element("Middle"));
        QCOMPARE(layouts, 0);
        panel.release_layout();
        // One release may signal more than once, so the test keeps the number it got instead of
        // expecting exactly 1.
        const int laid_out = layouts;
        QVERIFY(laid_out > 0);
        QVERIFY(panel.toPlainText().contains("Middle v2"));
        panel.release_layout(); // nothing new to lay out
        QCOMPARE(layouts, laid_out);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTRY_COMPARE(panel.verticalScrollBar()->value(), panel.verticalScrollBar()->maximum());
    }

    void page_links_scroll_inside_the_page() {
        HtPanel panel;
        panel.resize(400, 300);
        panel.set_html_text(long_page());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Emitting the signal stands in for a mouse click, so the test needs no link in the page
        // and no screen position.
        emit panel.anchorClicked(QUrl("#Middle"));
        QVERIFY(panel.verticalScrollBar()->value() > 0);
        // Nothing opens outside the page.
        const int at = panel.verticalScrollBar()->value();
        // The address ends in the name of an element this page does have. A handler that looked at
        // the fragment alone would scroll to "Bottom".
        emit panel.anchorClicked(QUrl("https://example.com/#Bottom"));
        QCOMPARE(panel.verticalScrollBar()->value(), at);
        QVERIFY(panel.source().isEmpty());
    }

    void images_come_from_the_request_handler() {
        QImage red(8, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");

        HtPanel panel;
        QStringList asked;
        // For an unknown name the handler leaves data empty, which is how it reports that there is
        // no image.
        panel.set_image_request([&](const QString& url, QByteArray& data) {
            asked << url;
            if (url == "pics/red.png")
                data = png;
        });
        panel.set_html_text("<p><img src=\"pics/red.png\"><img src=\"missing.png\"></p>");
        const QImage shown = panel.document()
                                 ->resource(QTextDocument::ImageResource, QUrl("pics/red.png"))
                                 .value<QImage>();
        QCOMPARE(shown.size(), QSize(8, 4));
        const QImage missing = panel.document()
                                   ->resource(QTextDocument::ImageResource, QUrl("missing.png"))
                                   .value<QImage>();
        QCOMPARE(missing.size(), QSize(1, 1)); // an empty place, no broken-image sign
        QCOMPARE(qAlpha(missing.pixel(0, 0)), 0);
        // The list is searched, not compared as a whole, because the document may ask for the same
        // image more than once.
        QVERIFY(asked.contains("pics/red.png"));
        QVERIFY(asked.contains("missing.png"));
    }

    void loads_a_file_and_keeps_its_name() {
        QTemporaryDir dir;
        const QString path = dir.filePath("page.html");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The two bytes after "caf" are one UTF-8 letter, and the file names no encoding, so the
        // text compared below shows that it is read as UTF-8.
        f.write("<p id=\"x\">caf\xc3\xa9</p>");
        f.close();
        HtPanel panel;
        QVERIFY(!panel.has_document());
        QVERIFY(!panel.set_element_text("x", "y")); // nothing loaded yet
        QVERIFY(panel.LoadFromFile(path));
        QCOMPARE(panel.document_file_name(), path);
        QCOMPARE(panel.toPlainText(), QString::fromUtf8("caf\xc3\xa9"));
        QVERIFY(!panel.LoadFromFile(dir.filePath("none.html")));
        // A failed load leaves the name of the last file that did load.
        QCOMPARE(panel.document_file_name(), path);
    }
};

LEDGERWICK_TEST_MAIN(TestHtPanel)
#include "test_HtPanel.moc"
