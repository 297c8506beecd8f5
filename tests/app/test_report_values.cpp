// What the program answers when a check template asks for a variable.
#include "DataUnit.h"
#include "LedgerwickTypes.h"
#include "TestSupport.h"

#include <QtTest>

// Checks the text handed back for a variable name in a check template. Four sample rows, an
// account and the display options are rebuilt before every test, and a small helper passes them
// with the name to report_value. The tests then change one option or row and look at the text, or
// at the flags showing which further check numbers were asked for. Lookup ignores letter case and
// answers an unknown name with empty text.
class TestReportValues : public QObject {
    Q_OBJECT

    batch_row rows[4];
    // Its row pointers aim into the array above, so a change made to rows in a test is seen by the
    // next lookup.
    ReportValueSources sources;

    QString value(const QString& name, ExtraCheckNumbers* extraOut = nullptr) {
        // A new set is used for every lookup, so a flag raised by one name cannot show up in the
        // result of the next.
        ExtraCheckNumbers extra;
        const QString v = report_value(name, sources, extra);
        if (extraOut)
            *extraOut = extra;
        return v;
    }

private slots:
    void init() {
        // The expected figures use a comma for thousands and a point for decimals. Fixing the
        // locale keeps them the same on a machine with other regional settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        for (int k = 0; k < 4; ++k) {
            rows[k] = batch_row();
            rows[k].payname = QString("Payee %1").arg(k + 1);
            // Values differ by row so that a lookup in the wrong one is noticed: k = 2 gives 1000
            // * 3 + 234, so row 3 holds 3234.50.
            rows[k].payamount = QString("%1.50").arg(1000 * (k + 1) + 234);
            rows[k].paydate = QString("0%1-15-2026").arg(k + 1);
            rows[k].paymemo = QString("Memo %1").arg(k + 1);
            rows[k].payaddress = QString("%1 Main St").arg(k + 1);
            rows[k].check_number = 1001 + k;
            sources.rows[k] = &rows[k];
        }
        for (int n = 1; n <= 8; ++n) {
            rows[0].Customfieldname(n) = QString("Custom%1").arg(n);
            rows[0].Custom(n) = QString("value %1").arg(n);
        }
        sources.account = {"Ann Smith",  "1 Main St\nSpringfield",
                           "First Bank", "70-2345",
                           "071923459",  "004581237"};
        sources.asterisk = false;
        sources.check_number_digits = 0;
        sources.written_amount_box = nullptr;
    }

    void fixed_variables_are_declared_in_order() {
        const QStringList names = fixed_report_variables();
        // Row 1 and the account take the first 13 names, and rows 2 to 4 add 7 each: 13 + 3 * 7 =
        // 34. The group for row 2 therefore starts at index 13.
        QCOMPARE(names.size(), 34);
        QCOMPARE(names.first(), QString("PayDate"));
        QCOMPARE(names[12], QString("PayAddress"));
        QCOMPARE(names.mid(13, 7), (QStringList{"PayDate2", "PayName2", "PayAmount2", "PayMemo2",
                                                "WrittenAmount2", "CheckNumber2", "PayAddress2"}));
        QCOMPARE(names.last(), QString("PayAddress4"));
    }

    void lookup_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("account field") << "RoutingNumber"
                                       << "071923459";
        QTest::newRow("memo lines") << "NameInfo"
                                    << "1 Main St\nSpringfield";
        QTest::newRow("any letter case") << "payname"
                                         << "Payee 1";
        QTest::newRow("row 3") << "PAYNAME3"
                               << "Payee 3";
        QTest::newRow("date row 2") << "PayDate2"
                                    << "02-15-2026";
        QTest::newRow("memo row 4") << "PayMemo4"
                                    << "Memo 4";
        QTest::newRow("figures") << "PayAmount"
                                 << "1,234.50";
        QTest::newRow("figures row 2") << "PayAmount2"
                                       << "2,234.50";
        // The leading blank and the two blanks before THIRTY belong to the expected text, so
        // tidying the spacing of the words makes this row fail.
        QTest::newRow("words") << "WrittenAmount3"
                               << " THREE THOUSAND TWO HUNDRED  THIRTY FOUR and 50/100";
        QTest::newRow("check number") << "CheckNumber"
                                      << "1001";
        QTest::newRow("address row 4") << "PayAddress4"
                                       << "4 Main St";
        QTest::newRow("custom item") << "custom7"
                                     << "value 7";
        QTest::newRow("unknown name") << "Total"
                                      << "";
        QTest::newRow("bracketed name is just a name") << "[PayName]"
                                                       << "";
    }
    void lookup() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(value(name), expected);
    }

    void extra_check_numbers_set_their_flag_only() {
        ExtraCheckNumbers extra;
        sources.check_number_digits = 6;
        // Six digits pad 1001 to 001001, while the 0 set in init leaves it bare. The number of row
        // 1 raises no flag, since the flags stand for checks 2 to 4.
        QCOMPARE(value("CheckNumber", &extra), QString("001001"));
        QVERIFY(!extra.uses_check2 && !extra.uses_check3 && !extra.uses_check4);
        QCOMPARE(value("checknumber3", &extra), QString("001003"));
        QVERIFY(!extra.uses_check2 && extra.uses_check3 && !extra.uses_check4);
    }

    void asterisk_choice() {
        sources.asterisk = true;
        QCOMPARE(value("PayAmount"), QString("***1,234.50"));
        // Without a "WrittenAmount" object to measure, the words get no fill.
        QVERIFY(!value("WrittenAmount").contains('*'));
        sources.written_amount_box = [] {
            return std::optional(
                WrittenAmountBox{[](const QString& text) { return int(60 - text.size()); }});
        };
        QCOMPARE(value("WrittenAmount").size(), 60);
    }

    void fixed_names_come_before_custom_ones() {
        // Field 1 holds "value 1" under a name that is also a fixed one, so getting "Payee 1"
        // shows which was searched first. Code and code both match CODE, and the lower field
        // number wins.
        rows[0].Customfieldname(1) = "PayName";
        rows[0].Customfieldname(2) = "Code";
        rows[0].Customfieldname(3) = "code";
        QCOMPARE(value("PayName"), QString("Payee 1"));
        QCOMPARE(value("CODE"), QString("value 2"));
    }
};

LEDGERWICK_TEST_MAIN(TestReportValues)
#include "test_report_values.moc"
