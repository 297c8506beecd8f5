// The engine from template to paper: where objects land, how values are asked for, printing
// on the CheckPDF queue, PDF export with its dialog, and spooled pages.
#include "TestSupport.h"

#include "report/DialogSeam.h"
#include "report/OpenFileSeam.h"
#include "report/PdfExport.h"
#include "report/PreparedPages.h"
#include "report/Report.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

namespace {

QString fixture(const QString& name) {
    return test_support::source_dir() + "/tests/fixtures/report/" + name;
}

// The unsupported expressions among what the engine reports (it reports missing fonts too).
QStringList expressions_only(const QStringList& unsupported) {
    QStringList out;
    for (const QString& u : unsupported)
        if (u.startsWith(QLatin1Char('[')))
            out << u;
    return out;
}

QString starter(const QString& name) {
    return test_support::source_dir() + "/starter/" + name;
}

struct Word {
    int page;
    QString text;
    QRectF box; // points from the page's top-left corner
};

QList<Word> pdf_words(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QList<Word> words;
    int page = -1;
    static const QRegularExpression re(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        words.append({page, m.captured(5),
                      QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

std::optional<Word> find_word(const QList<Word>& words, const QString& text, int page = -1) {
    for (const Word& w : words)
        if (w.text == text && (page < 0 || w.page == page))
            return w;
    return std::nullopt;
}

constexpr double kPtPerMm = 72.0 / 25.4;

// Values a check-printing program would give, by name.
std::optional<QString> check_value(const QString& name, int number) {
    static const QMap<QString, QString> values = {
        {"Name", "Brambleton Hardware LLC"},
        {"NameInfo", "12 Mill Road\nSpringfield"},
        {"BankInfo", "First Test Bank"},
        {"BankCode", "12-3456/7890"},
        {"RoutingNumber", "123456780"},
        {"BankAccountNumber", "9876543210"},
        {"PayName", "Ada Lovelace"},
        {"PayAmount", "1,234.56"},
        {"PayDate", "03/15/2025"},
        {"PayMemo", "Invoice 77"},
        {"WrittenAmount", "One Thousand Two Hundred Thirty-Four and 56/100"},
    };
    if (name.startsWith("CheckNumber")) {
        const int k = name.mid(11).isEmpty() ? 1 : name.mid(11).toInt();
        return QString::number(number + k - 1);
    }
    return values.value(name);
}

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void init() {
        DialogSeam::arm();
        OpenFileSeam::arm(); // no viewer starts on the test machine
    }
    void cleanup() {
        QCOMPARE(DialogSeam::unanswered(), 0);
        DialogSeam::disarm();
        OpenFileSeam::disarm();
    }

    void memo_lands_at_its_millimetres() {
        Report r;
        QVERIFY(r.load_from_file(fixture("layout.fr3")));
        QVERIFY(r.prepare());
        QCOMPARE(r.prepared_page_count(), 1);

        // 10 device pixels a millimetre: the 10 mm x 5 mm box at 10 mm / 5 mm.
        QImage img(2100, 2970, QImage::Format_RGB32);
        img.setDotsPerMeterX(10000);
        img.setDotsPerMeterY(10000);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            r.render_page(0, p);
        }
        auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
        QVERIFY(dark(100, 75));  // left edge
        QVERIFY(dark(200, 75));  // right edge
        QVERIFY(dark(150, 50));  // top edge
        QVERIFY(dark(170, 100)); // bottom edge
        QVERIFY(!dark(95, 75));
        QVERIFY(!dark(205, 75));
        QVERIFY(!dark(150, 45));
        QVERIFY(!dark(170, 105));

        // The same in a PDF: the text sits inside the box, after the 2 px padding.
        QTemporaryDir dir;
        PdfExport pdf;
        pdf.settings().show_dialog = false;
        pdf.settings().file_name = dir.filePath("layout.pdf");
        QCOMPARE(pdf.export_report(r), ExportResult::Written);
        const auto b = find_word(pdf_words(pdf.written_file()), "B");
        QVERIFY(b);
        const double pad = 2 * 72.0 / 96.0;
        QVERIFY2(std::abs(b->box.left() - (10 * kPtPerMm + pad)) < 1.0,
                 qPrintable(QString::number(b->box.left())));
        QVERIFY(b->box.top() >= 5 * kPtPerMm && b->box.bottom() <= 10 * kPtPerMm + 0.5);
    }

    void values_are_asked_in_layout_order() {
        Report r;
        QVERIFY(r.load_from_file(fixture("values.fr3")));
        QStringList asked;
        std::optional<ObjectInfo> seen_from_callback;
        r.set_value_callback([&](const QString& name) -> std::optional<QString> {
            asked << name;
            if (name.compare("PayName", Qt::CaseInsensitive) == 0) {
                seen_from_callback = r.find_object("Title");
                return QString("[BankAccountNumber]");
            }
            if (name == "Greeting")
                return std::nullopt; // no answer: the declared value is used
            return name.toLower();
        });
        QVERIFY(r.prepare());
        // Report title, master data, page footer: the design's order from the top down, not
        // the order of the file. A reference used twice is asked twice; the hidden object is
        // not asked; the returned "[BankAccountNumber]" is not looked up.
        QCOMPARE(asked, QStringList({"Name", "PayName", "payname", "PayDate", "PayMemo", "Greeting",
                                     "CheckNumber"}));
        QVERIFY(seen_from_callback);
        QCOMPARE(seen_from_callback->kind, ObjectKind::Memo);
        QCOMPARE(seen_from_callback->font_size_pt, 14.0);
        QCOMPARE(expressions_only(r.unsupported_expressions()), QStringList{"[Frames.\"Field\"]"});

        // Preparing again asks again; appending adds a page.
        asked.clear();
        QVERIFY(r.prepare(false));
        QCOMPARE(asked.size(), 7);
        QCOMPARE(r.prepared_page_count(), 2);
        QVERIFY(r.prepare());
        QCOMPARE(r.prepared_page_count(), 1);

        QTemporaryDir dir;
        PdfExport pdf;
        pdf.settings().show_dialog = false;
        pdf.settings().file_name = "values.pdf";
        pdf.settings().default_path = dir.filePath("pdf");
        QCOMPARE(pdf.export_report(r), ExportResult::Written);
        QCOMPARE(pdf.written_file(), dir.filePath("pdf/values.pdf"));
        const QString text = test_support::pdf_text(pdf.written_file());
        QVERIFY2(text.contains("[BankAccountNumber] / [BankAccountNumber]"), qPrintable(text));
        QVERIFY(text.contains("paydate memo") || text.contains("paydate paymemo"));
        QVERIFY(text.contains("Hello there"));
        QVERIFY(text.contains("Footer checknumber"));
        const QList<Word> words = pdf_words(pdf.written_file());
        // The page footer prints at the bottom of the page, the title above the data band.
        QVERIFY(find_word(words, "Footer")->box.top() > 240 * kPtPerMm);
        QVERIFY(find_word(words, "name")->box.top() < find_word(words, "/")->box.top());
    }

    void variables_keep_their_order_and_categories() {
        Report r;
        QVERIFY(r.load_from_file(fixture("values.fr3")));
        QCOMPARE(r.variables().size(), 3);
        QVERIFY(r.variables()[0].is_category());
        r.clear_variables();
        r.set_variable(" Ledgerwick", "1");
        r.set_variable("PayDate", "1");
        r.set_variable(" Custom", "1");
        r.set_variable("PayDate", "2");
        QCOMPARE(r.variables().size(), 3);
        QCOMPARE(r.variables()[2].name, QString(" Custom"));
        QCOMPARE(r.variable_value("PayDate"), QString("2"));
        r.clear();
        QVERIFY(!r.has_template());
        QVERIFY(r.variables().isEmpty());
        QCOMPARE(r.print_options().printer, QString("Default"));
    }

    // A text is measured in its object as printed: in the object's font, within its box less
    // the gaps, wrapped as the object wraps.
    void texts_are_measured_in_their_object_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<int>("lines");
        QTest::newRow("short line") << "OneLine"
                                    << "NINETY and 00/100" << true << 1;
        QTest::newRow("too wide for one line")
            << "OneLine"
            << "SEVEN HUNDRED SEVENTY SEVEN THOUSAND and 77/100" << false << 1;
        QTest::newRow("wraps onto the second line")
            << "TwoLines"
            << "SEVEN HUNDRED SEVENTY SEVEN THOUSAND and 77/100" << true << 2;
        QTest::newRow("needs a third line")
            << "TwoLines"
            << "SEVEN HUNDRED SEVENTY SEVEN MILLION SEVEN HUNDRED SEVENTY SEVEN THOUSAND "
               "SEVEN HUNDRED and 77/100"
            << false << 3;
        QTest::newRow("a word longer than the line")
            << "TwoLines" << QString(40, 'W') << false << 1;
        QTest::newRow("line breaks count") << "TwoLines"
                                           << "A\nB\nC" << false << 3;
    }
    void texts_are_measured_in_their_object() {
        QFETCH(QString, object);
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QFETCH(int, lines);
        Report r;
        QVERIFY(r.load_from_file(fixture("fit.fr3")));
        const std::optional<TextFit> fit = r.fit_text(object, text);
        QVERIFY(fit);
        QCOMPARE(fit->whole, whole);
        QCOMPARE(fit->lines, lines);
    }

    // The fill reaches the end of the text's last line: one more fill character would not fit
    // on it (it would wrap onto another line or leave the box), and the count leaves less than
    // one character's room. Text that does not fit gets none.
    void fill_reaches_the_end_of_the_last_line_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << "OneLine"
                                  << "NINETY and 00/100";
        QTest::newRow("the second line") << "TwoLines"
                                         << "SEVEN HUNDRED SEVENTY SEVEN THOUSAND and 77/100";
        QTest::newRow("empty") << "OneLine"
                               << "";
    }
    void fill_reaches_the_end_of_the_last_line() {
        QFETCH(QString, object);
        QFETCH(QString, text);
        Report r;
        QVERIFY(r.load_from_file(fixture("fit.fr3")));
        const std::optional<int> n = r.fill_count(object, text, u'*');
        QVERIFY(n && *n > 0);
        // Measured afresh by another report, which has measured nothing before.
        Report check;
        QVERIFY(check.load_from_file(fixture("fit.fr3")));
        const auto lines = check.fit_text(object, text)->lines;
        const std::optional<TextFit> filled = check.fit_text(object, text + QString(*n, u'*'));
        QVERIFY(filled->whole);
        QCOMPARE(filled->lines, lines);
        const std::optional<TextFit> more = check.fit_text(object, text + QString(*n + 1, u'*'));
        QVERIFY(!more->whole || more->lines != lines);
        QVERIFY(filled->line_width - filled->last_line_width < 6); // an asterisk: about 5 px
        QCOMPARE(r.fill_count(object,
                              "SEVEN HUNDRED SEVENTY SEVEN MILLION SEVEN HUNDRED SEVENTY "
                              "SEVEN THOUSAND SEVEN HUNDRED and 77/100",
                              u'*'),
                 std::optional<int>(0));
        QVERIFY(!r.fill_count("Nothing", text, u'*'));
    }

    // Objects naming a variable that must print whole are measured with their whole text while
    // preparing ("Pay " included); the value callback learns which object it fills.
    void cut_texts_are_listed() {
        Report r;
        QVERIFY(r.load_from_file(fixture("fit.fr3")));
        QVERIFY(!r.fit_text("Nothing", "A"));
        r.set_whole_text_variables({"words", "Words2"});
        QString long_words = "SEVEN HUNDRED SEVENTY SEVEN THOUSAND and 77/100";
        QStringList objects;
        r.set_value_callback([&](const QString& name) -> std::optional<QString> {
            objects << r.current_object();
            return name == u"Other" ? QString(80, 'W') : long_words;
        });
        QVERIFY(r.prepare());
        QCOMPARE(objects, (QStringList{"OneLine", "TwoLines", "Label"}));
        QCOMPARE(r.current_object(), QString());
        QCOMPARE(r.cut_texts().size(), 1);
        QCOMPARE(r.cut_texts()[0].object, QString("OneLine"));
        QCOMPARE(r.cut_texts()[0].variables, QStringList{"Words"});
        long_words = "SIX and 00/100";
        QVERIFY(r.prepare());
        QVERIFY(r.cut_texts().isEmpty());
    }

    // A text taller or wider than its box keeps its first line and its start, whatever its
    // alignment: the first line lies inside the box, the start of a right-aligned line at
    // the box's left.
    void texts_that_do_not_fit_keep_their_start() {
        Report r;
        QVERIFY(r.load_from_file(fixture("fit.fr3")));
        r.set_value_callback([](const QString& name) -> std::optional<QString> {
            if (name == u"Words")
                return QStringLiteral("Beginning of a line far too long for its box here");
            if (name == u"Words2")
                return QStringLiteral("one\ntwo\nthree\nfour");
            return QString();
        });
        QVERIFY(r.prepare());
        QTemporaryDir dir;
        PdfExport pdf;
        pdf.settings().show_dialog = false;
        pdf.settings().show_progress = false;
        pdf.settings().file_name = dir.filePath("fit.pdf");
        QCOMPARE(pdf.export_report(r), ExportResult::Written);
        const QList<Word> words = pdf_words(dir.filePath("fit.pdf"));
        const auto begin = find_word(words, "Beginning");
        const auto pay = find_word(words, "Pay");
        QVERIFY(begin && pay);
        // Template pixels to points: 0.75; the text starts 2 pixels inside its object.
        QVERIFY2(std::abs(begin->box.left() - 42 * 0.75) < 1,
                 qPrintable(QString::number(begin->box.left())));
        QVERIFY(pay->box.top() >= 60 * 0.75 && pay->box.bottom() <= 100 * 0.75);
    }

    void starter_templates_carry_the_written_amount() {
        const QStringList names = {"Single Check.fr3", "Three Blank Checks.fr3",
                                   "Batch One Check.fr3", "Batch Three Checks.fr3"};
        for (const QString& name : names) {
            Report r;
            QVERIFY2(r.load_from_file(starter(name)), qPrintable(r.error_text()));
            const auto written = r.find_object("WrittenAmount");
            QVERIFY2(written, qPrintable(name));
            QCOMPARE(written->kind, ObjectKind::Memo);
            // Wide enough for a long amount in words at the program's fill rule.
            QVERIFY(int(written->geometry.width()) / written->font_size_pt >= 60);
            QStringList asked;
            r.set_value_callback([&](const QString& n) -> std::optional<QString> {
                asked << n;
                return check_value(n, 1000);
            });
            QVERIFY(r.prepare());
            QVERIFY(expressions_only(r.unsupported_expressions()).isEmpty());
            const bool three = name.contains("Three");
            QCOMPARE(asked.contains("CheckNumber3"), three);
            QCOMPARE(asked.contains("CheckNumber2"), three);
        }
    }

    void three_checks_print_in_place_in_one_pdf() {
        Report r;
        r.set_use_file_cache(true);
        QVERIFY(r.load_from_file(starter("Batch Three Checks.fr3")));
        int number = 1000;
        r.set_value_callback([&](const QString& n) { return check_value(n, number); });
        QVERIFY(r.prepare());
        number = 1003;
        QVERIFY(r.load_from_file(starter("Batch Three Checks.fr3")));
        QVERIFY(r.prepare(false));
        QCOMPARE(r.prepared_page_count(), 2);
        QVERIFY(r.prepared_pages().spooled());

        QTemporaryDir dir;
        PdfExport pdf;
        PdfSettings& s = pdf.settings();
        s.file_name = "Check1000-1005.pdf";
        s.title = "Check1000-1005";
        s.default_path = dir.filePath("pdf/");
        s.author = "Ledgerwick";
        s.subject = "Ledgerwick PDF export";
        // The export dialog proposes the default folder and file; the answer keeps it.
        DialogSeam::push_answer({});
        QCOMPARE(pdf.export_report(r), ExportResult::Written);
        QCOMPARE(DialogSeam::shown(), QStringList{"Export to PDF"});
        QCOMPARE(pdf.written_file(), dir.filePath("pdf/Check1000-1005.pdf"));

        const QList<Word> words = pdf_words(pdf.written_file());
        // Check k of a page starts 3.5 in below check k-1; its number sits 5 mm below its top.
        for (int page = 0; page < 2; ++page)
            for (int k = 0; k < 3; ++k) {
                const QString num = QString::number(1000 + page * 3 + k);
                const auto w = find_word(words, num, page);
                QVERIFY2(w, qPrintable(num));
                const double top_mm = k * 88.9 + 5;
                QVERIFY2(w->box.top() > top_mm * kPtPerMm &&
                             w->box.bottom() < (top_mm + 7) * kPtPerMm,
                         qPrintable(num + " at " + QString::number(w->box.top() / kPtPerMm)));
                QVERIFY(w->box.right() > 200 * kPtPerMm); // right aligned near the edge
            }
        // The MICR line lies in the bottom 5/8 in of each check.
        const auto routing = find_word(words, "A123456780A", 0);
        QVERIFY(routing);
        QVERIFY(routing->box.top() > (88.9 - 15.875) * kPtPerMm &&
                routing->box.bottom() < 88.9 * kPtPerMm);

        QProcess info;
        info.start("pdfinfo", {pdf.written_file()});
        info.waitForFinished(30000);
        const QString meta = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY(meta.contains(QRegularExpression("Title:\\s+Check1000-1005")));
        QVERIFY(meta.contains(QRegularExpression("PDF version:\\s+1.6")));
        QVERIFY(meta.contains(QRegularExpression("Page size:\\s+612 x 792")));
    }

    void export_dialog_answers() {
        Report r;
        QVERIFY(r.load_from_file(fixture("layout.fr3")));
        QVERIFY(r.prepare());
        QTemporaryDir dir;
        PdfExport pdf;
        pdf.settings().file_name = "first.pdf";
        pdf.settings().default_path = dir.path();

        DialogSeam::push_answer({false, {}, {}});
        QCOMPARE(pdf.export_report(r), ExportResult::Cancelled);
        QVERIFY(!QFile::exists(dir.filePath("first.pdf")));

        DialogSeam::push_answer({true, dir.filePath("chosen.pdf"), {}});
        QCOMPARE(pdf.export_report(r), ExportResult::Written);
        QVERIFY(QFile::exists(dir.filePath("chosen.pdf")));
        QVERIFY(!QFile::exists(dir.filePath("first.pdf")));

        // A file that cannot be written is reported, not claimed.
        pdf.settings().show_dialog = false;
        pdf.settings().file_name = "/proc/no-such-folder/x.pdf";
        QCOMPARE(pdf.export_report(r), ExportResult::Failed);
        QVERIFY(!pdf.error_text().isEmpty());
    }

    // "Open after export", ticked in the export dialog or set without it, asks the desktop to
    // open the file just written, the one the user chose; nothing is opened when it is not
    // ticked or when no file was written.
    void open_after_export_opens_the_written_file_data() {
        QTest::addColumn<bool>("show_dialog");
        QTest::addColumn<bool>("open_after");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("file"); // inside the test folder unless absolute
        QTest::addColumn<int>("result");
        QTest::newRow("dialog, ticked")
            << true << true << true << "chosen.pdf" << int(ExportResult::Written);
        QTest::newRow("no dialog, set")
            << false << true << true << "set.pdf" << int(ExportResult::Written);
        QTest::newRow("dialog, not ticked")
            << true << false << true << "chosen.pdf" << int(ExportResult::Written);
        QTest::newRow("dialog cancelled")
            << true << true << false << "chosen.pdf" << int(ExportResult::Cancelled);
        QTest::newRow("not written")
            << false << true << true << "/proc/no-such-folder/x.pdf" << int(ExportResult::Failed);
    }
    void open_after_export_opens_the_written_file() {
        QFETCH(bool, show_dialog);
        QFETCH(bool, open_after);
        QFETCH(bool, accept);
        QFETCH(QString, file);
        QFETCH(int, result);
        Report r;
        QVERIFY(r.load_from_file(fixture("layout.fr3")));
        QVERIFY(r.prepare());
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(file);
        PdfExport pdf;
        PdfSettings& s = pdf.settings();
        s.default_path = dir.path();
        s.file_name = show_dialog ? QString("proposed.pdf") : path;
        s.show_dialog = show_dialog;
        s.open_after_export = open_after;
        if (show_dialog)
            DialogSeam::push_answer({accept, path, {}});

        QCOMPARE(int(pdf.export_report(r)), result);
        if (result == int(ExportResult::Written) && open_after) {
            QCOMPARE(OpenFileSeam::opened(), QStringList{path});
            QFile written(path);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QVERIFY(written.readAll().startsWith("%PDF"));
        } else {
            QCOMPARE(OpenFileSeam::opened(), QStringList());
        }
        QVERIFY(!QFile::exists(dir.filePath("proposed.pdf")));
    }

    // The replace question is answered by pressing one of its buttons, as a user answers it,
    // and the export goes by the button pressed: an existing file is replaced only on "Yes".
    void replace_question_goes_by_its_button_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("Yes") << true << QString() << true;
        QTest::newRow("No") << false << QString() << false;
        QTest::newRow("No pressed by its caption") << true << QString("No") << false;
    }
    void replace_question_goes_by_its_button() {
        QFETCH(bool, accept);
        QFETCH(QString, button);
        QFETCH(bool, replaced);
        Report r;
        QVERIFY(r.load_from_file(fixture("layout.fr3")));
        QVERIFY(r.prepare());
        QTemporaryDir dir;
        const QString path = dir.filePath("existing.pdf");
        const QByteArray before = "the earlier export";
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(before);
        }
        PdfExport pdf;
        pdf.settings().show_dialog = false;
        pdf.settings().overwrite_prompt = true;
        pdf.settings().file_name = path;

