// What the renderer puts on paper must not change when its insides do: starter check pages,
// with multi-line, wrapped, centred, right-aligned and clipped texts, are drawn to an image at
// 150 dpi and exported to PDF, and compared with references made by the plain QPainter
// renderer (tests/fixtures/report/output). The PDF is compared by its text as
// `pdftotext -layout` reads it and by its look as poppler renders it at 150 dpi.
//
// To remake the references after a deliberate change of the look, run this test with
// LEDGERWICK_WRITE_REFERENCES=1 and review the new images before committing them.
#include "PageImage.h"
#include "TestSupport.h"

#include "report/PdfExport.h"
#include "report/PreparedPages.h"
#include "report/Report.h"
#include "report/ReportTemplate.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

namespace {

QString reference(const QString& name) {
    return test_support::source_dir() + "/tests/fixtures/report/output/" + name;
}

bool writing_references() {
    return qEnvironmentVariableIntValue("LEDGERWICK_WRITE_REFERENCES") == 1;
}

// Values that exercise the layout: two-line blocks, a wrapped memo, a payee too long for its
// box (clipped), amounts right-aligned and centred bank lines.
std::optional<QString> value_of(const QString& name) {
    if (name == u"Name")
        return QStringLiteral("Brambleton Hardware LLC");
    if (name == u"NameInfo")
        return QStringLiteral("12 Mill Road\nSpringfield, IL 62701");
    if (name == u"BankInfo")
        return QStringLiteral("First Test Bank\nSpringfield Branch");
    if (name == u"BankCode")
        return QStringLiteral("12-3456/7890");
    if (name == u"RoutingNumber")
        return QStringLiteral("123456780");
    if (name == u"BankAccountNumber")
        return QStringLiteral("9876543210");
    if (name.startsWith(u"CheckNumber"))
        return QString::number(1041 + (name.size() > 11 ? name.mid(11).toInt() - 1 : 0));
    if (name.startsWith(u"PayName"))
        return name.endsWith(u'2')
                   ? QStringLiteral("The Very Long Name of a Payee Who Will Not Fit Into "
                                    "The Box On The Check At All, Not Even Nearly")
                   : QStringLiteral("Ada Lovelace & Partners");
    if (name.startsWith(u"PayAmount"))
        return QStringLiteral("12,345.67");
    if (name.startsWith(u"WrittenAmount"))
        return QStringLiteral("Twelve Thousand Three Hundred Forty-Five and 67/100*********");
    if (name.startsWith(u"PayDate"))
        return QStringLiteral("07/04/2026");
    if (name.startsWith(u"PayMemo"))
        return QStringLiteral(
            "Invoices 4471, 4472 and 4480, the spring order of garden tools, "
            "seed and fencing wire, delivered in three parts\tpaid in full, with the "
            "balance of the winter account carried over from last year and "
            "settled by this check, as agreed with the office on the telephone "
            "and confirmed in writing by the manager of the store on Elm "
            "Street, who asked for this memo to run on");
    if (name.startsWith(u"PayAddress"))
        return QStringLiteral("742 Evergreen Terrace\nSpringfield\nUSA");
    return std::nullopt;
}

bool prepare(Report& r, const QString& template_file) {
    if (!r.load_from_file(test_support::source_dir() + "/starter/" + template_file))
        return false;
    r.set_value_callback(value_of);
    return r.prepare();
}

QImage poppler_image(const QString& pdf, int page, const QString& prefix) {
    QProcess p;
    p.start("pdftoppm", {"-r", "150", "-png", "-f", QString::number(page), "-l",
                         QString::number(page), "-singlefile", pdf, prefix});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

// Pixels whose grey level differs by more than `level` between the two images.
int differing_pixels(const QImage& a, const QImage& b, int level) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qGray(pa[x]) - qGray(pb[x])) > level)
                ++count;
    }
    return count;
}

