// The starter check templates printed by the whole program on the CheckPDF queue and measured
// in the PDFs with pdftotext -bbox: where the MICR fields stand on every check, the amount in
// words whole inside its box in every check slot, and the asterisk fill reaching the box's end.
// A check whose amount in words would be cut is refused.
#include "LedgerwickOps.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "PrintFixture.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_MainUnit.h"

#include "report/DialogSeam.h"
#include "report/Report.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

using namespace program_fixture;
using namespace print_fixture;
using test_support::PdfWord;

namespace {

Ui::TMainForm* ui() {
    return WindowTestAccess::ui(MainForm);
}

// Types into a field as a user does: focus, select all, type over it.
void type_into(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

const QStringList kStarterTemplates = {"Single Check.fr3", "Batch One Check.fr3",
                                       "Three Blank Checks.fr3", "Batch Three Checks.fr3"};

QString starter_file(const QString& name) {
    QFile f(test_support::source_dir() + "/starter/" + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The single-check starter template as a user might have edited it: the amount in words has
// one line of about 50 mm.
QString narrow_template() {
    QString narrow = starter_file("Single Check.fr3");
    narrow.replace(
        QRegularExpression(
            R"re(Name="WrittenAmount" Left="([\d.]+)" Top="([\d.]+)" Width="[\d.]+" Height="[\d.]+"[^/]*/>)re"),
        R"(Name="WrittenAmount" Left="\1" Top="\2" Width="200" Height="20" Font.Height="-13" Font.Name="Arial" ParentFont="False" WordWrap="False" Text="[WrittenAmount]"/>)");
    return narrow;
}

// A data folder holding every starter template, the account printing blank checks on
// `template_file`, `checks` to a page.
void start_with_blank_template(const QString& template_file, int checks) {
    QString ini = settings();
    ini.replace("MultiTemplate=Three Blank Checks.fr3", "MultiTemplate=" + template_file);
    ini.replace("NumBlankChecksOnPage=3", QString("NumBlankChecksOnPage=%1").arg(checks));
    QMap<QString, QString> files{{"Ledgerwick.ini", ini}};
    for (const QString& name : kStarterTemplates)
        files.insert(name, starter_file(name));
    start_with_data_folder(files);
}

// A data folder holding every starter template, the account printing CSV batches on
// `template_file`, `checks` to a page, with the asterisk fill on; the batch file holds `csv`.
void start_with_batch_template(const QString& template_file, int checks, const QString& csv) {
    const QString ini = QString("[Ledgerwick]\nLastPrinter=CheckPDF\nLastTab=3\nLastAccount=Main\n"
                                "DateFormat=2\n[Main]\nName=Riverside Bakery LLC\n"
                                "RoutingNumber=071923459\nBankAccountNumber=004581237\n"
                                "AccountCheckNumber=1000\nCSVFile=batch.csv\nBatchTemplate=%1\n"
                                "BatchChecksOnPage=%2\nUseAsterisk=1\n")
                            .arg(template_file)
                            .arg(checks);
    QMap<QString, QString> files{{"Ledgerwick.ini", ini},
                                 {"batch.csv", csv},
                                 {"Narrow.fr3", narrow_template()},
                                 {"pdf", "<dir>"}};
    for (const QString& name : kStarterTemplates)
        files.insert(name, starter_file(name));
    start_with_data_folder(files);
}

// The box a text object's text may fill on the page, in points: the object less its 2-pixel
// and 1-pixel gaps.
QRectF text_room_pt(const QString& template_file, const QString& object) {
    report::Report r;
    if (!r.load_from_file(test_support::source_dir() + "/starter/" + template_file))
        return {};
    const std::optional<report::ObjectInfo> info = r.find_object(object);
    if (!info)
        return {};
    const QRectF px = info->geometry.adjusted(2, 1, -2, -1);
    return QRectF(px.topLeft() * 0.75, px.size() * 0.75);
}

// The words printed in `room` or in the band below it, where lines cut off at its bottom would
// go, in reading order.
QList<PdfWord> words_around(const QList<PdfWord>& words, int page, const QRectF& room) {
    const QRectF band = room.adjusted(-2, -2, 2, 12);
    QList<PdfWord> inside;
    for (const PdfWord& w : words)
        if (w.page == page && band.contains(w.box.center()))
            inside << w;
    return inside;
}

QString joined(const QList<PdfWord>& words) {
    QStringList texts;
    for (const PdfWord& w : words)
        texts << w.text;
    return texts.join(' ');
}

constexpr double kPointsPerInch = 72;
constexpr double kPageWidthPt = 8.5 * kPointsPerInch; // a check is as wide as the Letter page
// ANSI X9.13 allows a character 1/32 inch either way; the fields must be found within 0.03 in.
constexpr double kToleranceIn = 0.03;

// The right edge of an X9.13 MICR position, in points from the check's left edge: positions
// are counted from the check's right edge, 8 to the inch, position 1 ending 5/16 in from it.
double micr_position_right(int position) {
    return kPageWidthPt - kPointsPerInch * (5.0 / 16 + (position - 1) / 8.0);
}
double micr_position_left(int position) {
    return micr_position_right(position) - kPointsPerInch / 8;
}

QString off_by(double measured, double expected) {
    return QString("at %1 pt, expected %2 pt (%3 in off)")
        .arg(measured, 0, 'f', 2)
        .arg(expected, 0, 'f', 2)
        .arg((measured - expected) / kPointsPerInch, 0, 'f', 3);
}

#define VERIFY_AT(measured, expected)                                                              \
    QVERIFY2(std::abs((measured) - (expected)) <= kToleranceIn * kPointsPerInch,                   \
             qPrintable(QString(#measured " ") + off_by(measured, expected)))

} // namespace

class TestStarterChecks : public QObject {
    Q_OBJECT
private slots:
    void init() { arm_seams(); }
    void cleanup() { stop_and_disarm(); }

    void micr_fields_stand_at_their_positions_data() {
        QTest::addColumn<QString>("template_file");
        QTest::addColumn<int>("checks");
        for (const QString& name : kStarterTemplates)
            QTest::newRow(qPrintable(name)) << name << (name.contains("Three") ? 3 : 1);
    }

    // On every check of the page: the check number (between on-us symbols) ends left of
    // position 44, the routing number between its transit symbols fills positions 43 to 33,
    // and the account number ends with the on-us symbol in position 14.
    void micr_fields_stand_at_their_positions() {
        QFETCH(QString, template_file);
        QFETCH(int, checks);
        start_with_blank_template(template_file, checks);
        const QList<PrintedPage> pages = print_and_read([] { ui()->PrintButton->click(); }, 1);
        QCOMPARE(pages.size(), 1);
        const QList<PdfWord> words = test_support::pdf_words(pages[0].file);

        // The routing and account numbers are set in full only on the MICR line.
        QList<PdfWord> transit, on_us;
        for (const PdfWord& w : words) {
            if (w.text.contains("071923459"))
                transit << w;
            else if (w.text.contains("004581237"))
                on_us << w;
        }
        QCOMPARE(transit.size(), checks);
        QCOMPARE(on_us.size(), checks);
        for (int k = 0; k < checks; ++k) {
            const QString number = QString::number(1000 + k);
            // The check number of the MICR line sits on the routing number's line, between two
            // symbols; the one at the top of the check stands alone.
            const auto aux = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) {
                return w.text.size() == number.size() + 2 && w.text.mid(1, 4) == number &&
                       std::abs(w.box.bottom() - transit[k].box.bottom()) < 3;
            });
            QVERIFY2(aux != words.end(), qPrintable("no MICR check number " + number));
            QCOMPARE(transit[k].text.size(), 11);
            QVERIFY(std::abs(on_us[k].box.bottom() - transit[k].box.bottom()) < 3);

            VERIFY_AT(aux->box.right(), micr_position_right(45));
            VERIFY_AT(transit[k].box.left(), micr_position_left(43));
            VERIFY_AT(transit[k].box.right(), micr_position_right(33));
            VERIFY_AT(on_us[k].box.right(), micr_position_right(14));
            // Nine digits and a symbol: the account number starts where its digits need.
            VERIFY_AT(on_us[k].box.left(), micr_position_left(23));
        }
    }

    void words_whole_and_filled_in_every_slot_data() {
        QTest::addColumn<QString>("template_file");
        QTest::addColumn<int>("checks");
        for (const QString& name : kStarterTemplates)
            QTest::newRow(qPrintable(name)) << name << (name.contains("Three") ? 3 : 1);
    }

    // The longest amounts the program writes in words, and a short one, in every check slot of
    // every starter template: every word, "and xx/100" included, lies inside the amount's box,
    // and the asterisks reach the box's right end (within one asterisk), so nothing can be
    // written after them.
    void words_whole_and_filled_in_every_slot() {
        QFETCH(QString, template_file);
        QFETCH(int, checks);
        const QStringList amounts = {"777777777777.77", "86.40", "7777777.77",
                                     "373373373373.77", "1.01",  "999999999999.99"};
        QString csv = "Name,Amount,Date,Memo\n";
        for (const QString& amount : amounts)
            csv += "Prairie Flour Mills," + amount + ",15/3/2025,Flour\n";
        start_with_batch_template(template_file, checks, csv);
        const int page_count = int(amounts.size()) / checks;
        const QList<PrintedPage> pages = print_and_read(
            [] { QTest::mouseClick(ui()->RunBatchButton, Qt::LeftButton); }, page_count);
        QVERIFY2(BoxSeam::shown().isEmpty(), qPrintable(BoxSeam::shown().value(0).title + ": " +
                                                        BoxSeam::shown().value(0).text));
        QCOMPARE(pages.size(), page_count);

        // An asterisk of the amount's font (9 points), and the room the engine keeps at a line's
        // end.
        const double asterisk = 0.389 * 9 + 0.5;
        for (int i = 0; i < amounts.size(); ++i) {
            const int page = i / checks, slot = i % checks + 1;
            const QString object =
                slot == 1 ? "WrittenAmount" : QString("WrittenAmount%1").arg(slot);
            const QRectF room = text_room_pt(template_file, object);
            QVERIFY(!room.isEmpty());
            const QList<PdfWord> words =
                words_around(test_support::pdf_words(pages[page].file), 0, room);
            const QString expected = amount_in_words(amounts[i], false).simplified();
            QString printed = joined(words);
            QVERIFY2(printed.endsWith('*'), qPrintable(amounts[i] + ": " + printed));
            while (printed.endsWith('*'))
                printed.chop(1);
            QCOMPARE(printed, expected);
            for (const PdfWord& w : words)
                QVERIFY2(room.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box),
                         qPrintable(QString("%1 of %2 leaves its box").arg(w.text, amounts[i])));
            const double end = words.last().box.right();
            QVERIFY2(end >= room.right() - asterisk,
                     qPrintable(amounts[i] + ": the asterisks end " + off_by(end, room.right())));
        }
    }

    // Beyond the amounts printed above: every amount whose four groups of three digits are one
    // and the same group (000 to 999: the widest words repeat the widest group), and thousands
    // of random amounts of up to twelve dollar digits, fit every written-amount object of every
    // starter template, as measured in the font and box the engine prints them in.
    void every_amount_fits_every_starter_slot() {
        QStringList amounts;
        for (int group = 0; group < 1000; ++group) {
            const QString g = QString("%1").arg(group, 3, 10, QChar('0'));
            amounts << QString::number((g + g + g + g).toLongLong()) + ".77";
        }
        QRandomGenerator random(2026);
        for (int k = 0; k < 3000; ++k)
            amounts << QString::number(random.bounded(Q_INT64_C(1000000000000))) + ".99";
        for (const QString& file : kStarterTemplates) {
            report::Report r;
            QVERIFY(r.load_from_file(test_support::source_dir() + "/starter/" + file));
            for (int slot = 1; slot <= (file.contains("Three") ? 3 : 1); ++slot) {
                const QString object =
                    slot == 1 ? "WrittenAmount" : QString("WrittenAmount%1").arg(slot);
                for (const QString& amount : amounts) {
                    const std::optional<report::TextFit> fit =
                        r.fit_text(object, amount_in_words(amount, false));
                    QVERIFY(fit);
                    QVERIFY2(fit->whole, qPrintable(file + " " + object + ": " + amount));
                }
            }
        }
    }

    // A memo of three lines in a box of two keeps its first lines (the stub shows all three);
    // a payee too long for the box keeps its start.
    void long_texts_keep_their_start() {
        start_with_data_folder();
        ui()->DateEdit->setDate(QDate(2026, 3, 7));
        const QString payee = "Northern Prairie Flour Mills and Grain Elevator Cooperative of "
                              "Saskatchewan Incorporated";
        type_single_check(payee, "12.50", "");
        type_into(ui()->PayeeMemoEdit, "First line");
        for (const char* line : {"Second line", "Third line"}) {
            QTest::keyClick(ui()->PayeeMemoEdit, Qt::Key_Return);
            QTest::keyClicks(ui()->PayeeMemoEdit, line);
        }
        const QList<PrintedPage> pages =
            print_and_read([] { QTest::mouseClick(ui()->PrintSingleButton, Qt::LeftButton); }, 1);
        QCOMPARE(pages.size(), 1);
        const QList<PdfWord> words = test_support::pdf_words(pages[0].file);
        const QRectF memo = text_room_pt("Single Check.fr3", "PayMemo");
        const QRectF name = text_room_pt("Single Check.fr3", "PayName");
        auto inside = [&](const QString& text, const QRectF& room) {
            return std::any_of(words.begin(), words.end(), [&](const PdfWord& w) {
                return w.text == text && room.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box);
            });
        };
        QVERIFY(inside("First", memo));
        QVERIFY(inside("Second", memo));
        QVERIFY(inside("Northern", name));
        // The stub below the check shows the whole memo.
        QVERIFY(pages[0].text.contains("Memo: First line Second line Third line"));
    }

    // A template of the user's whose amount box holds one short line: a check whose words do
    // not fit is not printed, not numbered and not recorded, and the message names the
    // template and the check.
    void words_that_do_not_fit_are_refused() {
        const QString narrow = narrow_template();
        QVERIFY(narrow.contains(R"(Width="200" Height="20")"));
        QMap<QString, QString> files{{"Narrow.fr3", narrow}};
        QString ini = settings();
        ini.replace("SingleTemplate=Single Check.fr3", "SingleTemplate=Narrow.fr3");
        files.insert("Ledgerwick.ini", ini);
        start_with_data_folder(files);

        // A short amount fits and prints.
        ui()->DateEdit->setDate(QDate(2026, 3, 7));
        type_single_check("Prairie Flour Mills", "12.50", "Flour");
        QCOMPARE(print_and_read([] { ui()->PrintSingleButton->click(); }, 1).size(), 1);
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1001"));

        type_into(ui()->AmountEdit, "7777777.77");
        const test_support::QueueWatch queue;
        QTest::mouseClick(ui()->PrintSingleButton, Qt::LeftButton);
        QVERIFY(queue.jobs().isEmpty());
        QCOMPARE(BoxSeam::shown().size(), 1);
        const ShownBox box = BoxSeam::shown()[0];
        QCOMPARE(box.title, QString("Amount in Words Does Not Fit"));
        QVERIFY2(box.text.contains("\"Narrow.fr3\"") && box.text.contains("check number 1001") &&
                     box.text.contains("\"WrittenAmount\"") &&
                     box.text.contains("The check was not printed."),
                 qPrintable(box.text));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1001"));
        QCOMPARE(register_rows().size(), 1);
    }

    void batch_stops_at_words_that_do_not_fit_data() {
        QTest::addColumn<bool>("to_pdf");
        QTest::newRow("printer") << false;
        QTest::newRow("PDF") << true;
    }

    // A batch run stops at the check whose words do not fit: the checks before it are printed
    // and numbered, that check and those after it are not; a PDF run writes no file at all.
    void batch_stops_at_words_that_do_not_fit() {
        QFETCH(bool, to_pdf);
        start_with_batch_template("Narrow.fr3", 1,
                                  "Name,Amount,Date,Memo\nAcme,12.50,15/3/2025,One\n"
                                  "Bolt,7777777.77,15/3/2025,Two\nCable,5,15/3/2025,Three\n");
        const test_support::QueueWatch queue;
        QTest::mouseClick(to_pdf ? ui()->Button1 : ui()->RunBatchButton, Qt::LeftButton);
        // A printer run that stopped after printing also says where the rest starts.
        QCOMPARE(BoxSeam::shown().size(), to_pdf ? 1 : 2);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Amount in Words Does Not Fit"));
        if (!to_pdf) {
            QCOMPARE(BoxSeam::shown()[1].title, QString("Batch Stopped"));
            QVERIFY2(BoxSeam::shown()[1].text.contains("line 3"),
                     qPrintable(BoxSeam::shown()[1].text));
        }
        const QString message = BoxSeam::shown()[0].text;
        QVERIFY2(message.contains("check number 1001") && message.contains("\"Narrow.fr3\""),
                 qPrintable(message));
        QVERIFY(message.contains(to_pdf ? "no PDF file was written" : "were not printed"));
        QVERIFY(report::DialogSeam::shown().isEmpty());
        QVERIFY(QDir(data_folder() + "pdf").entryList({"*.pdf"}, QDir::Files).isEmpty());
        if (to_pdf) {
            QVERIFY(queue.jobs().isEmpty());
            QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1000"));
        } else {
            const QList<PrintedPage> pages = read_pages(queue.pdfs(1));
            QCOMPARE(pages.size(), 1);
            QVERIFY(pages[0].text.contains("TWELVE and 50/100"));
            QCOMPARE(queue.jobs().size(), 1);
            QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1001"));
        }
    }
};

LEDGERWICK_TEST_MAIN(TestStarterChecks)
#include "test_starter_checks.moc"