        DialogSeam::push_answer({accept, {}, {}, button});
        QCOMPARE(pdf.export_report(r), replaced ? ExportResult::Written : ExportResult::Cancelled);
        QCOMPARE(DialogSeam::shown(), QStringList{"Export to PDF"});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        if (replaced) {
            QCOMPARE(pdf.written_file(), path);
            QVERIFY(after.startsWith("%PDF"));
        } else {
            QVERIFY(pdf.written_file().isEmpty());
            QCOMPARE(after, before);
        }
    }

    void long_export_from_the_file_cache() {
        Report r;
        r.set_use_file_cache(true);
        QVERIFY(r.load_from_file(starter("Batch One Check.fr3")));
        int number = 5000;
        r.set_value_callback([&](const QString& n) { return check_value(n, number); });
        for (int i = 0; i < 120; ++i, ++number)
            QVERIFY(r.prepare(i == 0));
        QCOMPARE(r.prepared_page_count(), 120);
        QTemporaryDir dir;
        PdfExport pdf;
        pdf.settings().show_dialog = false;
        pdf.settings().file_name = dir.filePath("long.pdf");
        QCOMPARE(pdf.export_report(r), ExportResult::Written);
        QProcess info;
        info.start("pdfinfo", {pdf.written_file()});
        info.waitForFinished(30000);
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression("Pages:\\s+120")));
        const QList<Word> words = pdf_words(pdf.written_file());
        QVERIFY(find_word(words, "5119", 119));
        QVERIFY(find_word(words, "5000", 0));
    }

    void prints_on_the_named_queue() {
        Report r;
        QVERIFY(r.load_from_file(starter("Single Check.fr3")));
        r.set_value_callback([&](const QString& n) { return check_value(n, 4711); });
        QVERIFY(r.prepare());
        r.set_file_name("Check4711");

        test_support::QueueWatch queue;
        r.print_options().printer = "CheckPDF";
        r.print_options().show_dialog = false;
        QCOMPARE(r.print(), PrintResult::Printed);
        const QStringList pdfs = queue.pdfs(1);
        QVERIFY2(pdfs.size() == 1, "no PDF from the CheckPDF queue");
        const QString pdf = pdfs.first();
        const QString text = test_support::pdf_text(pdf);
        QVERIFY2(text.contains("Ada Lovelace"), qPrintable(text));
        QVERIFY(text.contains("1,234.56"));
        QVERIFY(text.contains("One Thousand Two Hundred"));
        const auto number = find_word(pdf_words(pdf), "4711", 0);
        QVERIFY(number);
        QVERIFY(number->box.top() < 15 * kPtPerMm); // top right of the check, on Letter paper

        // "Default" is the system's default queue, when that is the test queue.
        if (QPrinterInfo::defaultPrinterName() == "CheckPDF") {
            queue = test_support::QueueWatch();
            r.print_options().printer = "Default";
            QCOMPARE(r.print(), PrintResult::Printed);
            QCOMPARE(queue.pdfs(1).size(), 1);
        }

        // A queue that does not exist fails; nothing goes to another printer.
        queue = test_support::QueueWatch();
        r.print_options().printer = "NoSuchQueue";
        QCOMPARE(r.print(), PrintResult::Failed);
        QVERIFY(r.error_text().contains("NoSuchQueue"));

        // The print dialog: cancelled, then accepted on the queue chosen in it.
        r.print_options().printer = "CheckPDF";
        r.print_options().show_dialog = true;
        DialogSeam::push_answer({false, {}, {}});
        QCOMPARE(r.print(), PrintResult::Cancelled);
        QVERIFY(queue.jobs().isEmpty());

        DialogSeam::push_answer({true, {}, "CheckPDF"});
        QCOMPARE(r.print(), PrintResult::Printed);
        QCOMPARE(DialogSeam::shown(), QStringList({"Print", "Print"}));
        QCOMPARE(r.print_options().printer, QString("CheckPDF"));
        const QStringList second = queue.pdfs(1);
        QCOMPARE(second.size(), 1);
        QVERIFY(test_support::pdf_text(second.first()).contains("Ada Lovelace"));
    }

    // The print dialog offers the machine's queues only: an answer naming another one cannot be
    // given there, so the dialog is cancelled and nothing prints anywhere.
    void print_dialog_answer_must_be_a_queue_it_offers() {
        Report r;
        QVERIFY(r.load_from_file(starter("Single Check.fr3")));
        r.set_value_callback([&](const QString& n) { return check_value(n, 4712); });
        QVERIFY(r.prepare());
        test_support::QueueWatch queue;
        r.print_options().printer = "CheckPDF";
        r.print_options().show_dialog = true;

        DialogSeam::push_answer({true, {}, "NoSuchQueue"});
        QCOMPARE(r.print(), PrintResult::Cancelled);
        QCOMPARE(DialogSeam::shown(), QStringList{"Print"});
        QCOMPARE(DialogSeam::unanswered(), 1);
        QVERIFY(queue.jobs().isEmpty());
        QCOMPARE(r.print_options().printer, QString("CheckPDF"));
        DialogSeam::arm(); // the unanswered dialog is what this test expects
    }

    void nothing_prepared_prints_nothing() {
        Report r;
        QVERIFY(r.load_from_file(fixture("layout.fr3")));
        r.print_options().printer = "CheckPDF";
        QCOMPARE(r.print(), PrintResult::Failed);
    }
};

LEDGERWICK_TEST_MAIN(TestReportEngine)
#include "test_report_engine.moc"
