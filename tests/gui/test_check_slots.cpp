// The checks a page holds and the largest check number, through the whole program on the
// starter templates: a press or run that does not fit is refused before anything reaches paper,
// and a slot no line filled carries no number and no MICR line in the printed PDF.
#include "BatchFixture.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "PrintFixture.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_MainUnit.h"

#include "ini/IniFile.h"
#include "report/DialogSeam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTabBar>
#include <QXmlStreamReader>
#include <QtTest>

using print_fixture::PrintedPage;

namespace {

Ui::TMainForm* ui() {
    return WindowTestAccess::ui(MainForm);
}

// A word pdftotext found on a page, with its top edge in points from the page's top.
struct PlacedWord {
    QString text;
    double top = 0;
};

// The words of every page of a PDF with their places (pdftotext -bbox).
QList<QList<PlacedWord>> placed_words(const QString& pdf) {
    QProcess tool;
    tool.start("pdftotext", {"-bbox", pdf, "-"});
    if (!tool.waitForFinished(60000))
        return {};
    QList<QList<PlacedWord>> pages;
    QXmlStreamReader xml(tool.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page"))
            pages.append(QList<PlacedWord>());
        else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            const double top = xml.attributes().value("yMin").toDouble();
            pages.last().append(PlacedWord{xml.readElementText(), top});
        }
    }
    return pages;
}

// The words of a page that lie in check slot `slot` (1 to 3) of a three-check letter page:
// each check is a third of the page's 11 inches.
QStringList words_in_slot(const QList<PlacedWord>& page, int slot) {
    constexpr double kSlotPoints = 11.0 * 72 / 3;
    QStringList words;
    for (const PlacedWord& w : page)
        if (w.top >= (slot - 1) * kSlotPoints && w.top < slot * kSlotPoints)
            words << w.text;
    return words;
}

QString pdf_folder() {
    return program_fixture::data_folder() + "pdf/";
}

QStringList pdf_names() {
    return QDir(pdf_folder()).entryList({"*.pdf"}, QDir::Files, QDir::Name);
}

// The pages a press printed on the queue: this test process's own jobs only.
template <typename Press> QList<PrintedPage> printed_pages(Press press, int expected) {
    return print_fixture::print_and_read(press, expected);
}

// The account's bank numbers, which make the MICR line; no other account text has digits, so a
// digit in a slot is a number the slot prints.
const QString kRouting = "071923459";
const QString kAccount = "004581237";

// A batch folder whose account prints from the starter template `name`, from `number` on, and
// records its checks.
void start_batch(const QString& csv, const QString& name, int checks_on_page,
                 const QString& number = "1000") {
    batch_fixture::make_folder(csv, checks_on_page, {},
                               "UseBatchDatabase=1\nRoutingNumber=" + kRouting +
                                   "\nBankAccountNumber=" + kAccount + "\n");
    IniFile settings(program_fixture::settings_path());
    settings.write_string("Main", "BatchTemplate", name);
    settings.write_string("Main", "AccountCheckNumber", number);
    QVERIFY(QFile::copy(test_support::source_dir() + "/starter/" + name,
                        program_fixture::data_folder() + name));
    program_fixture::start_program();
}

void press_print_to_pdf() {
    report::DialogSeam::push_answer({true, {}, {}});
    QTest::mouseClick(ui()->Button1, Qt::LeftButton);
}

void press_run_batch() {
    QTest::mouseClick(ui()->RunBatchButton, Qt::LeftButton);
}

void press_single() {
    QTest::mouseClick(ui()->PrintSingleButton, Qt::LeftButton);
}

void press_blank() {
    QTest::mouseClick(ui()->PrintButton, Qt::LeftButton);
}

// Types a value into a spin box as a user does: focus, select all, type, Tab away.
void type_into_spin(QSpinBox* spin, int value) {
    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QString::number(value));
    QTest::keyClick(spin, Qt::Key_Tab);
    QCOMPARE(spin->value(), value);
}

// Clicks the tab of the main window's tab control, as a user changes tabs.
void show_tab(const QString& title) {
    // The window comes back to the front after a box closed, as a click on it brings it.
    MainForm->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(MainForm));
    QTabBar* bar = ui()->TabControl1->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == title)
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    QTRY_COMPARE(bar->tabText(bar->currentIndex()), title);
}

