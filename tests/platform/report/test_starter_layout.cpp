// The starter check templates as a user fills them: every field a check carries must be
// drawn whole. A memo of two lines (the payee dialog and a CSV batch both make them) must show
// both lines on the check; the memo line sits just above the MICR band, so its box must grow
// upwards without touching the payee address above it or the MICR band below.
#include "PageImage.h"
#include "TestSupport.h"

#include "report/Report.h"

#include <QFile>
#include <QImage>
#include <QtTest>

using namespace report;

namespace {

const QString kMemoLine = QStringLiteral("Invoice 4471 Net 30");

QString template_path(const QString& file) {
    return test_support::source_dir() + "/starter/" + file;
}

// The page with every memo of the page set to `memo` and every other field empty, so that only
// the memos and the template's fixed texts and lines are drawn.
QImage page_with_memo(const QString& file, const QString& memo) {
    Report r;
    if (!r.load_from_file(template_path(file)))
        return {};
    r.set_value_callback([memo](const QString& name) -> std::optional<QString> {
        return name.startsWith(u"PayMemo", Qt::CaseInsensitive) ? memo : QString();
    });
    if (!r.prepare())
        return {};
    return page_image(r, 0);
}

// Sum of the darkness of every pixel: grows with the ink a text puts on the page.
qint64 ink(const QImage& image) {
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            sum += 255 - qGray(line[x]);
    }
    return sum;
}

// Template pixels (96 an inch) to millimetres.
double mm(double px) {
    return px * 25.4 / 96;
}

// Key `key` of every section of the starter settings file, by section.
QMap<QString, QString> starter_setting(const QString& key) {
    QFile file(test_support::source_dir() + "/starter/Ledgerwick.ini");
    QMap<QString, QString> values;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QString section;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'[') && line.endsWith(u']'))
            section = line.mid(1, line.size() - 2);
        else if (line.startsWith(key + u'='))
            values[section] = line.mid(key.size() + 1);
    }
    return values;
}

} // namespace

class TestStarterLayout : public QObject {
    Q_OBJECT
private slots:
    void two_line_memo_prints_both_lines_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("single") << "Single Check.fr3";
        QTest::newRow("batch one") << "Batch One Check.fr3";
        QTest::newRow("batch three") << "Batch Three Checks.fr3";
    }

    // Two memo lines put as much ink on the page as one memo line more than a single line does:
    // the first line is not cut off by the top of its box.
    void two_line_memo_prints_both_lines() {
        QFETCH(QString, file);
        const QImage none = page_with_memo(file, QString());
        const QImage one = page_with_memo(file, kMemoLine);
        const QImage two = page_with_memo(file, kMemoLine + u'\n' + kMemoLine);
        QVERIFY(!none.isNull() && !one.isNull() && !two.isNull());
        const double one_line = double(ink(one) - ink(none));
        const double second_line = double(ink(two) - ink(one));
        QVERIFY(one_line > 0);
        QVERIFY2(std::abs(second_line - one_line) < 0.05 * one_line,
                 qPrintable(QStringLiteral("one line %1, the line added above it %2")
                                .arg(one_line)
                                .arg(second_line)));
    }

    void memo_box_stays_clear_of_its_neighbours_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("single") << "Single Check.fr3"
                                << "";
        QTest::newRow("blank 1") << "Three Blank Checks.fr3"
                                 << "";
        QTest::newRow("blank 3") << "Three Blank Checks.fr3"
                                 << "3";
        QTest::newRow("batch one") << "Batch One Check.fr3"
                                   << "";
        QTest::newRow("batch 2") << "Batch Three Checks.fr3"
                                 << "2";
    }

    // The memo box neither overlaps the payee address box nor reaches into the MICR band (the
    // bottom 5/8 inch of the 3.5 inch check), and the "Memo" label sits on the memo's line.
    void memo_box_stays_clear_of_its_neighbours() {
        QFETCH(QString, file);
        QFETCH(QString, suffix);
        Report r;
        QVERIFY(r.load_from_file(template_path(file)));
        const auto memo = r.find_object("PayMemo" + suffix);
        const auto address = r.find_object("PayAddress" + suffix);
        const auto label = r.find_object("MemoLabel" + suffix);
        const auto micr = r.find_object("MicrCheckNumber" + suffix);
        QVERIFY(memo && address && label && micr);
        QVERIFY(!memo->geometry.intersects(address->geometry));
        const double check_top = mm(micr->geometry.top()) - 78.5;
        QVERIFY(mm(memo->geometry.bottom()) - check_top <= 88.9 - 15.875);
        QCOMPARE(label->geometry.bottom(), memo->geometry.bottom());
    }

    // The starter checks print the holder's name in bold and the lines of "Name Info" under
    // it, so the starter account keeps only the address in "Name Info": its checks carry the
    // name once.
    void starter_account_prints_its_name_once() {
        const QMap<QString, QString> names = starter_setting("Name");
        const QMap<QString, QString> infos = starter_setting("NameInfo");
        QVERIFY(!infos.isEmpty());
        for (auto it = infos.cbegin(); it != infos.cend(); ++it) {
            QVERIFY(names.contains(it.key()));
            const QString first_line = it.value().section(u';', 0, 0);
            QVERIFY2(first_line.compare(names[it.key()], Qt::CaseInsensitive) != 0,
                     qPrintable(it.key()));
        }
    }
};

LEDGERWICK_TEST_MAIN(TestStarterLayout)
#include "test_starter_layout.moc"
