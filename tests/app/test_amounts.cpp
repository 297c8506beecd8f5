/*
 * Checks how check amounts travel from typed text to print: typed text is normalised or strictly
 * read, then turned into figures with the locale's separators and into English words, optionally
 * filled up with asterisks. Most tests are tables, where a slot ending in _data supplies the rows
 * and its partner fetches them by column name. Random amounts are also sent through the words and
 * back by a separate reader, so the expected value does not come from the code under test. The
 * tests share the program state and Qt's default locale; the state is prepared once, the locale is
 * set again before each test function and row.
 */
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLocale>
#include <QRandomGenerator>
#include <QtTest>

#include <optional>

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

// Only "de" selects German; any other name gives English, so a mistyped name in a table would run
// as an English row.
QLocale locale_named(const QString& name) {
    return name == QLatin1String("de") ? german : english;
}

// Written amounts in the tables show each blank as "·" so that runs of blanks can be counted.
QString blanks(const char* text) {
    // The literals are UTF-8, where the dot takes two bytes. Decoding first makes it one QChar, so
    // each dot turns into exactly one blank.
    return QString::fromUtf8(text).replace(QChar(0x00B7), QLatin1Char(' '));
}

// An independent reader of written amounts: the words back to a number of cents, or nothing
// when the line is not well-formed English (a group of at most "NINE HUNDRED NINETY NINE",
// then its scale word, scales strictly falling, every group non-zero).
std::optional<qint64> read_written_amount(const QString& line) {
    static const QStringList units = {"ONE", "TWO",   "THREE", "FOUR", "FIVE",
                                      "SIX", "SEVEN", "EIGHT", "NINE"};
    static const QStringList teens = {"TEN",     "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN",
                                      "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
    static const QStringList tens = {"TWENTY", "THIRTY",  "FORTY",  "FIFTY",
                                     "SIXTY",  "SEVENTY", "EIGHTY", "NINETY"};
    // Two cents digits and "/100" make six characters, the shortest line that can be valid. The
    // size test also keeps the slices below inside the text.
    if (!line.endsWith(QLatin1String("/100")) || line.size() < 6)
        return std::nullopt;
    const QString cents_text = line.mid(line.size() - 6, 2);
    bool ok = false;
    const int cents = cents_text.toInt(&ok);
    // toInt also accepts a sign or a blank, as in "+5", so both characters must be digits in their
    // own right.
    if (!ok || !cents_text[0].isDigit() || !cents_text[1].isDigit())
        return std::nullopt;
    const QString head = line.left(line.size() - 6);
    if (head.isEmpty())
        return cents; // less than a dollar: no words, no "and"
    if (!head.endsWith(QLatin1String(" and ")))
        return std::nullopt;

    // The five characters of " and " are cut off, and runs of blanks count as one separator. The
    // reader therefore says nothing about spacing; the exact blanks are checked by the words
    // table.
    const QStringList tokens = head.chopped(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return std::nullopt;
    qint64 dollars = 0;
    // Starts at the largest value so that the first group may carry any scale word.
    qint64 last_scale = std::numeric_limits<qint64>::max();
    qsizetype i = 0;
    const qsizetype n = tokens.size();
    // Each pass reads one group of up to three digits and its scale word. "ONE HUNDRED TWENTY
    // THREE MILLION" gives 100, then 20 and 3, then the scale 1000000, which adds 123000000 to the
    // dollars.
    while (i < n) {
        qint64 group = 0;
        // A unit counts as hundreds only when the next word is HUNDRED. Otherwise it is left in
        // place for the branches below, which read it as ones.
        if (i + 1 < n && units.contains(tokens[i]) && tokens[i + 1] == QLatin1String("HUNDRED")) {
            group = (units.indexOf(tokens[i]) + 1) * 100;
            i += 2;
        }
        if (i < n && tens.contains(tokens[i])) {
            // The list starts at TWENTY, hence the offset of 2: THIRTY has index 1 and gives 30. A
            // unit may follow a tens word but not a teens word, so "TWENTY FIVE" is one group and
            // "TEN FIVE" is not.
            group += (tens.indexOf(tokens[i]) + 2) * 10;
            ++i;
            if (i < n && units.contains(tokens[i]))
                group += units.indexOf(tokens[i++]) + 1;
        } else if (i < n && teens.contains(tokens[i])) {
            group += teens.indexOf(tokens[i++]) + 10;
        } else if (i < n && units.contains(tokens[i])) {
            group += units.indexOf(tokens[i++]) + 1;
        }
        // Nothing was recognised: the word is unknown, or a scale word stands without a number
        // before it, as in " THOUSAND and 00/100".
        if (group == 0)
            return std::nullopt;
        qint64 scale = 1;
        if (i < n && tokens[i] == QLatin1String("THOUSAND"))
            scale = 1000;
        else if (i < n && tokens[i] == QLatin1String("MILLION"))
            scale = 1000000;
        else if (i < n && tokens[i] == QLatin1String("BILLION"))
            scale = 1000000000;
        if (scale > 1)
            ++i;
        // A group without a scale word has scale 1, so no group can follow it. In " FIVE FIVE" the
        // second group meets 1 >= 1 and the line is refused.
        if (scale >= last_scale)
            return std::nullopt;
        last_scale = scale;
        dollars += group * scale;
    }
    // Whole cents in a 64-bit integer keep the comparison with the expected amount exact, with no
    // floating-point rounding.
    return dollars * 100 + cents;
}

} // namespace

class TestAmounts : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this once, before the other tests, so the decimal separator is already in the
    // shared state when they start.
    void initTestCase() {
        reset_state();
        set_decimal_point();
    }
    // Many tests change the default locale. Setting it back before each one matters to those that
    // rely on English separators, such as the read-back test, which strips commas from the
    // figures.
    void init() { QLocale::setDefault(english); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void set_decimal_point_sets_only_the_point() {
        reset_state();
        set_decimal_point();
        QCOMPARE(state().number_format.decimal_separator, QLatin1Char('.'));
        QVERIFY(state().number_format.thousand_separator.isNull());
    }

    // Normalising is lenient: signs, letters, blanks and currency marks are dropped and the rest
    // is read as a number with two decimals, so "12abc34" gives 1234.00 and "-5" gives 5.00. Text
    // without any digit or point, such as "abc", gives an empty result, while a lone point gives
    // 0.00.
    void normalize_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalised");
        auto row = [](const char* locale, const char* typed, const char* normalised) {
            QTest::addRow("%s %s", locale, typed) << locale << typed << normalised;
        };
        row("en", "", "");
        row("en", "abc", "");
        row("en", "$1,234.5", "1234.50");
        row("en", "1,234", "1234.00");
        row("en", "-5", "5.00");
        row("en", "12abc34", "1234.00");
        row("en", ".5", "0.50");
        // Two points with no comma cannot be read as one English number, and the result is 0.00
        // and not an empty text.
        row("en", "1.2.3", "0.00");
        row("en", "0.125", "0.13");
        // The nearest double to 1.005 lies slightly below it, so it rounds down, while 0.005
        // further on is stored slightly above and rounds up to 0.01.
        row("en", "1.005", "1.00");
        row("en", "1234.567", "1234.57");
        row("en", " 1 234.5 ", "1234.50");
        row("en", "0", "0.00");
        row("en", "007.10", "7.10");
        row("en", ".", "0.00");
        row("en", "0.005", "0.01");
        row("en", "999999999999.999", "1000000000000.00");
        row("en", "1234567.89", "1234567.89");
        row("de", "1.234,50", "1234.50");
        row("de", "1.234.567,89", "1234567.89");
        // A single point counts as the decimal point even in German, so this is 1.23 and not 1234.
        // The strict reader tested below takes the same text as 1234.00.
        row("de", "1.234", "1.23");
        row("de", "1.000.000", "1000.00"); // the last point is the decimal point
        row("de", ",50", "0.50");
        row("de", "1234.50", "1234.50");
        row("de", "12,345", "12.35");
        row("de", "-3,5 EUR", "3.50");
        row("de", "", "");
    }

    void normalize() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, normalised);
        QLocale::setDefault(locale_named(locale));
        QCOMPARE(normalize_amount(typed), normalised);
    }

    // Printing reads an amount only as the user wrote it in their locale; anything else is
    // refused ("refused" below) instead of being printed as some other amount.
    void plain_amount_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("read");
        auto row = [](const char* locale, const char* typed, const char* read) {
            // The typed text goes through fromUtf8 because one French row holds a narrow no-break
            // space, which is not ASCII.
            QTest::addRow("%s '%s'", locale, typed) << locale << QString::fromUtf8(typed) << read;
        };
        row("en_US", "1,234.50", "1234.50");
        row("en_US", "$12.50", "12.50");
        row("en_US", "$ 12.50", "12.50");
        row("en_US", " 7.25 ", "7.25");
        row("en_US", "1234", "1234.00");
        row("en_US", "", "");
        row("en_US", "   ", "");
        row("en_US", ".5", "0.50");
        row("en_US", "12.", "12.00");
        row("en_US", "1234.567", "1234.57");
        row("en_US", "1,000,000,000,000", "1000000000000.00"); // too large: refused later
        row("en_US", "1e6", "refused");
        row("en_US", "-5", "refused");
        row("en_US", "(25.00)", "refused");
        row("en_US", "12..50", "refused");
        // In this locale the comma only separates groups, so exactly three digits must follow it.
        // Two digits are refused, not taken as cents.
        row("en_US", "12,50", "refused");
        row("en_US", "abc", "refused");
        row("en_US", "12abc34", "refused");
        row("en_US", "1,2345", "refused");
        row("en_US", "1234,567", "refused");
        row("en_US", ",123", "refused");
        row("en_US", "1,234.5,6", "refused");
        row("en_US", "12.50$", "refused");
        row("en_US", "$", "refused");
        row("en_US", ".", "refused");
        row("en_US", "1 234.50", "refused");
        row("de_DE", "1.234", "1234.00");
        row("de_DE", "1.234,50", "1234.50");
        row("de_DE", "1.234.567,89", "1234567.89");
        row("de_DE", "12,5", "12.50");
        row("de_DE", "1234.50", "1234.50"); // the program's own normalised text
        // A German point separates thousands, so one digit after it is refused. The row above
        // passes because it has the normalised form, with a point and two decimals.
        row("de_DE", "12.5", "refused");
        row("de_DE", "1,234.50", "refused");
        row("de_DE", "1.23.456", "refused");
        row("de_DE", "1,2,3", "refused");
        row("fr_FR", "1 234,50", "1234.50");
        row("fr_FR", "1\u202f234,50", "1234.50");
        row("fr_FR", "1 23,50", "refused");
    }
    void plain_amount() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, read);
        // A refused text comes back as an empty optional and is shown as "refused". Blank input is
        // not a refusal: it reads as an empty text, and the table keeps the two apart.
        QCOMPARE(read_plain_amount(typed, QLocale(locale)).value_or("refused"), read);
    }

    // Whatever the program writes back into the amount box, and the figures it prints, read
    // again as the same amount in the user's locale, so a second press prints what the first
    // one did and a check's figures typed in again make the same check.
    void written_back_amount_reads_again() {
        // A fixed seed gives the same amounts on each run, so a failure can be repeated.
        QRandomGenerator random(20261218);
        for (const char* name : {"en_US", "de_DE", "fr_FR", "C"}) {
            const QLocale locale(name);
            QLocale::setDefault(locale);
            for (int k = 0; k < 500; ++k) {
                const quint64 cents = random.bounded(quint64(100000000000000));
                // The amount has at most 12 dollar digits and 2 cents digits. These 14 digits fit
                // in a double's precision, so printing with two decimals gives back the same
                // cents.
                const QString typed = locale.toString(double(cents) / 100, 'f', 2);
                const std::optional<QString> read = read_plain_amount(typed, locale);
                // This must come before the dereferences below, since a refused text leaves the
                // optional empty.
                QVERIFY2(read, qPrintable(typed));
                QCOMPARE(read_plain_amount(*read, locale), read);
                QCOMPARE(read_plain_amount(format_pay_amount(*read, false), locale), read);
            }
        }
    }

    // A normalised text passes through unchanged in either locale, so amounts stored by one
    // user read back the same for another.
    void normalised_text_is_stable() {
        QRandomGenerator random(20250307);
        for (const QLocale& locale : {english, german}) {
            QLocale::setDefault(locale);
            for (int k = 0; k < 2000; ++k) {
                const quint64 cents = random.bounded(quint64(100000000000000)); // < 1e12 dollars
                // Built from integers, so no rounding can creep in, and the cents are padded to
                // two digits: 705 cents become "7.05". The text has a single point and no comma,
                // which German reads as a decimal point too.
                const QString text =
                    QString::number(cents / 100) + QLatin1Char('.') +
                    QStringLiteral("%1").arg(int(cents % 100), 2, 10, QLatin1Char('0'));
                QCOMPARE(normalize_amount(text), text);
            }
        }
    }

    void fix_cents_data() {
        QTest::addColumn<QString>("cents");
        QTest::addColumn<QString>("fixed");
        QTest::newRow("empty") << ""
                               << "00";
        // The digits are those after the decimal point, so a single 5 means five tenths, that is
        // 50 cents, and the zero is added on the right.
        QTest::newRow("one digit") << "5"
                                   << "50";
        QTest::newRow("two digits") << "07"
                                    << "07";
        QTest::newRow("cut, not rounded") << "567"
                                          << "56";
    }

    void fix_cents() {
        QFETCH(QString, cents);
        QFETCH(QString, fixed);
        QCOMPARE(::fix_cents(cents), fixed);
    }

    void figures_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("asterisk");
        QTest::addColumn<QString>("figures");
        auto row = [](const char* locale, const char* amount, bool asterisk, const char* figures) {
            QTest::addRow("%s %s%s", locale, amount, asterisk ? " ***" : "")
                << locale << amount << asterisk << figures;
        };
        row("en", "1234567.5", false, "1,234,567.50");
        row("de", "1234567.5", false, "1.234.567,50");
        // Three asterisks go directly before the first digit, and the separators still follow the
        // locale.
        row("en", "1234.50", true, "***1,234.50");
        row("de", "1234.50", true, "***1.234,50");
        row("en", "999.00", false, "999.00");
        row("de", "999.00", false, "999,00");
        row("en", "1234567890.00", false, "1,234,567,890.00");
        row("en", "999999999999.99", true, "***999,999,999,999.99");
        row("de", "1234567890.00", false, "1.234.567.890,00");
        // An empty amount stays empty even with asterisks on, so a blank field prints no stars. A
        // lone "$" is not empty and gives the separator and two zeros, with no digit before them.
        row("en", "", true, "");
        row("de", "", true, "");
        row("en", "$", false, ".00");
        row("de", "$", false, ",00");
        row("en", "0.00", false, "0.00");
        row("en", "100000.00", false, "100,000.00");
        row("en", "$1,000", true, "***1,000.00");
        row("de", "1.000.000,5", false, "1.000.000,50");
    }

    void figures() {
        QFETCH(QString, locale);
        QFETCH(QString, amount);
        QFETCH(bool, asterisk);
        QFETCH(QString, figures);
        QLocale::setDefault(locale_named(locale));
        QCOMPARE(format_pay_amount(amount, asterisk), figures);
    }

    // Pieces that another word may follow keep a trailing blank, such as "TWENTY " and "THREE
    // HUNDRED ". This is where the double blanks in the full lines come from: 20.00 reads
    // "TWENTY", two blanks, "and". A zero digit gives no word at all.
    void word_pieces() {
        QCOMPARE(ones_word(""), QString());
        QCOMPARE(ones_word("0"), QString());
        QCOMPARE(ones_word("x"), QString());
        // Only the last digit counts, so a longer text yields the word for its ones place.
        QCOMPARE(ones_word("127"), QString("SEVEN"));
        QCOMPARE(tens_words("19"), QString("NINETEEN"));
        QCOMPARE(tens_words("10"), QString("TEN"));
        // A zero in the tens place gives nothing here, even though a 5 follows; the ones digit is
        // spoken only together with a tens word from TWENTY up.
        QCOMPARE(tens_words("05"), QString());
        QCOMPARE(tens_words("20"), QString("TWENTY "));
        QCOMPARE(tens_words("25"), QString("TWENTY FIVE"));
        QCOMPARE(hundreds_words("3"), QString("THREE HUNDRED "));
        QCOMPARE(hundreds_words("0"), QString());
        QCOMPARE(thousand_words("4"), QString("FOUR THOUSAND"));
        QCOMPARE(million_words("5"), QString("FIVE MILLION"));
        QCOMPARE(billion_words("6"), QString("SIX BILLION"));
        QCOMPARE(thousand_words("0"), QString());
    }

    void words_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("words");
        auto row = [](const char* amount, const char* words) {
            QTest::newRow(amount) << amount << blanks(words);
        };
        // The blanks are part of the expected result, so a change in spacing alone fails a row.
        // Lines such as 7.00 or 100000.00 begin with a blank, while those that open with a
        // two-digit count of thousands, millions or billions, such as 11000.00, do not.
        row("", "");
        row("0.00", "00/100");
        row("0.05", "05/100");
        row("1.01", "·ONE·and·01/100");
        row("7.00", "·SEVEN·and·00/100");
        row("15.00", "·FIFTEEN·and·00/100");
        row("19.00", "·NINETEEN·and·00/100");
        row("20.00", "·TWENTY··and·00/100");
        row("99.99", "·NINETY·NINE·and·99/100");
        row("105.00", "·ONE·HUNDRED··FIVE·and·00/100");
        row("1010.00", "·ONE·THOUSAND·TEN·and·00/100");
        row("1234.50", "·ONE·THOUSAND·TWO·HUNDRED··THIRTY·FOUR·and·50/100");
        row("11000.00", "ELEVEN·THOUSAND···and·00/100");
        row("19019.00", "NINETEEN·THOUSAND···NINETEEN·and·00/100");
        row("30000.00", "THIRTY··THOUSAND···and·00/100");
        row("100000.00", "·ONE·HUNDRED··THOUSAND···and·00/100");
        row("101000.00", "·ONE·HUNDRED·ONE·THOUSAND···and·00/100");
        row("1000000.00", "·ONE·MILLION···and·00/100");
        row("1005000.00", "·ONE·MILLION·FIVE·THOUSAND···and·00/100");
        row("10000000.00", "TEN·MILLION····and·00/100");
        row("12345678.90", "TWELVE·MILLION··THREE·HUNDRED·FORTY·FIVE·THOUSAND··SIX·HUNDRED··"
                           "SEVENTY·EIGHT·and·90/100");
        // From one hundred million on, the millions are spoken in full as well.
        row("123456789.12", "·ONE·HUNDRED·TWENTY·THREE·MILLION··FOUR·HUNDRED·FIFTY·SIX·"
                            "THOUSAND··SEVEN·HUNDRED··EIGHTY·NINE·and·12/100");
        row("100000000.00", "·ONE·HUNDRED··MILLION····and·00/100");
        row("105000000.00", "·ONE·HUNDRED·FIVE·MILLION····and·00/100");
        row("1000000000.00", "·ONE·BILLION····and·00/100");
        row("2000000019.00", "·TWO·BILLION····NINETEEN·and·00/100");
        row("12000000005.00", "TWELVE·BILLION·····FIVE·and·00/100");
        row("999999999999.99", "·NINE·HUNDRED·NINETY·NINE·BILLION··NINE·HUNDRED·NINETY·NINE·"
                               "MILLION··NINE·HUNDRED·NINETY·NINE·THOUSAND··NINE·HUNDRED··"
                               "NINETY·NINE·and·99/100");
        // Text that is not yet normalised says what its figures say.
        row("$1,234.5", "·ONE·THOUSAND·TWO·HUNDRED··THIRTY·FOUR·and·50/100");
        // The cents are rounded, not cut: fix_cents alone would make "56" of these digits, while
        // the words say 57 like the figures.
        row("12.567", "·TWELVE·and·57/100");
    }

    void words() {
        QFETCH(QString, amount);
        QFETCH(QString, words);
        QCOMPARE(amount_in_words(amount, false), words);
    }

    // The words of an amount are its own whatever was written before it: amounts whose places
    // speak for the next lower one (thousands pair, hundreds and tens followed by zeros) come
    // first, as the checks of one page or batch do.
    void words_do_not_depend_on_the_amount_before() {
        const QString expected = blanks("·ONE·THOUSAND·TWO·HUNDRED··THIRTY·FOUR·and·50/100");
        for (const char* before : {"100000.00", "1000.00", "110.00", "10.00", "12345678.90"}) {
            // The result is dropped on purpose; the call is made only for what it might leave
            // behind for the next amount.
            amount_in_words(before, false);
            QCOMPARE(amount_in_words("1234.50", false), expected);
        }
    }

    void too_large_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("too_large");
        QTest::newRow("largest") << "999999999999.99" << false;
        QTest::newRow("one more cent") << "1000000000000.00" << true;
        // The limit applies to the rounded amount: this one has twelve dollar digits as typed but
        // becomes 1000000000000.00.
        QTest::newRow("rounds up to too large") << "999999999999.999" << true;
        QTest::newRow("typed with separators") << "$1,000,000,000,000" << true;
        QTest::newRow("small") << "12.00" << false;
        QTest::newRow("empty") << "" << false;
        // More digits than a double holds must not read as 0.00 and print a zero check.
        QTest::newRow("400 digits") << QString(400, '9') << true;
        QTest::newRow("400 digits and cents") << QString(400, '1') + ".25" << true;
        QTest::newRow("leading zeros are no digits") << QString(40, '0') + "12.50" << false;
    }

    // A too large amount is written as "Amount Too Large", never as words of another amount,
    // and its figures never read as zero.
    void too_large() {
        QFETCH(QString, amount);
        QFETCH(bool, too_large);
        QCOMPARE(amount_too_large(amount), too_large);
        if (too_large) {
            QCOMPARE(amount_in_words(amount, false), QString("Amount Too Large"));
            // This box reports room for 100 asterisks, yet the message must come back without any.
            const WrittenAmountBox roomy{[](const QString&) { return 100; }};
            QCOMPARE(amount_in_words(amount, true, roomy), QString("Amount Too Large"));
            QVERIFY(normalize_amount(amount) != "0.00");
        } else {
            QVERIFY(amount_in_words(amount, false).size() > 0 || amount.isEmpty());
        }
    }

    void fill_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("asterisk");
        QTest::addColumn<int>("room"); // asterisks the box holds after the words; -1: no box
        QTest::addColumn<QString>("line");
        QTest::newRow("filled with what the box holds")
            << "7.00" << true << 8 << " SEVEN and 00/100********";
        QTest::newRow("a line that fills the box gets none")
            << "7.00" << true << 0 << " SEVEN and 00/100";
        QTest::newRow("fill off") << "7.00" << false << 8 << " SEVEN and 00/100";
        QTest::newRow("no box to measure") << "7.00" << true << -1 << " SEVEN and 00/100";
        QTest::newRow("empty amount") << "" << true << 8 << "";
        QTest::newRow("less than a dollar") << "0.40" << true << 4 << "40/100****";
        QTest::newRow("a count past any line is bounded")
            << "0.40" << true << 100000 << "40/100" + QString(4096, '*');
        // Uses -5 because -1 already means that there is no box at all.
        QTest::newRow("a negative count adds none") << "0.40" << true << -5 << "40/100";
    }

    // The box is asked with the words alone, and its count is what is added.
    void fill() {
        QFETCH(QString, amount);
        QFETCH(bool, asterisk);
        QFETCH(int, room);
        QFETCH(QString, line);
        std::optional<WrittenAmountBox> box;
        QStringList asked;
        // For -1 the optional stays empty, which is how a caller says that the line cannot be
        // measured.
        if (room != -1)
            box = WrittenAmountBox{[&](const QString& text) {
                asked << text;
                return room;
            }};
        QCOMPARE(amount_in_words(amount, asterisk, box), line);
        // Comparing with a list of one entry also proves that the box is asked exactly once. Rows
        // with the fill off, no amount or no box are left out, as this check does not apply to
        // them.
        if (asterisk && !amount.isEmpty() && room != -1)
            QCOMPARE(asked, QStringList{amount_in_words(amount, false)});
    }

    // The refusal names the check whose words were cut by its place and its own number, and
    // the object and template; nothing cut, no message.
    void words_cut_message_names_the_check_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("check");
        QTest::newRow("first") << "WrittenAmount"
                               << "check 1 on the page (check number 501)";
        QTest::newRow("third") << "WrittenAmount3"
                               << "check 3 on the page (check number 503)";
        QTest::newRow("any case") << "writtenamount4"
                                  << "check 4 on the page (check number 504)";
    }
    void words_cut_message_names_the_check() {
        QFETCH(QString, variable);
        QFETCH(QString, check);
        // The array counts from zero and the checks from one: "WrittenAmount3" belongs to check 3
        // and takes numbers[2], which is 503. A name without a digit means the first check.
        const std::array<qint32, 4> numbers{501, 502, 503, 504};
        const QString message = words_cut_message({{"Words", {variable}}}, "Mine.fr3", numbers,
                                                  "The check was not printed.");
        QVERIFY2(message.contains(check), qPrintable(message));
        QVERIFY(message.contains("\"Words\"") && message.contains("\"Mine.fr3\""));
        QVERIFY(message.contains("The check was not printed."));
        QVERIFY(words_cut_message({}, "Mine.fr3", numbers, "x").isEmpty());
    }

    // The words read back to the same number for every dollar amount below 1100 and thousands
    // of amounts of every length up to twelve digits, many with zero groups; and they always
    // agree with the figures printed beside them.
    void words_read_back_to_the_amount() {
        QRandomGenerator random(424242);
        QList<qint64> amounts; // in cents
        for (qint64 dollars = 0; dollars < 1100; ++dollars)
            amounts << dollars * 100 + random.bounded(100);
        for (int k = 0; k < 4000; ++k) {
            // The lengths take turns, from one digit up to max_dollar_digits, so long amounts are
            // tried as often as short ones.
            const int length = 1 + k % max_dollar_digits;
            // The first digit is 1 to 9, so the number really has the chosen length.
            qint64 dollars = 1 + random.bounded(9);
            // A later digit is zero in about 46 of 100 cases: 40 by the first draw and a tenth of
            // the other 60 by the second. Whole groups of zeros, where a scale word has to be left
            // out, therefore come up often.
            for (int d = 1; d < length; ++d)
                dollars = dollars * 10 + (random.bounded(10) < 4 ? 0 : random.bounded(10));
            amounts << dollars * 100 + random.bounded(100);
        }
        // Adds the edges of each length. For a power of 1000 these are 1000.00, 9999.99 and
        // 1001.00.
        for (qint64 power = 1; power <= 100000000000LL; power *= 10)
            amounts << power * 100 << (power * 10 - 1) * 100 + 99 << (power + 1) * 100;

        for (qint64 cents : amounts) {
            const QString text =
                QString::number(cents / 100) + QLatin1Char('.') +
                QStringLiteral("%1").arg(int(cents % 100), 2, 10, QLatin1Char('0'));
            const QString line = amount_in_words(text, false);
            // Looks for the spelling without the first E. The reader would refuse that word as
            // well, but this check fails first and shows the line itself.
            QVERIFY2(!line.contains(QLatin1String("NINTEEN")), qPrintable(line));
            // The value is tested before it is used, and both messages show the amount with its
            // words, since a random amount cannot be told from the test name.
            const std::optional<qint64> read = read_written_amount(line);
            QVERIFY2(read.has_value(), qPrintable(text + " -> " + line));
            QVERIFY2(*read == cents, qPrintable(text + " -> " + line));
            // The figures of the same amount, separators removed, give the same number.
            QString figures = format_pay_amount(text, false);
            // The default locale is English here, so the comma is the group separator, and without
            // it the figures must equal the normalised text.
            figures.remove(QLatin1Char(','));
            QCOMPARE(figures, text);
        }
    }

    // The reader rejects what is not a well-formed amount, so the check above has teeth.
    void reader_rejects_malformed_words() {
        // Each line breaks one rule: a second group without a scale, a scale without a number,
        // rising scales, a misspelled word, and a missing "and". The last check shows that a
        // correct line is still accepted: 123000000 dollars and 5 cents are 12300000005 cents.
        QVERIFY(!read_written_amount(" FIVE FIVE and 00/100"));
        QVERIFY(!read_written_amount(" THOUSAND and 00/100"));
        QVERIFY(!read_written_amount(" ONE MILLION TWO BILLION and 00/100"));
        QVERIFY(!read_written_amount(" NINTEEN and 00/100"));
        QVERIFY(!read_written_amount(" FIVE 00/100"));
        QCOMPARE(read_written_amount(" ONE HUNDRED TWENTY THREE MILLION and 05/100").value_or(-1),
                 qint64(12300000005));
    }
};

LEDGERWICK_TEST_MAIN(TestAmounts)
#include "test_amounts.moc"
