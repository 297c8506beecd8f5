// Reading templates as users' real files come: the quirks the reader must take, a round trip
// that keeps what the engine does not understand, and damaged files that fail cleanly.
#include "TestSupport.h"

#include "report/Fr3Xml.h"
#include "report/PropData.h"
#include "report/Report.h"
#include "report/ReportTemplate.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace report;

namespace {

// Builds a whole report with one page and one data band around the given objects, so a row only
// spells out what it tests. The root attributes land inside the opening TfrxReport tag, which is
// where a PropData attribute must go.
QByteArray wrap(const QByteArray& objects, const QByteArray& root_attributes = {}) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport Version=\"4.0\" " +
           root_attributes +
           ">\r\n<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">\r\n"
           "<TfrxMasterData Name=\"MasterData1\" Height=\"300\" Width=\"700\">\r\n" +
           objects + "\r\n</TfrxMasterData>\r\n</TfrxReportPage>\r\n</TfrxReport>\r\n";
}

// Encodes a plain red image in memory with Qt's own writer. The sides differ, 7 by 5, so swapped
// width and height would show in a size check. The buffer writes straight into the byte array; JPG
// needs Qt's JPEG image plugin at run time.
QByteArray image_file(const char* format) {
    QImage img(7, 5, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

// Four bytes, lowest first, whatever the byte order of the host: 10 becomes 0A 00 00 00.
QByteArray le32(qint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// One length byte, then the characters, with no terminator: "Data" becomes 04 44 61 74 61. The
// single byte limits the text to 255 bytes.
QByteArray short_string(const QByteArray& s) {
    return char(s.size()) + s;
}

// The picture forms that template files carry: a "Data" binary property holding the
// class name and the image, with a length first for bitmaps and JPEGs.
QByteArray picture_propdata(const QByteArray& cls, const QByteArray& image, bool with_length) {
    // The inner block. For a bitmap it is 07, "TBitmap", four length bytes, then the image; a PNG
    // follows its class name directly, so its end is known only from the outer length.
    const QByteArray graphic = short_string(cls) + (with_length ? le32(image.size()) : "") + image;
    // The outer length counts the class name and the optional inner length as well as the image.
    // The attribute holds the whole block as upper-case hex, two digits a byte.
    return (short_string("Data") + char(10) + le32(graphic.size()) + graphic).toHex().toUpper();
}

// The name "Pic" is the one quirks() looks up. The frame has the same proportions as the 7 by 5
// image.
QByteArray picture_object(const QByteArray& propdata) {
    return "<TfrxPictureView Name=\"Pic\" Left=\"0\" Top=\"0\" Width=\"70\" Height=\"50\" "
           "Picture.PropData=\"" +
           propdata + "\"/>";
}

// Returns the path to load. The directory object must outlive each use of that path, because it
// removes its files when destroyed.
QString write_temp(QTemporaryDir& dir, const QByteArray& bytes, const QString& name = "t.fr3") {
    return test_support::write_file(dir.path(), name, bytes);
}

// Fixtures are read in place from the source tree, so tests must save to a temporary directory and
// not back to this path.
QString fixture(const QString& name) {
    return test_support::source_dir() + "/tests/fixtures/report/" + name;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name. The class has no fields: each test builds its own reports and
// files, so none depends on another having run.
class TestFr3Reader : public QObject {
    Q_OBJECT
private slots:
    // Every row fills all six columns in the order declared here, with a neutral value where it
    // has nothing to check.
    void quirks_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");    // expected text of object "M" ("" to skip)
        QTest::addColumn<QRectF>("geometry"); // expected geometry of "M" (null to skip)
        QTest::addColumn<double>("points");   // expected font size of "M" (0 to skip)
        // Expected variables as "name=value" in file order; an empty list skips the check.
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QSize>("picture"); // expected image size of "Pic"

        // Stops inside the open Text attribute, so each row adds its text and then the closing
        // quote and slash.
        const QByteArray memo = "<TfrxMemoView Name=\"M\" Left=\"1\" Top=\"2\" Width=\"3\" "
                                "Height=\"4\" Text=\"";
        // Decimal commas, both exponent styles and a plain point are mixed on purpose: 3,77953E1
        // is 37.7953 and 1.889765E+001 is 18.89765. A font height of -16 pixels at 96 dpi is 16 *
        // 72 / 96 = 12 points.
        QTest::newRow("comma decimals with exponent")
            << wrap("<TfrxMemoView Name=\"M\" Left=\"3,77953E1\" Top=\"1,889765e+1\" "
                    "Width=\"37,7953\" Height=\"1.889765E+001\" Font.Height=\"-16\" Text=\"x\"/>")
            << "x" << QRectF(37.7953, 18.89765, 37.7953, 18.89765) << 12.0 << QStringList()
            << QSize();
        // The header claims UTF-8, but a lone E9 or 80 byte is not valid UTF-8. The reader has to
        // fall back to windows-1252, where they are é and the euro sign.
        QTest::newRow("windows-1252 byte in an attribute")
            << wrap(memo + "Caf\xE9 \x80 5\"/>") << QString::fromUtf8("Café € 5") << QRectF() << 0.0
            << QStringList() << QSize();
        QTest::newRow("text after the root")
            << wrap(memo + "ok\"/>") + "\r\n\0\0 trailing junk <TfrxReport"
            << "ok" << QRectF() << 0.0 << QStringList() << QSize();
        // A bare ampersand and the unknown entity &D; stay as typed, while the real entity &amp;
        // is still decoded.
        QTest::newRow("raw ampersand")
            << wrap(memo + "Smith & Sons &D; &amp;\"/>") << "Smith & Sons &D; &" << QRectF() << 0.0
            << QStringList() << QSize();
        // The breaks are character references because an XML parser may turn raw line breaks in an
        // attribute into spaces.
        QTest::newRow("line breaks in Text")
            << wrap(memo + "Line 1&#13;&#10;Line 2\"/>") << "Line 1\r\nLine 2" << QRectF() << 0.0
            << QStringList() << QSize();
        // This row has only a size; the next two have both attributes. At 96 dpi, 14 points is
        // 18.67 pixels, which rounds to 19, so a height of -19 agrees with size 14 and the size is
        // used. A height of -16 means 12 points, which does not fit 14, so the height is used.
        QTest::newRow("font size in points")
            << wrap("<TfrxMemoView Name=\"M\" Font.Size=\"9\" ParentFont=\"False\" Text=\"s\"/>")
            << "s" << QRectF() << 9.0 << QStringList() << QSize();
        // Our writer keeps a size that Font.Height cannot hold exactly in Font.Size beside it.
        QTest::newRow("font size beside the height it rounds to")
            << wrap("<TfrxMemoView Name=\"M\" Font.Height=\"-19\" Font.Size=\"14\" "
                    "ParentFont=\"False\" Text=\"s\"/>")
            << "s" << QRectF() << 14.0 << QStringList() << QSize();
        // Another tool changed the height and left the size: the height counts.
        QTest::newRow("font height over a stale size")
            << wrap("<TfrxMemoView Name=\"M\" Font.Size=\"14\" Font.Height=\"-16\" "
                    "ParentFont=\"False\" Text=\"s\"/>")
            << "s" << QRectF() << 12.0 << QStringList() << QSize();
        {
            // Version 4 keeps the variable list in the root's PropData: a "Variables" list of
            // strings, each item one string holding its attributes.
            const QByteArray memo_item = " Name=\"Memo\" Value=\"'x'\"";
            // Both string forms appear: 6 comes before a string with a one-byte length, 12 before
            // one with a four-byte length, and the zero byte closes the list. The third item is
            // only 24 bytes long and takes the long form just to exercise it.
            const QByteArray data = short_string("Variables") + char(1) + char(6) +
                                    short_string(" Name=\" Ledgerwick\"") + char(6) +
                                    short_string(" Name=\"PayName\" Value=\"1\"") + char(12) +
                                    le32(memo_item.size()) + memo_item + char(0);
            // The first item has no Value attribute and must read as an empty value, with the
            // leading blank of its name kept.
            QTest::newRow("version-4 PropData variables")
                << wrap(memo + "v\"/>", "PropData=\"" + data.toHex().toUpper() + "\"") << "v"
                << QRectF() << 0.0 << QStringList{" Ledgerwick=", "PayName=1", "Memo='x'"}
                << QSize();
        }
        QTest::newRow("picture TBitmap")
            << wrap(picture_object(picture_propdata("TBitmap", image_file("BMP"), true))) << ""
            << QRectF() << 0.0 << QStringList() << QSize(7, 5);
        QTest::newRow("picture TJPEGImage")
            << wrap(picture_object(picture_propdata("TJPEGImage", image_file("JPG"), true))) << ""
            << QRectF() << 0.0 << QStringList() << QSize(7, 5);
        // No inner length here: the reader must take everything after the class name as the image.
        QTest::newRow("picture TPNGObject")
            << wrap(picture_object(picture_propdata("TPNGObject", image_file("PNG"), false))) << ""
            << QRectF() << 0.0 << QStringList() << QSize(7, 5);
    }

    // The names fetched must match the column names in quirks_data() exactly. Loading must succeed
    // for every row; the later checks run only where the row gives an expected value.
    void quirks() {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        QFETCH(QRectF, geometry);
        QFETCH(double, points);
        QFETCH(QStringList, variables);
        QFETCH(QSize, picture);

        QTemporaryDir dir;
        Report r;
        QVERIFY2(r.load_from_file(write_temp(dir, file)), qPrintable(r.error_text()));
        const ReportTemplate* t = r.report_template();
        QVERIFY(t);
        if (!text.isEmpty()) {
            const ReportObject* m = t->find("M");
            QVERIFY(m);
            QCOMPARE(m->text, text);
        }
        // A rectangle is null when its width and height are both zero, as in a default QRectF.
        if (!geometry.isNull()) {
            const auto info = r.find_object("M");
            QVERIFY(info);
            QCOMPARE(info->geometry, geometry);
        }
        if (points > 0)
            QCOMPARE(r.find_object("M")->font_size_pt, points);
        // Joining name and value into one string lets a single comparison cover names, values and
        // order.
        if (!variables.isEmpty()) {
            QStringList got;
            for (const Variable& v : r.variables())
                got << v.name + "=" + v.value;
            QCOMPARE(got, variables);
        }
        // A default QSize is -1 by -1 and therefore not valid, which marks rows without a picture.
        if (picture.isValid()) {
            const ReportObject* pic = t->find("Pic");
            QVERIFY(pic);
            QCOMPARE(pic->kind, ObjectKind::Picture);
            QCOMPARE(pic->image.size(), picture);
            // Column 3, row 2 is the centre of the 7 by 5 image.
            QVERIFY(pic->image.pixelColor(3, 2).red() > 240); // JPEG is lossy
        }
    }

    void written_pictures_read_back() {
        for (const char* cls : {"TBitmap", "TJPEGImage", "TPNGObject"}) {
            // The second letter picks the format: only TPNGObject has a P there. The JPEG class is
            // given BMP bytes too, and just the size read back is compared.
            const QString hex =
                write_propdata_picture(image_file(cls[1] == 'P' ? "PNG" : "BMP"), cls);
            QCOMPARE(read_propdata_picture(hex).size(), QSize(7, 5));
        }
    }

    // Compares the parsed trees first, then looks in the raw bytes for the comment and the XML
    // declaration.
    void round_trip_keeps_unknown_content() {
        QTemporaryDir dir;
        Report r;
        QVERIFY2(r.load_from_file(fixture("unknown.fr3")), qPrintable(r.error_text()));
        const QString saved = dir.filePath("saved.fr3");
        QVERIFY(r.save_to_file(saved));

        QFile a(fixture("unknown.fr3")), b(saved);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray original = a.readAll(), written = b.readAll();
        const XmlDocument before = parse_xml(original), after = parse_xml(written);
        QVERIFY(before.valid && after.valid);
        // Element by element, attribute by attribute, in order.
        std::function<void(const XmlNode&, const XmlNode&, const QString&)> same =
            [&](const XmlNode& x, const XmlNode& y, const QString& where) {
                QCOMPARE(y.name, x.name);
                // The counts are compared before the loops, since a failed QCOMPARE leaves the
                // lambda and so keeps the indexing below in range.
                QCOMPARE(y.attributes.size(), x.attributes.size());
                for (qsizetype i = 0; i < x.attributes.size(); ++i) {
                    QCOMPARE(y.attributes[i].name, x.attributes[i].name);
                    QCOMPARE(y.attributes[i].value, x.attributes[i].value);
                }
                QCOMPARE(y.text, x.text);
                QCOMPARE(y.children.size(), x.children.size());
                for (size_t i = 0; i < x.children.size(); ++i)
                    same(x.children[i], y.children[i], where + "/" + x.children[i].name);
            };
        same(before.root, after.root, "TfrxReport");
        // A failed QCOMPARE inside the lambda returns from the lambda alone, so the test has to
        // stop itself here.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(written.contains("<!-- kept comment -->"));
        QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\""));

        // A second round gives the same bytes; a changed variable list changes only that list.
        Report again;
        QVERIFY(again.load_from_file(saved));
        again.set_variable("PayDate", "2");
        const QString saved2 = dir.filePath("saved2.fr3");
        QVERIFY(again.save_to_file(saved2));
        QFile c(saved2);
        QVERIFY(c.open(QIODevice::ReadOnly));
        QByteArray expected = written;
        // The new item must come right after PayName, on its own line. If the PayName line were
        // not found, the expected bytes would lack PayDate and the comparison would fail.
        expected.replace(
            "<item Name=\"PayName\" Value=\"1\"/>\n",
            "<item Name=\"PayName\" Value=\"1\"/>\n<item Name=\"PayDate\" Value=\"2\"/>\n");
        QCOMPARE(c.readAll(), expected);
    }

    // A category (a name starting with a blank) that an old binary variable list gave a value
    // keeps it through a save and a reload (found by fuzz_template).
    void category_with_a_value_keeps_it() {
        QTemporaryDir dir;
        Report r;
        QVERIFY2(r.load_from_file(fixture("category_with_value.fr3")), qPrintable(r.error_text()));
        const QString saved = dir.filePath("saved.fr3");
        QVERIFY(r.save_to_file(saved));
        Report back;
        QVERIFY(back.load_from_file(saved));
        // Reduces each variable to its name and value, the two things that must survive, in a type
        // QCOMPARE can handle.
        auto pairs = [](const QList<Variable>& vars) {
            QList<QPair<QString, QString>> list;
            for (const Variable& v : vars)
                list << qMakePair(v.name, v.value);
            return list;
        };
        // These three checks prove that the fixture really holds a category with a value; without
        // them two empty lists would compare equal. The emptiness check must also come before
        // first().
        QVERIFY(!r.variables().isEmpty());
        QVERIFY(r.variables().first().is_category());
        QVERIFY(!r.variables().first().value.isEmpty());
        QCOMPARE(pairs(back.variables()), pairs(r.variables()));
    }

    // Changes a parsed object in memory, then checks both the model read back from the written
    // bytes and the raw bytes themselves.
    void edited_objects_are_written_back() {
        QFile f(fixture("unknown.fr3"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString why;
        auto t = ReportTemplate::read(f.readAll(), why);
        QVERIFY(t);
        // find() gives out a const object; the cast lets the test edit it inside the template it
        // belongs to.
        ReportObject* payee = const_cast<ReportObject*>(t->find("Payee"));
        QVERIFY(payee);
        payee->geometry = QRectF(37.7953, 18.89765, 120.5, 20);
        payee->text = "To: [PayName]\r\nThanks";
        payee->font.size_pt = 12;
        payee->font.style = 1;
        payee->halign = HAlign::Right;
        payee->frame_typ = 8;
        // Run after the edits, so that the parts and the page rectangle checked next reflect the
        // new text and geometry.
        t->relayout();
        // The text before the bracket, the bracketed name, and the rest with its line break.
        QCOMPARE(payee->parts.size(), size_t(3));
        // The position on the page is the object's own left plus a 10 mm offset.
        QCOMPARE(payee->page_rect.left(), 10 * kPixelsPerMm + 37.7953);

        const auto back = ReportTemplate::read(t->write(t->variables), why);
        QVERIFY2(back, qPrintable(why));
        const ReportObject* p = back->find("Payee");
        QCOMPARE(p->geometry, payee->geometry);
        QCOMPARE(p->text, payee->text);
        QCOMPARE(p->font.size_pt, 12.0);
        QCOMPARE(p->font.style, 1);
        QCOMPARE(p->halign, HAlign::Right);
        QCOMPARE(p->frame_typ, 8);
        QVERIFY(!p->parent_font);
        // What the model does not know stays with the object.
        const QByteArray written = t->write(t->variables);
        // The > sign is written as the character reference &#62;.
        QVERIFY(written.contains("Highlight.Condition=\"Value &#62; 0\""));
        QVERIFY(written.contains("<item FormatStr=\"%2.2n\" Kind=\"fkNumeric\"/>"));
        QVERIFY(written.contains("Sparkle=\"yes\""));
        QVERIFY(written.contains("Text=\"To: [PayName]&#13;&#10;Thanks\""));
    }

    // Loads a list held as binary PropData and expects it to come back out as item elements.
    void version4_variables_are_saved_in_the_current_form() {
        QTemporaryDir dir;
        const QString vars = write_propdata_variables({{" Ledgerwick", ""}, {"PayName", "1"}});
        Report r;
        QVERIFY(
            r.load_from_file(write_temp(dir, wrap("", "PropData=\"" + vars.toLatin1() + "\""))));
        QVERIFY(r.save_to_file(dir.filePath("v5.fr3")));
        Report back;
        QVERIFY(back.load_from_file(dir.filePath("v5.fr3")));
        QCOMPARE(back.variables().size(), 2);
        QCOMPARE(back.variables()[1].name, QString("PayName"));
        QFile f(dir.filePath("v5.fr3"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A category with an empty value is written without a Value attribute, and the leading
        // blank that makes it a category is kept.
        QVERIFY(f.readAll().contains("<item Name=\" Ledgerwick\"/>"));
    }

    void mutated_templates_never_crash() {
        QFile f(test_support::source_dir() + "/starter/Three Blank Checks.fr3");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray good = f.readAll();
        QTemporaryDir dir;
        // A fixed seed gives the same 300 files on every run, so a failing round can be repeated.
        quint32 seed = 12345;
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
        // platform.
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        int loaded = 0;
        for (int round = 0; round < 300; ++round) {
            // Starts again from the good file each round, so damage does not pile up.
            QByteArray bytes = good;
            if (round % 3 == 0)
                bytes.truncate(next() % bytes.size());
            // Overwrites one to eight bytes; the same place may be hit twice.
            for (int k = 0, n = 1 + next() % 8; k < n; ++k)
                bytes[next() % bytes.size()] = char(next() % 256);
            Report r;
            // Answers each name with the name itself, so preparing never lacks a value.
            r.set_value_callback([](const QString& n) { return std::optional<QString>(n); });
            // Two outcomes are accepted: a refusal with an error text, after which prepare() must
            // fail as well, or a load that must then prepare and draw.
            if (!r.load_from_file(write_temp(dir, bytes))) {
                QVERIFY(!r.error_text().isEmpty());
                QVERIFY(!r.prepare());
                continue;
            }
            ++loaded;
            QVERIFY(r.prepare());
            // At 1000 dots per metre a pixel is one millimetre, so this is a page of 216 by 280
            // mm, small enough to draw many times.
            QImage img(216, 280, QImage::Format_RGB32);
            img.setDotsPerMeterX(1000);
            img.setDotsPerMeterY(1000);
            QPainter p(&img);
            r.render_page(0, p);
        }
        // If every round were refused, the prepare and drawing steps would never have been tested.
        QVERIFY(loaded > 0);
    }

    void damaged_templates_fail_cleanly_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("exists");
        QFile f(fixture("damaged.fr3"));
        f.open(QIODevice::ReadOnly);
        QTest::newRow("truncated") << f.readAll() << true;
        QTest::newRow("empty") << QByteArray() << true;
        QByteArray noise(4096, '\0');
        // A repeatable pattern with values from 0 to 250: 0, 138, 25, 163 and so on. The largest
        // product, 4095 * 7919, fits easily in an int.
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919) % 251);
        QTest::newRow("binary noise") << noise << true;
        QTest::newRow("other xml") << QByteArray("<html><body>hi</body></html>") << true;
        // Well-formed XML with the right root must still be refused when it has no page.
        QTest::newRow("no page") << QByteArray("<TfrxReport Version=\"6\"></TfrxReport>") << true;
        QTest::newRow("unclosed tag") << QByteArray("<TfrxReport><TfrxReportPage Name=\"P") << true;
        // With exists false, no file is written and the empty bytes are not used.
        QTest::newRow("missing file") << QByteArray() << false;
    }

    void damaged_templates_fail_cleanly() {
        QFETCH(QByteArray, file);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = exists ? write_temp(dir, file) : dir.filePath("missing.fr3");

        Report r;
        // A good template is loaded first, so the checks below show that a failed load clears the
        // old state and does not leave the earlier report in place.
        QVERIFY(r.load_from_file(fixture("values.fr3")));
        QVERIFY(!r.load_from_file(path));
        QVERIFY(!r.error_text().isEmpty());
        QVERIFY(!r.has_template());
        QVERIFY(r.variables().isEmpty());
        QVERIFY(!r.find_object("Payee"));
        int asked = 0;
        // Counts the requests for values: prepare() must give up before it asks for a single one.
        r.set_value_callback([&](const QString&) -> std::optional<QString> {
            ++asked;
            return QString();
        });
        QVERIFY(!r.prepare());
        QCOMPARE(asked, 0);
        QCOMPARE(r.prepared_page_count(), 0);
        QVERIFY(!r.error_text().isEmpty());
        QCOMPARE(r.print(), PrintResult::Failed);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated moc code has to be included after
// the class definition, or the slots would not link.
LEDGERWICK_TEST_MAIN(TestFr3Reader)
#include "test_fr3_reader.moc"
