// The MICR line of a starter check, measured at 600 dpi: E-13B characters on a 0.013 inch grid,
// 0.117 inch tall, 8 to the inch; and the font travels inside the PDF.
#include "TestSupport.h"

#include "report/Fonts.h"
#include "report/PdfExport.h"
#include "report/Report.h"
#include "report/ReportTemplate.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

namespace {

constexpr int kDpi = 600;
constexpr double kSquare = 0.013 * kDpi; // 7.8 px
constexpr double kPitch = kDpi / 8.0;    // 75 px

QString starter(const QString& name) {
    return qEnvironmentVariable("LEDGERWICK_SOURCE_DIR") + "/starter/" + name;
}

std::optional<QString> micr_values(const QString& name) {
    if (name == "RoutingNumber")
        return QString("071923459");
    if (name == "BankAccountNumber")
        return QString("0045812377");
    if (name == "CheckNumber")
        return QString("1001");
    return QString();
}

// A run of columns with ink, and the rows its ink spans.
struct Run {
    int left, right; // columns, right exclusive
    int top, bottom; // rows, bottom exclusive
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The object's box of a prepared page, drawn at 600 dpi; the ink split into runs of columns.
QList<Run> ink_runs(const Report& r, const QString& object) {
    const ReportObject* o = r.report_template()->find(object);
    // Only the box: text that does not fit its box is clipped in print as well.
    const QRect box =
        QRectF(o->page_rect.topLeft() * kDpi / 96.0, o->page_rect.size() * kDpi / 96.0)
            .toAlignedRect();
    QImage image(box.size(), QImage::Format_Grayscale8);
    image.setDotsPerMeterX(qRound(kDpi / 0.0254));
    image.setDotsPerMeterY(qRound(kDpi / 0.0254));
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.translate(-box.topLeft());
        r.render_page(0, p);
    }
    QList<Run> runs;
    bool in_run = false;
    for (int x = 0; x <= image.width(); ++x) {
        int top = image.height(), bottom = 0;
        if (x < image.width())
            for (int y = 0; y < image.height(); ++y)
                if (image.constScanLine(y)[x] < 128) {
                    top = std::min(top, y);
                    bottom = y + 1;
                }
        const bool ink = bottom > 0;
        if (ink && !in_run)
            runs.append({x, x, top, bottom});
        if (ink) {
            runs.last().right = x + 1;
            runs.last().top = std::min(runs.last().top, top);
            runs.last().bottom = std::max(runs.last().bottom, bottom);
        }
        in_run = ink;
    }
    return runs;
}

bool near(double measured, double expected, double tolerance = 1.5) {
    return std::abs(measured - expected) <= tolerance;
}

} // namespace

