// Templates as real files come and as hostile ones are made: old variable lists, the design's
// band order, what the engine does not draw, files in other code pages, hostile numbers, deep
// nesting and oversized pictures. Each fixture here shows one thing the reader once got wrong.
#include "TestSupport.h"

#include "report/PdfExport.h"
#include "report/PropData.h"
#include "report/Report.h"
#include "report/ReportTemplate.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace report;

namespace {

QString fixture(const QString& name) {
    return test_support::source_dir() + "/tests/fixtures/report/" + name;
}

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString write_temp(QTemporaryDir& dir, const QByteArray& bytes, const QString& name = "t.fr3") {
    return test_support::write_file(dir.path(), name, bytes);
}

QStringList variable_list(const Report& r) {
    QStringList out;
    for (const Variable& v : r.variables())
        out << v.name + "=" + v.value;
    return out;
}

QByteArray page_with(const QByteArray& band_content) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"6.9.3\">\n"
           "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">\n"
           "<TfrxMasterData Name=\"MasterData1\" Height=\"300\" Top=\"0\" Width=\"700\">\n"
           "<TfrxMemoView Name=\"M\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\" "
           "Text=\"[PayName]\"/>\n" +
           band_content + "\n</TfrxMasterData>\n</TfrxReportPage>\n</TfrxReport>\n";
}

QByteArray le32(qint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A picture object whose PropData holds `image` as a TBitmap graphic.
QByteArray bitmap_picture(const QByteArray& image) {
    const QByteArray graphic = char(7) + QByteArray("TBitmap") + le32(image.size()) + image;
    const QByteArray data =
        char(4) + QByteArray("Data") + char(10) + le32(graphic.size()) + graphic;
    return "<TfrxPictureView Name=\"Pic\" Left=\"0\" Top=\"30\" Width=\"70\" Height=\"50\" "
           "Picture.PropData=\"" +
           data.toHex().toUpper() + "\"/>";
}

// Renders every prepared page on a small image, so drawing runs over whatever was read.
void render_all(const Report& r) {
    for (int i = 0; i < r.prepared_page_count(); ++i) {
        QImage img(216, 280, QImage::Format_RGB32);
        img.setDotsPerMeterX(1000);
        img.setDotsPerMeterY(1000);
        QPainter p(&img);
        r.render_page(i, p);
    }
}

} // namespace