// Compares with the reference image, or writes it when references are being made.
void compare_image(const QImage& image, const QString& name) {
    QVERIFY(!image.isNull());
    if (writing_references()) {
        QDir().mkpath(reference(QString()));
        QVERIFY(image.save(reference(name)));
        return;
    }
    const QImage expected = QImage(reference(name)).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!expected.isNull(), qPrintable("missing reference " + name));
    QCOMPARE(image.size(), expected.size());
    // Anti-aliased edges may move by a shade; a glyph or line out of place changes hundreds.
    const int moved = differing_pixels(image, expected, 64);
    if (moved > 40)
        image.save(QDir::temp().filePath("differs-" + name));
    QVERIFY2(moved <= 40, qPrintable(QString("%1 pixels differ from %2").arg(moved).arg(name)));
}

void compare_text(const QString& text, const QString& name) {
    QVERIFY(!text.trimmed().isEmpty());
    QFile file(reference(name));
    if (writing_references()) {
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return;
    }
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable("missing reference " + name));
    QCOMPARE(text, QString::fromUtf8(file.readAll()));
}

// Check number k of a long run: every value differs from check to check, payee addresses have
// two lines, amounts and dates vary in width.
QString distinct_value(const QString& name, int k) {
    if (name.startsWith(u"CheckNumber"))
        return QString::number(k);
    if (name.startsWith(u"PayName"))
        return QStringLiteral("Payee %1 Tavern & Sons, Ltd.").arg(k * 37 % 1000);
    if (name.startsWith(u"PayAmount"))
        return QLocale(QLocale::English).toString(k * 7919 % 5000000 / 100.0, 'f', 2);
    if (name.startsWith(u"WrittenAmount"))
        return QStringLiteral("Amount %1 and %2/100***").arg(k * 13).arg(k % 100);
    if (name.startsWith(u"PayDate"))
        return QDate(2001, 1, 1).addDays(k).toString(QStringLiteral("MM/dd/yyyy"));
    if (name.startsWith(u"PayMemo"))
        return QStringLiteral("To \"AV\" Yard, invoice #%1 (paid)").arg(100000 + k * 3);
    if (name.startsWith(u"PayAddress"))
        return QStringLiteral("%1 Wall Avenue\nTown %2, WY").arg(k % 900).arg(k % 97);
    return value_of(name).value_or(QString());
}

// The page as a plain QPainter program would draw its texts: drawText per object.
void draw_texts_plainly(const ReportTemplate& t, const PreparedPage& page, QPainter& p) {
    const double s = p.device()->logicalDpiX() / 96.0;
    qsizetype next = 0;
    auto draw = [&](int index) {
        const ReportObject& o = t.objects[size_t(index)];
        if (!o.visible || o.kind != ObjectKind::Memo)
            return;
        const QString text = o.has_variables ? page.texts.value(next++)
                                             : (o.parts.empty() ? QString() : o.parts[0].text);
        const QRectF r(o.page_rect.x() * s, o.page_rect.y() * s, o.page_rect.width() * s,
                       o.page_rect.height() * s);
        p.setFont(o.qfont);
        p.setPen(o.font.color);
        p.drawText(r.adjusted(o.gap_x * s, o.gap_y * s, -o.gap_x * s, -o.gap_y * s), o.text_flags,
                   text);
    };
    const Page& tp = t.pages[size_t(page.page)];
    for (const Band& b : tp.bands)
        for (int i : b.objects)
            draw(i);
    for (int i : tp.objects)
        draw(i);
}

struct Word {
    int page = 0;
    QString text;
    double box[4] = {}; // points: left, top, right, bottom
};

// Every word of a PDF with its box, as pdftotext -bbox reads them.
QList<Word> pdf_words(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    static const QRegularExpression re(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    QList<Word> words;
    int page = -1;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(u"<page")) {
            ++page;
            continue;
        }
        Word w{page, m.captured(5), {}};
        for (int k = 0; k < 4; ++k)
            w.box[k] = m.captured(k + 1).toDouble();
        words.append(w);
    }
    return words;
}

} // namespace

class TestReportOutput : public QObject {
    Q_OBJECT
private slots:
    void page_looks_as_before_data() {
        QTest::addColumn<QString>("template_file");
        QTest::addColumn<QString>("stem");
        QTest::newRow("one check") << "Batch One Check.fr3"
                                   << "one-check";
        QTest::newRow("three checks") << "Batch Three Checks.fr3"
                                      << "three-checks";
    }