class TestMicrFont : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(register_bundled_fonts()); }

    void the_family_is_installed_with_the_program() {
        QVERIFY(QFontDatabase::hasFamily(kMicrFamily));
        QCOMPARE(QFontInfo(QFont(kMicrFamily)).family(), QString(kMicrFamily));
        QVERIFY(missing_font_notes({kMicrFamily}).isEmpty());
        const QStringList notes = missing_font_notes({"No Such Family 42", "no such family 42"});
        QCOMPARE(notes.size(), 1);
        QVERIFY(notes[0].startsWith("font \"No Such Family 42\" is not installed; \""));
    }

    void routing_field_has_e13b_widths_and_pitch() {
        Report r;
        QVERIFY(r.load_from_file(starter("Single Check.fr3")));
        r.set_value_callback(micr_values);
        QVERIFY(r.prepare());
        // "A071923459A": a transit symbol (a bar and a pair of squares), nine digits, a transit
        // symbol.
        const QList<Run> runs = ink_runs(r, "MicrRoutingNumber");
        QCOMPARE(runs.size(), 2 + 9 + 2);
        const QList<Run> digits = runs.mid(2, 9);
        const int widths_in_squares[] = {6, 5, 4, 6, 5, 6, 7, 6, 6}; // 0 7 1 9 2 3 4 5 9
        for (int i = 0; i < 9; ++i) {
            QVERIFY2(near(digits[i].width(), widths_in_squares[i] * kSquare),
                     qPrintable(QString("digit %1: %2 px").arg(i).arg(digits[i].width())));
            QVERIFY2(near(digits[i].height(), 9 * kSquare),
                     qPrintable(QString("digit %1: %2 px tall").arg(i).arg(digits[i].height())));
            // Every character ends at the same place of its 1/8 inch cell.
            if (i > 0)
                QVERIFY2(near(digits[i].right - digits[i - 1].right, kPitch, 1),
                         qPrintable(QString("pitch before digit %1").arg(i)));
        }
        // The symbols stand in the same cells: the closing one's right edge is one pitch on.
        QVERIFY(near(runs.last().right - digits.last().right, kPitch, 1));
        QVERIFY(near(runs.last().width() + runs[11].width(), 1.5 * kSquare + 3.5 * kSquare));
        // All characters stand on one baseline.
        for (const Run& run : digits)
            QVERIFY(near(run.bottom, digits[0].bottom, 1));
    }

    void on_us_symbols_close_the_account_field() {
        Report r;
        QVERIFY(r.load_from_file(starter("Single Check.fr3")));
        r.set_value_callback(micr_values);
        QVERIFY(r.prepare());
        // "0045812377C": ten digits, then the on-us symbol (two bars and a square: 3 runs).
        const QList<Run> runs = ink_runs(r, "MicrAccountNumber");
        QCOMPARE(runs.size(), 10 + 3);
        QVERIFY(runs[10].height() < 9 * kSquare); // on-us is shorter than the digits
        QVERIFY(near(runs[12].right - runs[9].right, kPitch, 1));
    }

    void the_pdf_carries_the_font() {
        if (QStandardPaths::findExecutable("pdffonts").isEmpty())
            QSKIP("pdffonts (poppler-utils) is not installed");
        Report r;
        QVERIFY(r.load_from_file(starter("Single Check.fr3")));
        r.set_value_callback(micr_values);
        QVERIFY(r.prepare());
        QTemporaryDir dir;
        PdfExport pdf;
        pdf.settings().show_dialog = false;
        pdf.settings().show_progress = false;
        pdf.settings().file_name = dir.filePath("micr.pdf");
        QCOMPARE(pdf.export_report(r), ExportResult::Written);
        QProcess fonts;
        fonts.start("pdffonts", {dir.filePath("micr.pdf")});
        QVERIFY(fonts.waitForFinished());
        const QStringList lines = QString::fromUtf8(fonts.readAllStandardOutput()).split('\n');
        const auto micr = std::find_if(lines.begin(), lines.end(),
                                       [](const QString& l) { return l.contains("MICRE13B"); });
        QVERIFY2(micr != lines.end(), qPrintable(lines.join('\n')));
        // name, type, encoding, then "emb sub uni": embedded.
        QVERIFY2(micr->simplified().split(' ').mid(micr->simplified().split(' ').size() - 5, 1) ==
                     QStringList{"yes"},
                 qPrintable(*micr));
    }

    void a_missing_font_is_reported_once_per_load() {
        QTemporaryDir dir;
        QFile f(dir.filePath("fonts.fr3"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                "<TfrxReport><TfrxReportPage Name=\"Page1\">"
                "<TfrxMemoView Name=\"A\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\" "
                "Font.Name=\"Nowhere Sans\" ParentFont=\"False\" Text=\"x\"/>"
                "<TfrxMemoView Name=\"B\" Left=\"0\" Top=\"30\" Width=\"100\" Height=\"20\" "
                "Font.Name=\"Nowhere Sans\" ParentFont=\"False\" Text=\"y\"/>"
                "<TfrxMemoView Name=\"C\" Left=\"0\" Top=\"60\" Width=\"100\" Height=\"20\" "
                "Font.Name=\"MICR E13B\" ParentFont=\"False\" Text=\"123\"/>"
                "</TfrxReportPage></TfrxReport>");
        f.close();
        Report r;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("font \"Nowhere Sans\" is not installed"));
        QVERIFY(r.load_from_file(f.fileName()));
        QCOMPARE(r.unsupported_expressions().size(), 1);
        const QString note = r.unsupported_expressions().first();
        QVERIFY(note.contains("Nowhere Sans"));
        QVERIFY(note.endsWith(
            QString("\"%1\" is used instead").arg(QFontInfo(QFont("Nowhere Sans")).family())));
        // Loading again lists it once and warns no more (the parse is cached).
        QVERIFY(r.load_from_file(f.fileName()));
        QCOMPARE(r.unsupported_expressions(), QStringList{note});
        r.clear();
        QVERIFY(r.load_from_file(f.fileName()));
        QCOMPARE(r.unsupported_expressions(), QStringList{note});
    }
};

QTEST_MAIN(TestMicrFont)
#include "test_micr_font.moc"