class TestTemplateFiles : public QObject {
    Q_OBJECT
private slots:
    void every_fixture_saves_and_reloads_the_same_data() {
        QTest::addColumn<QString>("file");
        const QDir folder(test_support::source_dir() + "/tests/fixtures/report");
        for (const QString& name : folder.entryList({"*.fr3"}, QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(name)) << folder.filePath(name);
    }

    void every_fixture_saves_and_reloads_the_same() {
        QFETCH(QString, file);
        Report r;
        if (!r.load_from_file(file))
            return; // the damaged ones have tests of their own
        QTemporaryDir dir;
        QVERIFY(r.save_to_file(dir.filePath("once.fr3")));
        Report back;
        QVERIFY2(back.load_from_file(dir.filePath("once.fr3")), qPrintable(back.error_text()));
        QCOMPARE(variable_list(back), variable_list(r));
        const auto& a = r.report_template()->objects;
        const auto& b = back.report_template()->objects;
        QCOMPARE(b.size(), a.size());
        for (size_t i = 0; i < a.size(); ++i) {
            QCOMPARE(b[i].name, a[i].name);
            QCOMPARE(b[i].class_name, a[i].class_name);
            QCOMPARE(b[i].text, a[i].text);
            QCOMPARE(b[i].page_rect, a[i].page_rect);
        }
        QVERIFY(back.save_to_file(dir.filePath("twice.fr3")));
        QCOMPARE(file_bytes(dir.filePath("twice.fr3")), file_bytes(dir.filePath("once.fr3")));
    }

    void old_variable_lists_read_item_by_item() {
        Report r;
        QVERIFY2(r.load_from_file(fixture("old_variables.fr3")), qPrintable(r.error_text()));
        const QStringList expected = {" Frm=", "PayName='Acme & Sons'", "PayDate=Date",
                                      " Ledgerwick=", "CheckNumber=1001"};
        QCOMPARE(variable_list(r), expected);
        QVERIFY(r.variables()[0].is_category());
        QVERIFY(!r.variables()[1].is_category());

        // A save writes a list that reloads as the same variables.
        QTemporaryDir dir;
        QVERIFY(r.save_to_file(dir.filePath("saved.fr3")));
        Report back;
        QVERIFY(back.load_from_file(dir.filePath("saved.fr3")));
        QCOMPARE(variable_list(back), expected);

        // The writer's own old form reads back the same way.
        QList<NameValue> pairs;
        for (const Variable& v : r.variables())
            pairs.append({v.name, v.value});
        QCOMPARE(read_propdata_variables(write_propdata_variables(pairs)), pairs);
    }

    void bands_print_in_design_order() {
        Report r;
        QVERIFY(r.load_from_file(fixture("band_order.fr3")));
        QStringList asked;
        r.set_value_callback([&](const QString& name) -> std::optional<QString> {
            asked << name;
            return name;
        });
        QVERIFY(r.prepare());
        // From the top of the design down, whatever the file order and band types.
        const QStringList order = {"Title", "Group", "Master", "DetailHeader", "Detail"};
        QCOMPARE(asked, order);
        const ReportTemplate* t = r.report_template();
        double last = -1;
        for (const QString& band : order) {
            const ReportObject* o = t->find(band + "Text");
            QVERIFY(o);
            QVERIFY2(o->page_rect.top() > last, qPrintable(band));
            last = o->page_rect.top();
        }
        // Stacked one under the other from the top margin.
        QCOMPARE(t->find("TitleText")->page_rect.top(), 10 * kPixelsPerMm);
        QCOMPARE(t->find("GroupText")->page_rect.top(), 10 * kPixelsPerMm + 20);
        QCOMPARE(t->find("MasterText")->page_rect.top(), 10 * kPixelsPerMm + 60);
    }

    void what_is_not_drawn_is_said_once() {
        Report r;
        QVERIFY2(r.load_from_file(fixture("unsupported.fr3")), qPrintable(r.error_text()));
        // Fonts the machine lacks are said too (objects default to Arial); only kinds count here.
        const QStringList said = r.unsupported_expressions();
        QStringList notes = said;
        notes.removeIf([](const QString& note) { return note.startsWith("font \""); });
        for (const char* kind : {"Bar codes", "2D codes", "Gradients", "Check boxes",
                                 "Rich text objects", "Tables", "Sub-reports"})
            QCOMPARE(notes.count(QString(kind) + " are not drawn"), 1);
        QCOMPARE(notes.count("Dot-matrix pages are not supported"), 1);
        QCOMPARE(notes.count("Dialog pages are not supported"), 1);
        QCOMPARE(notes.size(), 9);

        // The invisible page is not printed; the dot-matrix page is not a page we print.
        QStringList asked;
        r.set_value_callback([&](const QString& name) -> std::optional<QString> {
            asked << name;
            return name;
        });
        QVERIFY(r.prepare());
        QCOMPARE(r.prepared_page_count(), 1);
        QCOMPARE(asked, QStringList{"PayName"});
        render_all(r);

        // Loading the same template again for the next page says nothing new.
        QVERIFY(r.load_from_file(fixture("unsupported.fr3")));
        QCOMPARE(r.unsupported_expressions(), said);
    }

    void files_that_cannot_print_say_why_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("dot-matrix pages only")
            << fixture("dot_matrix_only.fr3")
            << "The template has only dot-matrix pages, which are not supported";
        QTest::newRow("an INI file named .fr3")
            << fixture("not_a_report.fr3") << "The file is not a report template";
    }

    void files_that_cannot_print_say_why() {
        QFETCH(QString, file);
        QFETCH(QString, error);
        Report r;
        QVERIFY(!r.load_from_file(file));
        QVERIFY2(r.error_text().startsWith(error), qPrintable(r.error_text()));
    }

    void invisible_pages_only_fail_to_prepare() {
        QTemporaryDir dir;
        QByteArray bytes = page_with("");
        bytes.replace("<TfrxReportPage Name=\"Page1\"",
                      "<TfrxReportPage Name=\"Page1\" Visible=\"False\"");
        Report r;
        QVERIFY(r.load_from_file(write_temp(dir, bytes)));
        QVERIFY(!r.prepare());
        QCOMPARE(r.error_text(), QString("The template has no visible page"));
        QCOMPARE(r.prepared_page_count(), 0);
    }

