/*
 * The slots here compare the free functions that read, raise, pad and show check numbers, count
 * pages and convert dates with expected values. A slot whose name ends in _data fills a table, and
 * QtTest then runs the slot of the same name once for each row, fetching the columns by name and
 * type. The default locale is German from before the first test until after the last, so a
 * function that followed it would read "1.000" as a thousand. Dates go through three check orders
 * and one register form, and the closing test ties writing and reading together.
 */
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

// Many slots share their name with the function they test. Inside the class the bare name finds
// the slot, so those calls need the leading "::" to reach the global function.
class TestCheckNumbers : public QObject {
    Q_OBJECT
private slots:
    // Nothing here may follow the user's locale: run everything under a German one.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // The default locale belongs to the whole process, so it is set back once the last test is
    // done.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // Text that is not wholly a number in int range gives 0 and no error, so a caller cannot tell
    // "abc" from a typed "0".
    void to_int_or_zero_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("number") << "1000" << 1000;
        QTest::newRow("not a number") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("leading blanks") << "  42" << 42;
        // Blanks are skipped in front but not behind: "  42" is 42, while "42 " counts as text and
        // gives 0.
        QTest::newRow("trailing blank") << "42 " << 0;
        QTest::newRow("minus") << "-7" << -7;
        QTest::newRow("plus") << "+7" << 7;
        QTest::newRow("sign alone") << "-" << 0;
        QTest::newRow("digits then letters") << "12a" << 0;
        QTest::newRow("decimal") << "1.5" << 0;
        // In German "1.000" means one thousand. The 0 expected here shows that the default locale
        // is not asked.
        QTest::newRow("thousands separator") << "1.000" << 0;
        QTest::newRow("hex") << "0x10" << 0;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        // One above the largest int gives 0; it does not wrap to a negative number.
        QTest::newRow("one too large") << "2147483648" << 0;
        // Written as a subtraction because 2147483648 by itself does not fit a 32-bit int, and the
        // minus sign is applied after the literal is read.
        QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
        QTest::newRow("far too large") << "99999999999999999999" << 0;
    }

    // A number past the largest is still a number, so that a press can call it too large
    // instead of asking for a starting number.
    void read_check_number_data() {
        QTest::addColumn<QString>("text");
        // The column is 64 bits wide, so each value below is cast to qint64: QtTest needs the type
        // of the data to match the column's.
        QTest::addColumn<qint64>("value");
        QTest::newRow("number") << "1000" << qint64(1000);
        QTest::newRow("largest") << "2147483647" << qint64(2147483647);
        QTest::newRow("one past the largest") << "2147483648" << qint64(2147483648);
        QTest::newRow("plus and blanks") << "  +2147483649" << qint64(2147483649);
        // Twenty digits do not fit even 64 bits. The result is held at a fixed high value, which
        // still compares as past the largest number.
        QTest::newRow("far past, held") << "99999999999999999999" << qint64(1000000000000000);
        QTest::newRow("negative") << "-5" << qint64(-5);
        // The wider range holds upwards only: -5 is returned as it is, but one below the smallest
        // int counts as no number.
        QTest::newRow("large negative is none") << "-2147483649" << qint64(0);
        QTest::newRow("letters") << "2147483648a" << qint64(0);
        QTest::newRow("trailing blank") << "2147483648 " << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
    }
    void read_check_number() {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(::read_check_number(text), value);
    }

    // The last number used is first + count - 1, and a message comes back when that passes
    // 2147483647.
    void numbers_past_largest_data() {
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("message"); // empty: the numbers fit
        // 2147483645 + 3 - 1 is exactly 2147483647, so all three numbers fit.
        QTest::newRow("ends on the largest") << qint64(2147483645) << qint64(3) << QString();
        // One higher at the start, the third check would need 2147483648.
        QTest::newRow("one past")
            << qint64(2147483646) << qint64(3)
            << "Printing 3 checks from number 2147483646 would pass 2147483647";
        QTest::newRow("starts past")
            << qint64(2147483648) << qint64(1)
            << "Printing 1 check from number 2147483648 would pass 2147483647";
        // The qint64 in front makes the multiplication 64 bits wide: 4 * 2147483647 is 8589934588,
        // which would overflow an int. The text is a fragment, as the test looks for it inside the
        // message.
        QTest::newRow("many pages")
            << qint64(1000) << qint64(4) * 2147483647 << "checks from number 1000 would pass";
        // A count of 0 uses no number, so a start already past the largest is no problem.
        QTest::newRow("nothing to number") << qint64(2147483648) << qint64(0) << QString();
        QTest::newRow("no starting number") << qint64(0) << qint64(5) << QString();
    }
    void numbers_past_largest() {
        QFETCH(qint64, first);
        QFETCH(qint64, count);
        QFETCH(QString, message);
        const std::optional<QString> said = ::numbers_past_largest(first, count);
        // Compared before the message is read: a missing message where one is expected ends the
        // test here, and the optional is not dereferenced.
        QCOMPARE(said.has_value(), !message.isEmpty());
        if (said)
            QVERIFY2(said->contains(message), qPrintable(*said));
    }

    // QtTest pairs this slot with its table by name, so the distance between the two in the class
    // does not matter.
    void to_int_or_zero() {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(::to_int_or_zero(text), value);
    }

    void increment_check_number_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("next");
        QTest::newRow("number") << "1000"
                                << "1001";
        // Text that is no number counts as 0, so the number after it is 1.
        QTest::newRow("not a number") << "abc"
                                      << "1";
        QTest::newRow("empty") << ""
                               << "1";
        // The text is read as 99 and written back as a plain number, so the blank and the leading
        // zeros are lost.
        QTest::newRow("padded") << " 0099"
                                << "100";
        QTest::newRow("negative") << "-1"
                                  << "0";
    }

    void increment_check_number() {
        QFETCH(QString, text);
        QFETCH(QString, next);
        QCOMPARE(::increment_check_number(text), next);
        // The overload for an edit field changes the field in place and must agree with the one
        // that returns the text.
        QLineEdit edit(text);
        ::increment_check_number(edit);
        QCOMPARE(edit.text(), next);
    }

    void format_check_number_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded to 6") << 1234 << 6 << "001234";
        // The digits are a least width: a longer number keeps all its figures.
        QTest::newRow("never cut") << 12345 << 3 << "12345";
        QTest::newRow("digits 0") << 1234 << 0 << "1234";
        QTest::newRow("exactly the digits") << 1234 << 4 << "1234";
        QTest::newRow("empty slot, digits 0") << 0 << 0 << "0";
        QTest::newRow("empty slot, digits 4") << 0 << 4 << "0000";
        QTest::newRow("largest digits") << 7 << 8 << "00000007";
        // The sign counts towards the width, so -5 in 4 places is the sign and three figures.
        QTest::newRow("negative keeps its sign first") << -5 << 4 << "-005";
    }

    void format_check_number() {
        QFETCH(int, number);
        QFETCH(int, digits);
        QFETCH(QString, text);
        QCOMPARE(::format_check_number(number, digits), text);
    }

    void show_check_number_fills_the_labels_unpadded() {
        // The labels start as "-", so one that was not written to would show.
        QLabel multi("-"), single("-"), batch("-");
        ::show_check_number("0042", &multi, &single, &batch);
        QCOMPARE(multi.text(), QString("0042"));
        QCOMPARE(single.text(), QString("0042"));
        QCOMPARE(batch.text(), QString("0042"));
        ::show_check_number("abc", &multi, nullptr, nullptr);
        QCOMPARE(multi.text(), QString("abc"));
        // The second call passed null for this label, which is allowed and leaves the earlier text
        // standing.
        QCOMPARE(single.text(), QString("0042"));
    }

    void get_page_count_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown");
        // Empty text, letters and 0 all become one page, and the text is corrected to "1". A
        // negative count passes through unchanged.
        QTest::newRow("empty") << "" << 1 << "1";
        QTest::newRow("not a number") << "x" << 1 << "1";
        QTest::newRow("zero") << "0" << 1 << "1";
        QTest::newRow("three") << "3" << 3 << "3";
        QTest::newRow("negative") << "-2" << -2 << "-2";
    }

    void get_page_count() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, shown);
        // A copy, because the function writes the corrected text back into its argument and the
        // original is needed again for the edit field.
        QString value = text;
        QCOMPARE(::get_page_count(value), count);
        QCOMPARE(value, shown);

        QLineEdit edit(text);
        // Created after the field has its text, so it counts just the changes that get_page_count
        // makes.
        QSignalSpy changed(&edit, &QLineEdit::textChanged);
        QCOMPARE(::get_page_count(edit), count);
        QCOMPARE(edit.text(), shown);
        // QLineEdit emits textChanged when the text really differs: "3" gives no signal, "x"
        // turned into "1" gives one.
        QCOMPARE(changed.count(), text == shown ? 0 : 1);
    }

    void date_formats() {
        QCOMPARE(check_date_pattern(day_first_format), QString("dd-mm-yyyy"));
        QCOMPARE(check_date_pattern(month_first_format), QString("mm-dd-yyyy"));
        QCOMPARE(check_date_pattern(year_first_format), QString("yyyy-mm-dd"));
        // Month first is the fallback: an unknown format, no radio button set and an unknown
        // button number all lead to format 2.
        QCOMPARE(check_date_pattern(0), QString("mm-dd-yyyy"));
        QCOMPARE(date_format_of_radios(true, false, false), 1);
        QCOMPARE(date_format_of_radios(false, true, false), 2);
        QCOMPARE(date_format_of_radios(false, false, true), 3);
        QCOMPARE(date_format_of_radios(false, false, false), 2);
        QCOMPARE(date_format_for_radio(1), 1);
        QCOMPARE(date_format_for_radio(3), 3);
        QCOMPARE(date_format_for_radio(2), 2);
        QCOMPARE(date_format_for_radio(7), 2);
        QCOMPARE(date_format_for_radio(0), 2);
    }

    void format_date_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        const QDate march7(2025, 3, 7);
        // Kind 0 ignores the format: day first is asked for, yet the year leads.
        QTest::newRow("register form") << 0 << march7 << 1 << "2025-03-07";
        QTest::newRow("day first") << 1 << march7 << 1 << "07-03-2025";
        QTest::newRow("month first") << 1 << march7 << 2 << "03-07-2025";
        QTest::newRow("year first") << 1 << march7 << 3 << "2025-03-07";
        QTest::newRow("other kind is the register form") << 5 << march7 << 1 << "2025-03-07";
        QTest::newRow("other format is month first") << 1 << march7 << 9 << "03-07-2025";
        // The year is padded to four figures, so year 5 becomes "0005".
        QTest::newRow("year below 1000") << 0 << QDate(5, 1, 2) << 2 << "0005-01-02";
        QTest::newRow("end of year") << 1 << QDate(1999, 12, 31) << 1 << "31-12-1999";
        QTest::newRow("invalid date") << 1 << QDate() << 2 << "";
    }

    void format_date() {
        QFETCH(int, kind);
        QFETCH(QDate, date);
        QFETCH(int, format);
        QFETCH(QString, text);
        QCOMPARE(::format_date(kind, date, format), text);
    }

    void db_date_to_check_date_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("format");
        // Null and empty differ here: the first row expects an empty text as a valid result, so
        // the test asks isNull and not isEmpty.
        QTest::addColumn<QString>("check_date"); // null when it must throw
        QTest::newRow("empty") << "" << 2 << "";
        QTest::newRow("no leading zeros") << "2025-3-7" << 2 << "03-07-2025";
        QTest::newRow("day first") << "2025-03-07" << 1 << "07-03-2025";
        QTest::newRow("year first") << "2025-03-07" << 3 << "2025-03-07";
        QTest::newRow("no separator") << "20250307" << 2 << QString();
        QTest::newRow("no day") << "2025-03" << 2 << QString();
        QTest::newRow("day with more after it") << "2025-03-07-1" << 2 << QString();
        QTest::newRow("impossible day") << "2025-02-30" << 2 << QString();
        QTest::newRow("impossible month") << "2025-13-01" << 2 << QString();
        QTest::newRow("letters") << "abcd-01-01" << 2 << QString();
        // QDate knows no year 0, so this text is refused like an impossible day.
        QTest::newRow("year 0") << "0-01-01" << 2 << QString();
    }

    void db_date_to_check_date() {
        QFETCH(QString, text);
        QFETCH(int, format);
        QFETCH(QString, check_date);
        if (check_date.isNull()) {
            QVERIFY_THROWS_EXCEPTION(LedgerwickError, ::db_date_to_check_date(text, format));
            // The macro above checks the type of the exception. The second call catches it to see
            // that the message quotes the text that could not be read.
            try {
                ::db_date_to_check_date(text, format);
            } catch (const LedgerwickError& error) {
                QVERIFY2(error.message().contains(text), qPrintable(error.message()));
            }
        } else {
            QCOMPARE(::db_date_to_check_date(text, format), check_date);
        }
    }

    void parse_check_date_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("format");
        QTest::addColumn<QDate>("date"); // invalid when it must throw
        const QDate march7(2025, 3, 7);
        QTest::newRow("day first") << "07-03-2025" << 1 << march7;
        QTest::newRow("month first") << "03-07-2025" << 2 << march7;
        QTest::newRow("year first") << "2025-03-07" << 3 << march7;
        QTest::newRow("no leading zeros") << "7-3-2025" << 1 << march7;
        QTest::newRow("missing part") << "03-07" << 2 << QDate();
        QTest::newRow("extra part") << "03-07-2025-1" << 2 << QDate();
        QTest::newRow("empty") << "" << 2 << QDate();
        QTest::newRow("letters") << "a-b-c" << 2 << QDate();
        QTest::newRow("impossible date") << "31-02-2025" << 1 << QDate();
        // Read month first this is month 13. The parts are not swapped to make a valid date.
        QTest::newRow("order matters") << "13-07-2025" << 2 << QDate();
        QTest::newRow("slashes") << "03/07/2025" << 2 << QDate();
    }

    void parse_check_date() {
        QFETCH(QString, text);
        QFETCH(int, format);
        QFETCH(QDate, date);
        if (date.isValid())
            QCOMPARE(::parse_check_date(text, format), date);
        else
            QVERIFY_THROWS_EXCEPTION(LedgerwickError, ::parse_check_date(text, format));
    }

    // Reading a check date back gives the date it was written from, in every format.
    void check_dates_read_back() {
        for (int format = 1; format <= 3; ++format) {
            // The range crosses two ends of a year and the leap day of 2024, in each of the three
            // formats.
            for (QDate date(2023, 12, 25); date <= QDate(2025, 3, 1); date = date.addDays(1)) {
                const QString written = ::format_date(check_date_kind, date, format);
                QCOMPARE(::parse_check_date(written, format), date);
                // The register form of the same day, converted for the check, must give the very
                // text that was written directly.
                QCOMPARE(::db_date_to_check_date(::format_date(register_date_kind, date, format),
                                                 format),
                         written);
            }
        }
    }
};

LEDGERWICK_TEST_MAIN(TestCheckNumbers)
#include "test_check_numbers.moc"
