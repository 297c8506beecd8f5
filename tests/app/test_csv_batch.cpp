// Reading CSV batch files: fields, header rule, row count, the date column and the numbers of a
// run, without any window.
#include "LedgerwickOps.h"
#include "LedgerwickOps2.h"
#include "LedgerwickTypes.h"
#include "TestSupport.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes the bytes as they are, with no translation of line ends, and gives back the path, or an
// empty one if the file cannot be opened. The file lives in the caller's directory object, which
// must outlast each use of the path.
QString write_file(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath("batch.csv");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(bytes);
    // The QFile is closed as it goes out of scope, so the bytes are on disk before the caller
    // opens the path.
    return path;
}

// Reads through to the end as a run would, one row at a time. Empty lines come back as entries
// without fields, and an exception from the reader passes on to the test.
QList<CsvLine> read_all(const QString& path) {
    CsvBatchFile file(path);
    QList<CsvLine> lines;
    while (!file.at_end())
        lines << file.read_csv_line();
    return lines;
}

} // namespace

// Several tests here fill the batch rows in state(), which outlive a single test. Those tests call
// clear_batch_rows first, so that they do not depend on the order in which QtTest runs them.
class TestCsvBatch : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this after each test and, for a test with a table, after each of its rows.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void split_csv_line_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << "Acme,12.50,3/1/2025" << QStringList{"Acme", "12.50", "3/1/2025"};
        // Fields are not trimmed: the blanks around "Acme" and before the 5 stay.
        QTest::newRow("blanks belong to the field") << " Acme , 5" << QStringList{" Acme ", " 5"};
        QTest::newRow("quoted comma") << "\"Smith, John\",5" << QStringList{"Smith, John", "5"};
        // Two quotes inside a quoted field stand for one quote and do not close it.
        QTest::newRow("doubled quote") << "\"Say \"\"hi\"\"\",1" << QStringList{"Say \"hi\"", "1"};
        QTest::newRow("missing closing quote")
            << "\"open, to the end" << QStringList{"open, to the end"};
        // The closing quote ends the field even with no comma after it, so the rest of the text
        // starts a field of its own and the line yields three.
        QTest::newRow("text after a closing quote")
            << "\"q\"tail,x" << QStringList{"q", "tail", "x"};
        // A quote opens a quoted field just at the field's start. Further in it is an ordinary
        // character.
        QTest::newRow("quote inside a plain field") << "a\"b,c" << QStringList{"a\"b", "c"};
        QTest::newRow("comma at the end") << "Acme," << QStringList{"Acme", ""};
        // An empty line has no fields at all, while a single comma has two empty ones.
        QTest::newRow("empty line") << "" << QStringList{};
        QTest::newRow("one comma") << "," << QStringList{"", ""};
        QTest::newRow("commas only") << ",," << QStringList{"", "", ""};
        QTest::newRow("empty quoted field") << "\"\",5" << QStringList{"", "5"};
    }
    void split_csv_line() {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(::split_csv_line(line), fields);
    }

    void header_and_validity_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("valid");
        QTest::newRow("header") << "Name,Amount,Date,Memo,Address" << true << true;
        QTest::newRow("lower case header") << "name,amount" << true << true;
        // The column names may stand in another order and still make a header.
        QTest::newRow("header in another order") << "Memo,Amount,Name" << true << true;
        // Because blanks belong to the field, the second name is " Amount" and does not match, so
        // the line passes for data.
        QTest::newRow("blank after the comma") << "Name, Amount" << false << true;
        QTest::newRow("empty line") << "" << false << false;
        QTest::newRow("commas only") << ",,," << false << false;
        QTest::newRow("one field") << "Acme" << false << true;
        // A payee or an amount makes a row worth printing. A memo alone, as in the next row, does
        // not.
        QTest::newRow("amount only") << ",12" << false << true;
        QTest::newRow("memo only") << ",,,memo" << false << false;
    }
    void header_and_validity() {
        QFETCH(QString, line);
        QFETCH(bool, header);
        QFETCH(bool, valid);
        const QStringList fields = ::split_csv_line(line);
        QCOMPARE(is_csv_header(fields), header);
        QCOMPARE(is_valid_csv_row(fields), valid);
    }

    void fields_beyond_the_line_are_empty() {
        const QStringList fields{"a", "b"};
        // Columns count from 1: column 1 is "a", while 0 and 3 lie outside the two fields and give
        // empty text, not an error.
        QCOMPARE(get_csv_field(1, fields), QString("a"));
        QCOMPARE(get_csv_field(3, fields), QString());
        QCOMPARE(get_csv_field(0, fields), QString());
        QCOMPARE(semicolons_to_crlf("Net 30;Thank you"), QString("Net 30\r\nThank you"));
    }

    void row_count_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");
        QTest::newRow("header and three lines")
            << QByteArray("Name,Amount,Date,Memo,Address\nA,1\nB,2\nC,3\n") << 3;
        // The count's header test is case-sensitive, the run's is not.
        QTest::newRow("lower case header") << QByteArray("name,amount\nA,1\nB,2\nC,3\n") << 4;
        // The first line is not counted here, though is_csv_header above rejects the same text
        // because of its blank. The count and the run do not share one header test.
        QTest::newRow("blank in the header") << QByteArray("Name, Amount\nA,1\n") << 1;
        // Five lines, of which the empty one and the two made of commas are left out.
        QTest::newRow("empty and comma lines") << QByteArray("A,1\n\n,,,\nB,2\n,\n") << 2;
        // The count ends a line at a lone carriage return. The run's reader drops such a character
        // instead, as the row "carriage returns dropped" below shows.
        QTest::newRow("lone carriage returns end lines") << QByteArray("A,1\rB,2\r\nC,3") << 3;
        // The three bytes in front must go before the header test, or the first field would not be
        // "Name" and the header would count as data.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFName,Amount\nA,1\n") << 1;
        QTest::newRow("empty file") << QByteArray() << 0;
        QTest::newRow("Windows code page") << QByteArray("Jos\xe9,1\n\xe9,\n") << 2;
        // Four lines of the file, but the quoted break joins two of them into one row, which
        // leaves two after the header.
        QTest::newRow("line break in a quoted cell")
            << QByteArray("Name,Amount,Date,Memo\nA,1,,\"one\ntwo\"\nB,2\n") << 2;
    }
    void row_count() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        QTemporaryDir dir;
        // The count works on lines already loaded, unlike the reader, which opens the file by its
        // path.
        QCOMPARE(count_csv_data_lines(load_text_lines(write_file(dir, bytes))), count);
    }

    void reading_lines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("firstFields"); // payee of each line read, "-" for none
        QTest::addColumn<QList<int>>("lineNumbers");
        QTest::newRow("header first")
            << QByteArray("Name,Amount\nA,1\nB,2\n") << QStringList{"A", "B"} << QList<int>{2, 3};
        QTest::newRow("header after a byte-order mark")
            << QByteArray("\xEF\xBB\xBFName,Amount\nA,1\n") << QStringList{"A"} << QList<int>{2};
        QTest::newRow("header mid-file")
            << QByteArray("A,1\nname,AMOUNT\nB,2\n") << QStringList{"A", "B"} << QList<int>{1, 3};
        QTest::newRow("two headers in a row") << QByteArray("Name,Amount\nName,Amount\nA,1\n")
                                              << QStringList{"Name", "A"} << QList<int>{2, 3};
        // After A the reader is not yet at the end, but the line left is a header. The read that
        // skips it has nothing more to return and gives an entry without fields, with the header's
        // line number.
        QTest::newRow("header last")
            << QByteArray("A,1\nName,Amount\n") << QStringList{"A", "-"} << QList<int>{1, 2};
        QTest::newRow("carriage returns dropped")
            << QByteArray("A\r,1\r\nB,2") << QStringList{"A", "B"} << QList<int>{1, 2};
        // An empty line is returned with its number, so later numbers match what an editor shows.
        // The last line break does not start a fourth line.
        QTest::newRow("empty lines keep their place")
            << QByteArray("\nA,1\n\n") << QStringList{"-", "A", "-"} << QList<int>{1, 2, 3};
        // A file saved in the Windows code page reads as written, beside UTF-8 lines.
        QTest::newRow("Windows code page names")
            << QByteArray("Jos\xe9 Pe\xf1"
                          "a,7\nM\xc3\xbc"
                          "ller,2\n\x93"
                          "Caf\xe9\x94,3\n")
            << QStringList{QStringLiteral("José Peña"), QStringLiteral("Müller"),
                           QStringLiteral("“Café”")}
            << QList<int>{1, 2, 3};
    }
    void reading_lines() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, firstFields);
        QFETCH(QList<int>, lineNumbers);
        QTemporaryDir dir;
        const QList<CsvLine> lines = read_all(write_file(dir, bytes));
        QStringList payees;
        QList<int> numbers;
        for (const CsvLine& line : lines) {
            // "-" marks a line without fields, which could not be told from an empty payee if both
            // gave an empty text.
            payees << (line.fields.isEmpty() ? QString("-") : line.fields.first());
            numbers << line.line_number;
        }
        QCOMPARE(payees, firstFields);
        QCOMPARE(numbers, lineNumbers);
    }

    // Spreadsheets quote a cell that holds a line break and write the break as it is: such a
    // row spans lines of the file, and its line number is that of its first line.
    void quoted_line_break_stays_in_its_row() {
        QTemporaryDir dir;
        const QList<CsvLine> lines = read_all(write_file(
            dir, "Name,Amount,Date,Memo\r\nAcme,12,,\"Line one\r\nLine \"\"two\"\"\r\n\"\r\n"
                 "Bolt,7\r\n"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(get_csv_field(csv_name_column, lines[0].fields), QString("Acme"));
        // The breaks in the cell were written as carriage return and line feed and come out as a
        // plain "\n". The break just before the closing quote belongs to the cell too.
        QCOMPARE(get_csv_field(csv_memo_column, lines[0].fields),
                 QString("Line one\nLine \"two\"\n"));
        QCOMPARE(lines[0].line_number, 2);
        QCOMPARE(lines[0].last_line, 4);
        QCOMPARE(get_csv_field(csv_name_column, lines[1].fields), QString("Bolt"));
        QCOMPARE(lines[1].line_number, 5);
        QCOMPARE(lines[1].last_line, 5);
    }

    // The rows a run is asked about before it prints: those whose quoted cell holds line
    // breaks, where a stray quote would join data lines into one payee or memo.
    void rows_over_lines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("spans"); // first line and line count of each
        // Quotes and a comma inside them are no reason to ask; a row is listed when it spans more
        // than one line.
        QTest::newRow("one line a row")
            << QByteArray("Name,Amount\nA,1,,\"memo, quoted\"\nB,2\n") << QList<int>{};
        QTest::newRow("a spreadsheet's memo over two lines")
            << QByteArray("Name,Amount,Date,Memo\r\nAcme,12,,\"one\r\ntwo\"\r\nBolt,7\r\n")
            << QList<int>{2, 2};
        // The quote before "late" closes the cell the stray quote opened three lines up.
        QTest::newRow("a stray quote takes the next lines")
            << QByteArray("Ann,5.00,,\"memo, with comma,and more\nBob,6.00\nCal,7.00\n"
                          "Dee,8.00,,\"late\nEve,9.00\n")
            << QList<int>{1, 4};
        QTest::newRow("doubled quotes at a line's end stay in the cell")
            << QByteArray("A,1,,\"say \"\"hi\"\"\nthere\"\nB,2\nC,3,,\"x\ny\nz\"\n")
            << QList<int>{1, 2, 4, 3};
        QTest::newRow("after a header")
            << QByteArray("Name,Amount\nA,1,,\"a\nb\"\n") << QList<int>{2, 2};
    }
    void rows_over_lines() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, spans);
        QTemporaryDir dir;
        QList<int> found;
        for (const CsvRowSpan& span : csv_rows_over_lines(write_file(dir, bytes)))
            found << span.first_line << span.lines;
        QCOMPARE(found, spans);
    }

    void rows_over_lines_are_named() {
        QCOMPARE(csv_rows_over_lines_text({{1, 4}}),
                 QString("Line 1: a quoted cell starts here and takes 4 lines (1 to 4), which "
                         "print as one check.\n\nA quote that is never closed joins the lines "
                         "after it into one payee or memo. Print the file as it reads?"));
        QList<CsvRowSpan> many;
        for (int i = 0; i < 7; ++i)
            many << CsvRowSpan{1 + 3 * i, 2};
        const QStringList lines = csv_rows_over_lines_text(many).split('\n');
        // Five rows are named, then one line counts the other two, then come the empty line and
        // the closing question: eight in all.
        QCOMPARE(lines.size(), 8);
        // Index 4 is the fifth row, which starts at 1 + 3 * 4 = 13, the last one named.
        QVERIFY(lines[4].startsWith("Line 13: "));
        QCOMPARE(lines[5], QString("And 2 more rows over several lines."));
    }

    // A quote opened early in a large file and never closed: every later line belongs to its
    // row. Reading must stay linear in the file's size; re-splitting the row at each line took
    // minutes for a file under a megabyte, and far longer than this test's time limit for this
    // one, which is read in a fraction of a second.
    void open_quote_in_a_large_file() {
        QByteArray bytes = "Name,Amount,Date,Memo\nAcme,1\nBolt,2,,\"memo, never closed\n";
        // Each line added carries a different payee, and the file grows until it holds 4 MiB.
        while (bytes.size() < 4 * 1024 * 1024)
            bytes += "Payee " + QByteArray::number(bytes.size()) + ",12.50,3/15/2025,memo\n";
        QTemporaryDir dir;
        const QString path = write_file(dir, bytes);
        // The count: the header aside, Acme's row and the one the quote opens.
        QCOMPARE(count_csv_data_lines(load_text_lines(path)), 2);
        // Listing the long rows fails as well: a cell that does not close is an error here, not a
        // span to ask about.
        QVERIFY_THROWS_EXCEPTION(CsvLineError, csv_rows_over_lines(path));
        CsvBatchFile file(path);
        // The row before the open quote still reads normally. The error comes with the read that
        // reaches the quote, so a run could already have handled earlier rows.
        QCOMPARE(file.read_csv_line().fields.value(0), QString("Acme"));
        try {
            file.read_csv_line();
            QFAIL("no error for the unclosed quote");
        } catch (const CsvLineError& e) {
            // The line named is the one where the quote opens, which is where the user has to
            // look, not the end of the file where the reader noticed it.
            QCOMPARE(e.message(),
                     QString("Line 3: a quoted cell is not closed before the end of the file."));
        }
    }

    // A quoted cell the file ends in would make the rest of the file one cell of one check.
    void unclosed_quote_stops_the_run() {
        QTemporaryDir dir;
        CsvBatchFile file(write_file(dir, "Acme,12\nBolt,7,,\"memo\nCable,3\n"));
        QCOMPARE(file.read_csv_line().fields.value(0), QString("Acme"));
        try {
            file.read_csv_line();
            QFAIL("no error for the unclosed quote");
        } catch (const CsvLineError& e) {
            QCOMPARE(e.title(), QString("Invalid CSV File"));
            QCOMPARE(e.message(),
                     QString("Line 2: a quoted cell is not closed before the end of the file."));
        }
    }

    void unreadable_file_is_an_error() {
        // The constructor itself throws, so a reader that exists has an open file.
        QVERIFY_THROWS_EXCEPTION(LedgerwickError, CsvBatchFile("/nonexistent/batch.csv"));
    }

    void locale_dates_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: not a date
        const QDate mar15(2025, 3, 15);
        QTest::newRow("us four-digit year") << "en_US"
                                            << "3/15/2025" << mar15;
        QTest::newRow("us two-digit year") << "en_US"
                                           << "3/15/25" << mar15;
        // The locale sets the order of the parts, while dashes serve as well as slashes and
        // leading zeros are accepted.
        QTest::newRow("us leading zeros and dashes") << "en_US"
                                                     << "03-15-2025" << mar15;
        QTest::newRow("us blanks around") << "en_US"
                                          << " 3/15/2025 " << mar15;
        QTest::newRow("us month name") << "en_US"
                                       << "Mar 15, 2025" << mar15;
        // Read as month 15 and refused. Trying the other order would let a mistyped date through
        // as a different day.
        QTest::newRow("us day first is wrong") << "en_US"
                                               << "15/3/2025" << QDate();
        QTest::newRow("uk") << "en_GB"
                            << "15/03/2025" << mar15;
        QTest::newRow("german two-digit year") << "de_DE"
                                               << "15.03.25" << mar15;
        // Hungarian dates put the year first and end in a dot, which must not count as a fourth
        // part.
        QTest::newRow("hungarian trailing dot") << "hu_HU"
                                                << "2025. 03. 15." << mar15;
        QTest::newRow("c locale day first") << "C"
                                            << "15 Mar 2025" << mar15;
        QTest::newRow("impossible day") << "en_US"
                                        << "2/30/2025" << QDate();
        QTest::newRow("two parts") << "en_US"
                                   << "3/15" << QDate();
        // A year has two or four figures. Three are refused rather than taken as the year 202.
        QTest::newRow("three-digit year") << "en_US"
                                          << "3/15/202" << QDate();
        QTest::newRow("trailing letters") << "en_US"
                                          << "3/15/2025x" << QDate();
        QTest::newRow("a sign") << "en_US"
                                << "-3/15/2025" << QDate();
        QTest::newRow("text") << "en_US"
                              << "tomorrow" << QDate();
        QTest::newRow("unknown month name") << "en_US"
                                            << "Foo 15 2025" << QDate();
    }
    void locale_dates() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // The current day is passed in, so the century chosen for a two-digit year does not change
        // with the day the test runs.
        const std::optional<QDate> read =
            read_locale_date(text, QLocale(locale), QDate(2026, 6, 1));
        // A text that is no date gives an empty optional, turned here into an invalid QDate to
        // match the table.
        QCOMPARE(read.value_or(QDate()), date);
    }

    void two_digit_years() {
        QCOMPARE(expand_two_digit_year(25, 2026), 2025);
        // A two-digit year lands between 50 years back and 49 ahead of the current one: in 2026,
        // 75 is 49 years ahead and stays 2075, while 76 would be 50 ahead and becomes 1976.
        QCOMPARE(expand_two_digit_year(75, 2026), 2075);
        QCOMPARE(expand_two_digit_year(76, 2026), 1976);
        QCOMPARE(expand_two_digit_year(0, 2026), 2000);
        QCOMPARE(expand_two_digit_year(99, 2060), 2099);
        // The window can also reach into the next century: from 2070, the year 2105 is 35 ahead,
        // while 2005 would be 65 back.
        QCOMPARE(expand_two_digit_year(5, 2070), 2105);
    }

    void row_is_filled_from_a_line() {
        clear_batch_rows();
        CsvLine line;
        // Five fixed columns, then eight custom values. The fourteenth field has no place and is
        // dropped without an error.
        line.fields = ::split_csv_line(
            "Acme Supply,\"1,234.5\",3/15/2025,Net 30;Thank you,12 Oak St;Springfield,c1,c2,c3,"
            "c4,c5,c6,c7,c8,ignored");
        line.line_number = 7;
        // The arguments are the slot on the page, the line, its check number, the order for the
        // printed date, the locale for reading and the day used as today.
        read_csv_row(2, line, 1001, month_first_format, QLocale("en_US"), QDate(2026, 6, 1));
        const batch_row& row = state().batch_rows[2];
        QCOMPARE(row.payname, QString("Acme Supply"));
        // The grouping comma goes and the cents are filled up to two places: "1,234.5" becomes
        // "1234.50".
        QCOMPARE(row.payamount, QString("1234.50"));
        QCOMPARE(row.paydate, QString("03-15-2025"));
        QCOMPARE(row.paymemo, QString("Net 30\r\nThank you"));
        QCOMPARE(row.payaddress, QString("12 Oak St\r\nSpringfield"));
        QCOMPARE(row.check_number, 1001);
        // Custom values go into row 1 whatever the row.
        QCOMPARE(state().batch_rows[1].Custom(1), QString("c1"));
        QCOMPARE(state().batch_rows[1].Custom(8), QString("c8"));
        QCOMPARE(state().batch_rows[2].Custom(1), QString());
        // The names of the custom fields are kept in row 1 as well. The file gave none, so the
        // third one reads "Custom3".
        QCOMPARE(state().batch_rows[1].Customfieldname(3), QString("Custom3"));
    }

    // An amount the program cannot read as written must stop the run, as a bad date does: a
    // credit of -25.00 or an accounting (25.00) must not print a check for 25.00, nor a typo
    // such as 12..50 one for 0.00, nor 12,50 one for 1,250.00.
    void amount_not_read_as_written_stops_the_run_data() {
        QTest::addColumn<QString>("amount");
        QTest::newRow("minus sign") << "-25.00";
        QTest::newRow("accounting brackets") << "(25.00)";
        QTest::newRow("two points") << "12..50";
        // In English a comma stands between thousands, and "12,50" has just two figures after it,
        // so it is no valid grouping.
        QTest::newRow("decimal comma in English") << "12,50";
        QTest::newRow("exponent") << "1e6";
        QTest::newRow("letters") << "abc";
    }
    void amount_not_read_as_written_stops_the_run() {
        QFETCH(QString, amount);
        // The row must be empty beforehand, or the check at the end could not show that the
        // refused line wrote nothing.
        clear_batch_rows();
        const CsvLine line{{"Refund", amount}, 5};
        try {
            read_csv_row(1, line, 1000, month_first_format, QLocale("en_US"), QDate(2026, 6, 1));
            // Reached when nothing was thrown. The message shows the amount that would have been
            // printed.
            QFAIL(qPrintable("printed as " + state().batch_rows[1].payamount));
        } catch (const CsvLineError& e) {
            QCOMPARE(e.title(), QString("Invalid Amount"));
            QCOMPARE(e.message(), "Line 5: \"" + amount +
                                      "\" is not an amount. Type it as 1,234.56: digits, \",\" "
                                      "between thousands and \".\" before the cents.");
        }
        // The row is left as it was: nothing of the line reaches the page.
        QVERIFY(!row_has_data(1));
    }

    // A batch amount is read in the file's locale: the German 1.234 is a thousand and more,
    // not 1.23; an amount without one keeps printing without one.
    void amount_is_read_in_the_locale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("read");
        QTest::newRow("German thousands") << "de_DE"
                                          << "1.234"
                                          << "1234.00";
        // Both separators swap their English roles: the dot groups the thousands and the comma
        // starts the cents.
        QTest::newRow("German cents") << "de_DE"
                                      << "1.234,50"
                                      << "1234.50";
        // A dollar sign and grouping commas are accepted and do not reach the stored amount.
        QTest::newRow("English grouped") << "en_US"
                                         << "$1,234.50"
                                         << "1234.50";
        QTest::newRow("no amount") << "en_US"
                                   << ""
                                   << "";
    }
    void amount_is_read_in_the_locale() {
        QFETCH(QString, locale);
        QFETCH(QString, amount);
        QFETCH(QString, read);
        clear_batch_rows();
        read_csv_row(1, CsvLine{{"Acme", amount}, 2}, 1000, month_first_format, QLocale(locale),
                     QDate(2026, 6, 1));
        QCOMPARE(state().batch_rows[1].payamount, read);
    }

    // A file saved with ";" between its fields is told by a line with a ";" and no comma
    // outside quotes, the header among them; a comma file whose memos hold ";" is not.
    void semicolon_separated_files_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Lines count from 1, so 0 can stand for a file in which no line gives the separator away.
        QTest::addColumn<int>("line");
        QTest::newRow("German spreadsheet") << QByteArray("Name;Amount;Date;Memo\nM\xc3\xbc"
                                                          "ller GmbH;1.234,50;17.12.2026;"
                                                          "Rechnung 1\nB\xc3\xa4"
                                                          "ckerei Schmidt;12,5;01.02.2026;Mehl\n")
                                            << 1;
        QTest::newRow("no header, a line without cents")
            << QByteArray("Acme;1.234,50\nBolt;7\n") << 2;
        QTest::newRow("after a quoted cell over lines")
            << QByteArray("Acme,5,,\"two\nlines\"\nBolt;7\n") << 3;
        QTest::newRow("memo lines between ;") << QByteArray("Acme,5,,Rent;March\n") << 0;
        QTest::newRow("; inside quotes") << QByteArray("\"Smith; Jones\"\nAcme,5\n") << 0;
        QTest::newRow("comma header") << QByteArray("Name,Amount\nAcme,5\n") << 0;
    }
    void semicolon_separated_files() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        const QTemporaryDir dir;
        const std::optional<int> found = csv_semicolon_separated_line(write_file(dir, bytes));
        QCOMPARE(found.value_or(0), line);
    }

    void empty_date_is_today_and_bad_date_names_the_line() {
        clear_batch_rows();
        CsvLine line{{"Acme", "5"}, 3};
        // This good read leaves check number 1 in the row. The two failing reads below pass 2 and
        // 3, so finding 1 at the end shows that they changed nothing.
        read_csv_row(1, line, 1, day_first_format, QLocale("en_US"), QDate(2026, 12, 17));
        QCOMPARE(state().batch_rows[1].paydate, QString("17-12-2026"));

        line.fields = QStringList{"Acme", "5", "3/35/2025"};
        try {
            read_csv_row(1, line, 2, day_first_format, QLocale("en_US"), QDate(2026, 12, 17));
            QFAIL("no error for a bad date");
        } catch (const CsvLineError& e) {
            QCOMPARE(e.title(), QString("Invalid Date"));
            // The order named in the message is that of the locale the file is read in, not the
            // day-first order used for printing.
            QCOMPARE(e.message(), QString("Line 3: \"3/35/2025\" is not a date (month/day/year)."));
        }
        // Thirteen figures are a well-formed amount but too large to be written in words, so the
        // error has a title of its own.
        line.fields = QStringList{"Acme", "1234567890123", ""};
        line.line_number = 4;
        try {
            read_csv_row(1, line, 3, day_first_format, QLocale("en_US"), QDate(2026, 12, 17));
            QFAIL("no error for an amount too large for words");
        } catch (const CsvLineError& e) {
            QCOMPARE(e.title(), QString("Amount Too Large"));
            QCOMPARE(e.message(), QString("Line 4: \"1234567890123\""));
        }
        // The row is left as it was.
        QCOMPARE(state().batch_rows[1].check_number, 1);
    }

    // A line's check prints and is recorded from one value: the slot shows the date in the
    // user's check format, the register keeps the same day as "yyyy-mm-dd", and payee, amount,
    // memo and number agree, whatever the date order.
    void slot_and_register_row_come_from_one_check_data() {
        QTest::addColumn<int>("date_format");
        QTest::addColumn<QString>("printed_date");
        QTest::newRow("day first") << day_first_format << "15-03-2025";
        QTest::newRow("month first") << month_first_format << "03-15-2025";
        QTest::newRow("year first") << year_first_format << "2025-03-15";
    }
    void slot_and_register_row_come_from_one_check() {
        QFETCH(int, date_format);
        QFETCH(QString, printed_date);
        const CsvLine line{{"Acme", "1,234.5", "3/15/2025", "Net 30;Thanks", "1 Oak St", "c1"}, 2};
        const CheckRow check = read_csv_check_row(line, 1042, QLocale("en_US"), QDate(2026, 6, 1));
        // The check holds a real date, not a text. The printed form and the register form are both
        // made from it, so neither has to parse the other.
        QCOMPARE(check.date, QDate(2025, 3, 15));

        BatchRows rows;
        // Old content in the slot, to show that placing a check replaces the address left there by
        // an earlier page.
        rows[3].payaddress = "left from the page before";
        // A field name set beforehand. Placing a check fills in the custom value beside it and
        // must leave the name alone.
        rows[1].Customfieldname(1) = "Order";
        place_check_row(rows, 3, check, date_format);
        QCOMPARE(rows[3].paydate, printed_date);
        QCOMPARE(rows[3].payname, QString("Acme"));
        QCOMPARE(rows[3].payamount, QString("1234.50"));
        QCOMPARE(rows[3].paymemo, QString("Net 30\r\nThanks"));
        QCOMPARE(rows[3].payaddress, QString("1 Oak St"));
        QCOMPARE(rows[3].check_number, 1042);
        // The check went into slot 3, but its custom value belongs to row 1.
        QCOMPARE(rows[1].Custom(1), QString("c1"));
        QCOMPARE(rows[1].Customfieldname(1), QString("Order"));

        const RegisterRow recorded = register_row_of(check, "Operating");
        // The same text for all three date formats in the table, because the register form does
        // not depend on the user's choice.
        QCOMPARE(recorded.check_date, QString("2025-03-15"));
        QCOMPARE(recorded.name, rows[3].payname);
        QCOMPARE(recorded.amount, rows[3].payamount);
        QCOMPARE(recorded.memo, rows[3].paymemo);
        QCOMPARE(recorded.check_number, QString("1042"));
        QCOMPARE(recorded.account, QString("Operating"));
    }

    void a_page_has_data_when_a_row_has() {
        clear_batch_rows();
        QVERIFY(!page_has_data());
        state().batch_rows[3].payamount = "5.00";
        QVERIFY(row_has_data(3));
        QVERIFY(page_has_data());
        state().batch_rows[3].payamount.clear();
        // The amount of row 3 is cleared first, so this memo is the one thing left on the page,
        // and it does not make a row count as filled.
        state().batch_rows[4].paymemo = "memo only";
        QVERIFY(!page_has_data());
    }

    // Every way a run can end leaves the next number one past the last check that went onto a
    // handled page.
    void numbering() {
        // take gives out the next number, take_page closes the page and returns the range taken
        // since the last one, and handled moves next_number past that range. A number taken does
        // not count until its page is reported as handled.
        BatchNumbering run(1000);
        // No number has been taken, so there is no range for the page.
        QVERIFY(!run.take_page());
        QCOMPARE(run.next_number(), 1000); // nothing handled: the number stays

        QCOMPARE(run.take(), 1000);
        QCOMPARE(run.take(), 1001);
        const auto first = run.take_page();
        QVERIFY(first);
        QCOMPARE(first->first, 1000);
        QCOMPARE(first->last, 1001);
        run.handled(*first);
        QCOMPARE(run.next_number(), 1002);

        run.take(); // 1002 on a page that did not print
        // The range is fetched but not passed to handled, so next_number stays at 1002 while the
        // numbers given out run on to 1003.
        const auto skipped = run.take_page();
        QCOMPARE(skipped->first, 1002);
        QCOMPARE(run.next_number(), 1002); // given out again next time

        run.take(); // 1003 printed after it
        run.handled(*run.take_page());
        QCOMPARE(run.next_number(), 1004);
        // The handled range still starts with the first page's first number, although a page in
        // between was left out.
        QCOMPARE(run.handled_range()->first, 1000);
        // The counter is the number the following take would give, whether or not earlier pages
        // were handled.
        QCOMPARE(run.counter(), 1004);
    }

    // Numbers end at the largest: the last one is given and counted as handled, and the line
    // after it is refused, never numbered 0 or wrapped.
    void numbering_ends_at_the_largest_number() {
        BatchNumbering run(2147483646);
        QCOMPARE(run.take(), 2147483646);
        QCOMPARE(run.take(), 2147483647);
        // After 2147483647 no int is left to return, so asking for the counter throws, as the next
        // take does.
        QVERIFY_THROWS_EXCEPTION(LedgerwickError, run.counter());
        QVERIFY_THROWS_EXCEPTION(LedgerwickError, run.take());
        // The refused take leaves the page as it was: both numbers given before it are still in
        // the range.
        const auto page = run.take_page();
        QVERIFY(page);
        QCOMPARE(page->first, 2147483646);
        QCOMPARE(page->last, 2147483647);
        run.handled(*page);
        // next_number is 64 bits wide, so it can go one past the largest int and tell that the
        // numbers are used up.
        QCOMPARE(run.next_number(), qint64(2147483648));
    }

    // The numbers a run of the whole file takes: one for each line that fills a check.
    void check_rows_of_a_file_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Held in 64 bits, the type numbers_past_largest takes for its count.
        QTest::addColumn<qint64>("rows");
        QTest::newRow("plain") << QByteArray("Acme,1\nBolt,2\n") << qint64(2);
        QTest::newRow("header, empty and comma lines")
            << QByteArray("Name,Amount\nAcme,1\n\n,,\nBolt,2\n") << qint64(2);
        // A payee without an amount still fills a check and uses a number.
        QTest::newRow("one field") << QByteArray("Acme\n") << qint64(1);
        // Three lines of the file but two rows, so two numbers.
        QTest::newRow("cell over lines") << QByteArray("Acme,1,,\"a\nb\"\nBolt,2\n") << qint64(2);
        QTest::newRow("empty file") << QByteArray() << qint64(0);
    }
    void check_rows_of_a_file() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, rows);
        QTemporaryDir dir;
        QCOMPARE(csv_check_rows(write_file(dir, bytes)), rows);
    }

    // What a stopped run tells: how many checks reached paper, their numbers and the line the
    // rest of the file starts at.
    void stopped_run_data() {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<int>("checks");
        // Kept apart from the count of checks, because the two need not agree: a page can use more
        // numbers than it prints checks.
        QTest::addColumn<QList<int>>("numbers"); // first and last, or none
        QTest::addColumn<int>("resume");
        QTest::addColumn<int>("next");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("pages printed")
            << false << 33 << QList<int>{6162, 6194} << 35 << 6195
            << "33 checks were printed, numbers 6162 to 6194. To print the rest, start from "
               "line 35 of batch.csv. The next check number is 6195."
            << "Stopped after 33 printed";
        // One check takes the singular, and a range with equal ends is given as one number.
        QTest::newRow("one check") << false << 1 << QList<int>{1000, 1000} << 3 << 1001
                                   << "1 check was printed, number 1000. To print the rest, "
                                      "start from line 3 of batch.csv. The next check number "
                                      "is 1001."
                                   << "Stopped after 1 printed";
        // A page of two lines, one of which filled nothing, still used two numbers.
        QTest::newRow("one check of two numbers")
            << false << 1 << QList<int>{1000, 1001} << 4 << 1002
            << "1 check was printed, numbers 1000 to 1001. To print the rest, start from line 4 "
               "of batch.csv. The next check number is 1002."
            << "Stopped after 1 printed";
        // With nothing printed the text names no line to start from, and the next number is the
        // one the run began with.
        QTest::newRow("nothing printed")
            << false << 0 << QList<int>{} << 1 << 1000
            << "No check was printed. The next check number is still 1000."
            << "Stopped after 0 printed";
        // A stopped PDF run leaves no file, so both texts speak of the file and not of a count.
        QTest::newRow("PDF") << true << 0 << QList<int>{} << 1 << 1000
                             << "No PDF file was written. The next check number is still 1000."
                             << "Stopped, no PDF written";
    }
    void stopped_run() {
        QFETCH(bool, pdf);
        QFETCH(int, checks);
        QFETCH(QList<int>, numbers);
        QFETCH(int, resume);
        QFETCH(int, next);
        QFETCH(QString, text);
        QFETCH(QString, label);
        BatchStop stop;
        stop.pdf = pdf;
        stop.checks = checks;
        // An empty list leaves stop.numbers unset, which is how a run that used no number is
        // passed on.
        if (!numbers.isEmpty())
            stop.numbers = NumberRange{numbers[0], numbers[1]};
        stop.resume_line = resume;
        stop.next_number = next;
        QCOMPARE(batch_stopped_text(stop, "batch.csv"), text);
        QCOMPARE(batch_stopped_label(stop), label);
    }

    void pdf_names() {
        QCOMPARE(batch_pdf_name(NumberRange{1000, 1004}, 1000), QString("Check1000-1004"));
        // Without a range the name runs from the number given to one below it, so 1000 gives 999
        // as its end.
        QCOMPARE(batch_pdf_name(std::nullopt, 1000), QString("Check1000-999"));
    }
};

LEDGERWICK_TEST_MAIN(TestCsvBatch)
#include "test_csv_batch.moc"