    void a_failed_load_leaves_the_report_empty() {
        Report r;
        QVERIFY(r.load_from_file(fixture("values.fr3")));
        QVERIFY(r.prepare());
        QCOMPARE(r.prepared_page_count(), 1);
        QVERIFY(!r.load_from_file(fixture("not_a_report.fr3")));
        QCOMPARE(r.prepared_page_count(), 0);
        QVERIFY(!r.has_template());
        QVERIFY(r.variables().isEmpty());
        QVERIFY(r.unsupported_expressions().isEmpty());

        // With nothing prepared an export fails, as printing does, and writes no file.
        QTemporaryDir dir;
        PdfExport pdf;
        pdf.settings().show_dialog = false;
        pdf.settings().file_name = dir.filePath("blank.pdf");
        QCOMPARE(pdf.export_report(r), ExportResult::Failed);
        QCOMPARE(pdf.error_text(), QString("There are no prepared pages to export"));
        QVERIFY(!QFile::exists(dir.filePath("blank.pdf")));
        QCOMPARE(r.print(), PrintResult::Failed);

        // A good load keeps what was prepared, so pages can be appended template by template.
        QVERIFY(r.load_from_file(fixture("values.fr3")));
        QVERIFY(r.prepare());
        QVERIFY(r.load_from_file(fixture("layout.fr3")));
        QVERIFY(r.prepare(false));
        QCOMPARE(r.prepared_page_count(), 2);
    }

    void variable_names_match_without_case() {
        Report r;
        QVERIFY(r.load_from_file(fixture("values.fr3")));
        const qsizetype count = r.variables().size();
        r.set_variable("payname", "2");
        r.set_variable("GREETING", "'Hi'");
        QCOMPARE(r.variables().size(), count);
        QCOMPARE(r.variables()[1].name, QString("PayName"));
        QCOMPARE(r.variable_value("PAYNAME"), QString("2"));
        QCOMPARE(r.variable_value("greeting"), QString("'Hi'"));
    }

    void a_save_keeps_the_bytes_it_did_not_edit() {
        const QByteArray original = file_bytes(fixture("cp1251.fr3"));
        QTemporaryDir dir;
        Report r;
        QVERIFY(r.load_from_file(fixture("cp1251.fr3")));
        QVERIFY(r.save_to_file(dir.filePath("same.fr3")));
        QCOMPARE(file_bytes(dir.filePath("same.fr3")), original);

        // Editing one object and the variable list rewrites only those.
        ReportTemplate* t = const_cast<ReportTemplate*>(r.report_template());
        ReportObject* amount = const_cast<ReportObject*>(t->find("Amount"));
        QVERIFY(amount);
        amount->geometry.moveLeft(20);
        t->relayout();
        r.set_variable("CheckNumber", "1001");
        QVERIFY(r.save_to_file(dir.filePath("edited.fr3")));
        const QByteArray edited = file_bytes(dir.filePath("edited.fr3"));
        // Every line but the moved object's and the new variable's is the line as read.
        auto lines_without = [](const QByteArray& bytes, const QList<QByteArray>& marks) {
            QList<QByteArray> kept;
            for (const QByteArray& line : bytes.split('\n'))
                if (std::none_of(marks.begin(), marks.end(),
                                 [&](const QByteArray& m) { return line.contains(m); }))
                    kept << line;
            return kept;
        };
        const QList<QByteArray> marks = {"Name=\"Amount\"", "Name=\"CheckNumber\""};
        QCOMPARE(lines_without(edited, marks), lines_without(original, marks));
        QVERIFY(edited.contains("<item Name=\"CheckNumber\" Value=\"1001\"/>"));

        Report back;
        QVERIFY(back.load_from_file(dir.filePath("edited.fr3")));
        QCOMPARE(back.find_object("Amount")->geometry.left(), 20.0);
        QCOMPARE(back.report_template()->find("Payee")->text,
                 r.report_template()->find("Payee")->text);
        QCOMPARE(variable_list(back), variable_list(r));
    }