// Types the next check number on the "Accounts" tab and goes back to `tab`.
void type_next_number(const QString& number, const QString& tab) {
    show_tab("Accounts");
    QLineEdit* edit = ui()->AccountCheckNumEdit;
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, number);
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->text(), number);
    show_tab(tab);
}

// The one box shown: its title and text.
void verify_one_box(const QString& title, const QStringList& in_text) {
    QCOMPARE(BoxSeam::shown().size(), 1);
    QCOMPARE(BoxSeam::shown()[0].title, title);
    for (const QString& part : in_text)
        QVERIFY2(BoxSeam::shown()[0].text.contains(part), qPrintable(BoxSeam::shown()[0].text));
}

} // namespace

class TestCheckSlots : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QLocale::setDefault(QLocale("en_US"));
        print_fixture::arm_seams();
    }
    void cleanup() {
        print_fixture::stop_and_disarm();
        QLocale::setDefault(QLocale::c());
    }

    // "Three Blank Checks.fr3" holds three checks: any other number a page is refused before a
    // page prints or a number is used (at 4 a page, numbers were used that never printed; at 1
    // or 2, the other checks printed with number 0).
    void blank_press_with_other_checks_a_page_data() {
        QTest::addColumn<int>("checks");
        QTest::newRow("1 a page") << 1;
        QTest::newRow("2 a page") << 2;
        QTest::newRow("4 a page") << 4;
    }
    void blank_press_with_other_checks_a_page() {
        QFETCH(int, checks);
        print_fixture::start_with_data_folder();
        type_into_spin(ui()->NumBlankChecksSpinBox, checks);
        const QList<PrintedPage> pages = printed_pages(press_blank, 0);
        QCOMPARE(pages.size(), 0);
        verify_one_box("Checks on Page Do Not Match Template",
                       {"Three Blank Checks.fr3 holds 3 checks a page",
                        QString("Number of Checks on Page is %1.").arg(checks)});
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1000"));
        QVERIFY(report::DialogSeam::shown().isEmpty());
    }

    // The same for a batch run, into a PDF or on the printer: no page, no file, nothing
    // recorded, no number used (at 4 a page every fourth line was recorded but never printed).
    void batch_with_other_checks_a_page_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("checks");
        QTest::addColumn<bool>("pdf");
        QTest::newRow("three checks at 4, PDF") << "Batch Three Checks.fr3" << 3 << 4 << true;
        QTest::newRow("three checks at 1, PDF") << "Batch Three Checks.fr3" << 3 << 1 << true;
        QTest::newRow("three checks at 4, printer") << "Batch Three Checks.fr3" << 3 << 4 << false;
        QTest::newRow("one check at 3, printer") << "Batch One Check.fr3" << 1 << 3 << false;
    }
    void batch_with_other_checks_a_page() {
        QFETCH(QString, name);
        QFETCH(int, held);
        QFETCH(int, checks);
        QFETCH(bool, pdf);
        start_batch("Acme,1\nBolt,2\nCable,3\nDelta,4\nEcho,5\n", name, checks);
        const QList<PrintedPage> pages =
            printed_pages(pdf ? press_print_to_pdf : press_run_batch, 0);
        QCOMPARE(pages.size(), 0);
        QCOMPARE(pdf_names(), QStringList());
        verify_one_box("Checks on Page Do Not Match Template",
                       {QString("%1 holds %2 a page").arg(name, held == 1 ? "1 check" : "3 checks"),
                        QString("Number of Checks on Page is %1.").arg(checks)});
        QVERIFY(program_fixture::register_rows().isEmpty());
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1000"));
    }

    // Four lines at three a page: the last page has one line. Its other two checks print no
    // number and no MICR line, every line reaches the PDF and only those are recorded.
    void last_batch_page_slots_without_a_line() {
        start_batch("Acme,1\nBolt,2\nCable,3\nDelta,4\n", "Batch Three Checks.fr3", 3);
        press_print_to_pdf();
        QCOMPARE(pdf_names(), QStringList{"Check1000-1003.pdf"});
        const QList<QList<PlacedWord>> pages = placed_words(pdf_folder() + "Check1000-1003.pdf");
        QCOMPARE(pages.size(), 2);
        const QRegularExpression digit("[0-9]");
        for (int slot = 1; slot <= 3; ++slot) {
            const QString first = words_in_slot(pages[0], slot).join(' ');
            QVERIFY2(first.contains(QString::number(999 + slot)), qPrintable(first));
            QVERIFY2(first.contains(kRouting) && first.contains(kAccount), qPrintable(first));
        }
        const QString last = words_in_slot(pages[1], 1).join(' ');
        QVERIFY2(last.contains("1003") && last.contains("Delta"), qPrintable(last));
        QVERIFY2(last.contains(kRouting) && last.contains(kAccount), qPrintable(last));
        for (int slot = 2; slot <= 3; ++slot) {
            const QStringList words = words_in_slot(pages[1], slot);
            QVERIFY2(!words.isEmpty(), "the empty checks still print the account");
            QVERIFY2(!words.join(' ').contains(digit), qPrintable(words.join(' ')));
        }
        QStringList recorded;
        for (const QStringList& row : program_fixture::register_rows())
            recorded << row.value(0) + " " + row.value(3);
        QCOMPARE(recorded,
                 (QStringList{"Name=Acme CheckNumber=1000", "Name=Bolt CheckNumber=1001",
                              "Name=Cable CheckNumber=1002", "Name=Delta CheckNumber=1003"}));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1004"));
    }

    // Blank checks near the largest number: a press that would pass 2147483647 prints none of
    // its pages; one that ends on it prints, and the next press is refused, never wrapped to 0
    // or 1.
    void blank_press_at_the_largest_number() {
        print_fixture::start_with_data_folder();
        type_next_number("2147483646", "Blank Checks");
        QCOMPARE(printed_pages(press_blank, 0).size(), 0);
        verify_one_box("Check Number Too Large", {"3 checks from number 2147483646", "2147483647"});
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("2147483646"));

        BoxSeam::clear();
        type_next_number("2147483645", "Blank Checks");
        const QList<PrintedPage> pages = printed_pages(press_blank, 1);
        QCOMPARE(pages.size(), 1);
        for (const char* n : {"2147483645", "2147483646", "2147483647"})
            QVERIFY2(pages[0].text.contains(n), qPrintable(pages[0].text));
        QVERIFY(BoxSeam::shown().isEmpty());
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("2147483648"));

        for (const QString& tab : {QString("Blank Checks"), QString("Single Check")}) {
            show_tab(tab);
            BoxSeam::clear();
            const auto press = tab == "Blank Checks" ? press_blank : press_single;
            QCOMPARE(printed_pages(press, 0).size(), 0);
            verify_one_box("Check Number Too Large", {"from number 2147483648"});
            QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("2147483648"));
        }
        QVERIFY(program_fixture::register_rows().isEmpty());
    }

    // A batch whose lines would pass the largest number is refused whole; one that ends on it
    // prints every line and leaves the next number past it.
    void batch_at_the_largest_number_data() {
        QTest::addColumn<QString>("csv");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<int>("printed");
        QTest::newRow("two lines, PDF") << "Acme,1\nBolt,2\n" << true << 0;
        QTest::newRow("two lines, printer") << "Acme,1\nBolt,2\n" << false << 0;
        QTest::newRow("one line and an empty one, printer") << "Acme,1\n,,\n" << false << 1;
    }
    void batch_at_the_largest_number() {
        QFETCH(QString, csv);
        QFETCH(bool, pdf);
        QFETCH(int, printed);
        start_batch(csv, "Batch One Check.fr3", 1, "2147483647");
        const QList<PrintedPage> pages =
            printed_pages(pdf ? press_print_to_pdf : press_run_batch, printed);
        QCOMPARE(pages.size(), printed);
        QCOMPARE(pdf_names(), QStringList());
        if (printed == 0) {
            verify_one_box("Check Number Too Large",
                           {"2 checks from number 2147483647", "the largest check number"});
            QVERIFY(program_fixture::register_rows().isEmpty());
            QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("2147483647"));
            return;
        }
        QVERIFY2(pages[0].text.contains("2147483647"), qPrintable(pages[0].text));
        QVERIFY(BoxSeam::shown().isEmpty());
        QCOMPARE(program_fixture::register_rows().size(), 1);
        QVERIFY(program_fixture::register_rows()[0].contains("CheckNumber=2147483647"));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("2147483648"));
    }
};

LEDGERWICK_TEST_MAIN(TestCheckSlots)
#include "test_check_slots.moc"
