// How many checks a template holds, and which of its objects a slot without a line hides.
#include "LedgerwickOps.h"
#include "TestSupport.h"

#include "report/ReportTemplate.h"

#include <QFile>
#include <QtTest>

namespace {

std::shared_ptr<report::ReportTemplate> starter(const QString& name) {
    QFile f(test_support::source_dir() + "/starter/" + name);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    QString error;
    return report::ReportTemplate::read(f.readAll(), error);
}

// A letter page with one text object per entry: "left,top,font|text".
std::shared_ptr<report::ReportTemplate> made(const QStringList& objects) {
    QString xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"6.9.3\">\n"
                  "<TfrxReportPage Name=\"Page1\" PaperWidth=\"215.9\" PaperHeight=\"279.4\" "
                  "LeftMargin=\"0\" TopMargin=\"0\" RightMargin=\"0\" BottomMargin=\"0\">\n";
    int n = 0;
    for (const QString& entry : objects) {
        const QStringList place = entry.section('|', 0, 0).split(',');
        xml += QString("<TfrxMemoView Name=\"O%1\" Left=\"%2\" Top=\"%3\" Width=\"200\" "
                       "Height=\"20\" Font.Name=\"%4\" ParentFont=\"False\" Text=\"%5\"%6/>\n")
                   .arg(++n)
                   .arg(place.value(0), place.value(1), place.value(2, "Arial"),
                        entry.section('|', 1).toHtmlEscaped(),
                        place.value(3) == "hidden" ? " Visible=\"False\"" : "");
    }
    xml += "</TfrxReportPage>\n</TfrxReport>\n";
    QString error;
    return report::ReportTemplate::read(xml.toUtf8(), error);
}

// The names of the objects the copy hides (none when no copy is made).
QStringList hidden_names(const report::ReportTemplate& t, const std::array<bool, 4>& numbered) {
    const auto edited = without_numbers_of_empty_slots(t, numbered);
    QStringList names;
    if (!edited)
        return names;
    for (size_t i = 0; i < t.objects.size(); ++i)
        if (t.objects[i].visible && !edited->objects[i].visible)
            names << t.objects[i].name;
    names.sort();
    return names;
}

} // namespace

class TestTemplateSlots : public QObject {
    Q_OBJECT
private slots:
    void starter_templates_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("held");
        QTest::newRow("single") << "Single Check.fr3" << 1;
        QTest::newRow("blank") << "Three Blank Checks.fr3" << 3;
        QTest::newRow("batch one") << "Batch One Check.fr3" << 1;
        QTest::newRow("batch three") << "Batch Three Checks.fr3" << 3;
    }
    void starter_templates() {
        QFETCH(QString, name);
        QFETCH(int, held);
        const auto t = starter(name);
        QVERIFY(t);
        QCOMPARE(template_check_slots(*t), held);
        QCOMPARE(template_file_check_slots(test_support::source_dir() + "/starter/" + name), held);
    }

    // Only a check's number or payee makes a slot; names match without regard to case, as the
    // values are looked up; a hidden object prints nothing and makes none.
    void slots_named_by_objects_data() {
        QTest::addColumn<QStringList>("objects");
        QTest::addColumn<int>("held");
        QTest::newRow("row 1 only") << QStringList{"0,0|[PayName] [CheckNumber]"} << 1;
        QTest::newRow("fourth number alone") << QStringList{"0,0|No. [CheckNumber4]"} << 4;
        QTest::newRow("third payee") << QStringList{"0,0|[PayName]", "0,300|[PayName3]"} << 3;
        QTest::newRow("lower case") << QStringList{"0,0|[checknumber2]"} << 2;
        QTest::newRow("amount of row 3 only") << QStringList{"0,0|[PayAmount3]"} << 1;
        QTest::newRow("hidden object") << QStringList{"0,0,Arial,hidden|[CheckNumber3]"} << 1;
        QTest::newRow("fifth row is no row") << QStringList{"0,0|[PayName5]"} << 1;
    }
    void slots_named_by_objects() {
        QFETCH(QStringList, objects);
        QFETCH(int, held);
        const auto t = made(objects);
        QVERIFY(t);
        QCOMPARE(template_check_slots(*t), held);
    }

    void unreadable_template_holds_none() {
        QCOMPARE(template_file_check_slots(test_support::source_dir() + "/no such.fr3"), 0);
    }

    // The starter's three checks with only the first filled: the other two lose their number
    // and their whole MICR line, and nothing of the first is touched.
    void empty_slots_of_the_starter_template() {
        const auto t = starter("Batch Three Checks.fr3");
        QVERIFY(t);
        QCOMPARE(hidden_names(*t, {true, true, true, true}), QStringList());
        QCOMPARE(hidden_names(*t, {true, false, false, false}),
                 (QStringList{"CheckNumber2", "CheckNumber3", "MicrAccountNumber2",
                              "MicrAccountNumber3", "MicrCheckNumber2", "MicrCheckNumber3",
                              "MicrRoutingNumber2", "MicrRoutingNumber3"}));
        QCOMPARE(hidden_names(*t, {true, true, false, false}),
                 (QStringList{"CheckNumber3", "MicrAccountNumber3", "MicrCheckNumber3",
                              "MicrRoutingNumber3"}));
    }

    // Checks side by side: the MICR parts that name no row go with the check they sit on, and
    // a row's own objects other than its number stay.
    void empty_slot_side_by_side() {
        const auto t = made({"0,0|[PayName]", "0,40|No. [CheckNumber]",
                             "0,300,MICR E13B|A[RoutingNumber]A", "420,0|[PayName2]",
                             "420,40|No. [CheckNumber2]", "420,300,MICR E13B|A[RoutingNumber]A",
                             "440,320|[BankAccountNumber]", "420,200,MICR E13B|C"});
        QVERIFY(t);
        QCOMPARE(hidden_names(*t, {true, false, true, true}),
                 (QStringList{"O5", "O6", "O7", "O8"}));
        QCOMPARE(hidden_names(*t, {false, true, true, true}), (QStringList{"O2", "O3"}));
    }
};

LEDGERWICK_TEST_MAIN(TestTemplateSlots)
#include "test_template_slots.moc"