    // Drawn straight onto an image, as a preview would.
    void page_looks_as_before() {
        QFETCH(QString, template_file);
        QFETCH(QString, stem);
        Report r;
        QVERIFY(prepare(r, template_file));
        compare_image(page_image(r, 0), stem + "-image.png");
    }

    void pdf_reads_and_looks_as_before_data() { page_looks_as_before_data(); }

    // Exported to PDF: the same text for pdftotext and the same look at 150 dpi, on every page
    // of a run that draws the page several times (the later pages reuse what the first laid out).
    void pdf_reads_and_looks_as_before() {
        QFETCH(QString, template_file);
        QFETCH(QString, stem);
        Report r;
        QVERIFY(prepare(r, template_file));
        r.set_value_callback(value_of);
        QVERIFY(r.prepare(false));
        QVERIFY(r.prepare(false));
        QCOMPARE(r.prepared_page_count(), 3);
        QTemporaryDir dir;
        PdfExport pdf;
        pdf.settings().show_dialog = false;
        pdf.settings().show_progress = false;
        pdf.settings().file_name = dir.filePath("out.pdf");
        QCOMPARE(pdf.export_report(r), ExportResult::Written);
        const QString text = test_support::pdf_text(pdf.written_file());
        const QStringList pages = text.split(u'\f');
        QVERIFY(pages.size() >= 3);
        QCOMPARE(pages[1], pages[0]);
        QCOMPARE(pages[2], pages[0]);
        compare_text(pages[0], stem + "-pdf.txt");
        for (int page = 1; page <= 3; ++page)
            compare_image(poppler_image(pdf.written_file(), page, dir.filePath("page")),
                          stem + "-pdf.png");
    }

    // A long run of distinct checks, as a batch prints them: the renderer lays out and draws
    // every text where QPainter::drawText puts it, to a ten-thousandth of a point, on every
    // page (also once it has learnt the fonts and stopped asking Qt to shape).
    void distinct_checks_land_where_drawtext_puts_them() {
        Report r;
        int first = 5000;
        r.set_value_callback([&first](const QString& name) -> std::optional<QString> {
            QString n = name;
            int slot = 1;
            if (!n.isEmpty() && n.back().isDigit() && n != u"RoutingNumber") {
                slot = n.back().digitValue();
                n.chop(1);
            }
            return distinct_value(n, first + slot - 1);
        });
        const int pages = 150;
        for (int i = 0; i < pages; ++i, first += 3) {
            QVERIFY(
                r.load_from_file(test_support::source_dir() + "/starter/Batch Three Checks.fr3"));
            QVERIFY(r.prepare(i == 0));
        }
        QTemporaryDir dir;
        PdfExport pdf;
        pdf.settings().show_dialog = false;
        pdf.settings().show_progress = false;
        pdf.settings().file_name = dir.filePath("engine.pdf");
        QCOMPARE(pdf.export_report(r), ExportResult::Written);

        QPdfWriter writer(dir.filePath("plain.pdf"));
        writer.setResolution(pdf.settings().resolution);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF());
        writer.setTitle(r.file_name());
        QPainter p(&writer);
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            draw_texts_plainly(*r.report_template(), r.prepared_pages().page(i), p);
        }
        p.end();

        const QList<Word> a = pdf_words(pdf.written_file());
        const QList<Word> b = pdf_words(dir.filePath("plain.pdf"));
        QVERIFY(a.size() > pages * 100);
        QCOMPARE(a.size(), b.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            QCOMPARE(a[i].page, b[i].page);
            QCOMPARE(a[i].text, b[i].text);
            for (int k = 0; k < 4; ++k)
                QVERIFY2(std::abs(a[i].box[k] - b[i].box[k]) < 1e-4,
                         qPrintable(QString("%1 on page %2").arg(a[i].text).arg(a[i].page)));
        }
    }
};

LEDGERWICK_TEST_MAIN(TestReportOutput)
#include "test_report_output.moc"