    void one_variable_list_in_one_out() {
        QTemporaryDir dir;
        Report r;
        QVERIFY(r.load_from_file(fixture("two_variable_lists.fr3")));
        const QStringList expected = {" Ledgerwick=", "PayName=1", " Custom=", "Memo2=2"};
        QCOMPARE(variable_list(r), expected);
        QString path = fixture("two_variable_lists.fr3");
        for (int round = 1; round <= 3; ++round) {
            Report again;
            QVERIFY(again.load_from_file(path));
            QCOMPARE(variable_list(again), expected);
            path = dir.filePath(QString("round%1.fr3").arg(round));
            QVERIFY(again.save_to_file(path));
            QCOMPARE(file_bytes(path).count("<Variables>"), 1);
        }
        QCOMPARE(file_bytes(dir.filePath("round3.fr3")), file_bytes(dir.filePath("round2.fr3")));
    }

    void hostile_numbers_are_range_checked() {
        Report r;
        QVERIFY2(r.load_from_file(fixture("hostile_numbers.fr3")), qPrintable(r.error_text()));
        const ReportTemplate* t = r.report_template();
        // Angles come into [0, 360); a value no whole degree can hold is no rotation.
        QCOMPARE(t->find("Huge")->rotation, 280);   // 1e10 = 27777777 turns + 280
        QCOMPARE(t->find("Lowest")->rotation, 232); // -2147483648 = -5965233 turns + 232
        QCOMPARE(t->find("Sideways")->rotation, 270);
        // Numbers out of range count as absent.
        const Page& page = t->pages[0];
        QCOMPARE(page.paper_size, 9);
        QCOMPARE(page.paper_width_mm, 210.0);
        QCOMPARE(page.paper_height_mm, 297.0);
        QCOMPARE(page.left_mm, 10.0);
        QCOMPARE(page.top_mm, 10.0);
        const ReportObject* giant = t->find("Giant");
        QCOMPARE(giant->geometry, QRectF());
        QCOMPARE(giant->font.size_pt, 10.0);
        QCOMPARE(giant->frame_width, 1.0);
        // A wide string longer than the stream holds is damage: no variables, no overflow.
        QVERIFY(r.variables().isEmpty());
        r.set_value_callback([](const QString& n) { return std::optional<QString>(n); });
        QVERIFY(r.prepare());
        render_all(r);
    }

    void deep_nesting_is_refused_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("loads");
        QTest::newRow("200 levels") << 200 << true;
        QTest::newRow("257 levels") << 257 << false;
        QTest::newRow("100,000 levels") << 100000 << false;
        QTest::newRow("1,000,000 levels") << 1000000 << false;
    }

    void deep_nesting_is_refused() {
        QFETCH(int, depth);
        QFETCH(bool, loads);
        // The report, page and band take three levels; the rest nest inside the band.
        const int inner = depth - 3;
        const QByteArray nested =
            QByteArray("<a>").repeated(inner) + "x" + QByteArray("</a>").repeated(inner);
        QTemporaryDir dir;
        Report r;
        const bool loaded = r.load_from_file(write_temp(dir, page_with(nested)));
        QCOMPARE(loaded, loads);
        if (!loads) {
            QVERIFY2(r.error_text().contains("nested more than 256 levels deep"),
                     qPrintable(r.error_text()));
            return;
        }
        QVERIFY(r.save_to_file(dir.filePath("saved.fr3")));
        Report back;
        QVERIFY(back.load_from_file(dir.filePath("saved.fr3")));
        QCOMPARE(file_bytes(dir.filePath("saved.fr3")), page_with(nested));
    }

    void picture_scan_is_linear() {
        // A stream of image signatures, none of them an image: looked at once each, not
        // decoded from each one (that took minutes). The ctest timeout is the only clock.
        QTemporaryDir dir;
        Report r;
        QVERIFY(r.load_from_file(
            write_temp(dir, page_with(bitmap_picture(QByteArray("BM").repeated(3000000))))));
        QVERIFY(r.report_template()->find("Pic")->image.isNull());
        QVERIFY(r.prepare());
    }

    void too_large_picture_is_reported() {
        // A real 20000 x 20000 picture (one bit a pixel, 48 KB as PNG).
        Report r;
        QVERIFY(r.load_from_file(fixture("huge_picture.fr3")));
        QVERIFY(r.report_template()->find("Logo")->image.isNull());
        QCOMPARE(r.unsupported_expressions(),
                 QStringList{"The picture Logo is too large to draw (20000 x 20000 pixels)"});
        QVERIFY(r.prepare());
    }
};

LEDGERWICK_TEST_MAIN(TestTemplateFiles)
#include "test_template_files.moc"
