// The tests a single or blank check request must pass, the printer the engine is told, and what
// the status line says a press or run printed.
#include "LedgerwickOps.h"
#include "TestSupport.h"

#include <QtTest>

// Checks three decisions around printing: which one problem a request is refused for, which
// printer name the engine receives, and what sentence sums up the printed numbers. The tables are
// filled by the functions ending in _data, and the test of the same name runs once for every row,
// so a new case needs just a new row. The types declared here travel through QVariant on their way
// from table to test, which is why Qt must know them as metatypes.
Q_DECLARE_METATYPE(PrintRequestProblem)
Q_DECLARE_METATYPE(PrintRequest)
Q_DECLARE_METATYPE(PrintTally)

namespace {

// A request that passes every test; each row spoils one thing.
PrintRequest good_request() {
    PrintRequest r;
    r.template_name = "Single Check.fr3";
    // Position 0 is a valid choice; the rows below use -1 for no selection.
    r.printer_index = 0;
    r.printer_name = "CheckPDF";
    r.template_exists = true;
    r.starting_number = 1000;
    r.amount = "1250.00";
    return r;
}

} // namespace

class TestPrintRequest : public QObject {
    Q_OBJECT
private slots:
    void first_problem_wins_data() {
        QTest::addColumn<PrintRequest>("request");
        QTest::addColumn<PrintRequestProblem>("problem");
        // Adding a row copies r, so later edits leave earlier rows alone. Calling good_request()
        // again removes the last fault; where that call is absent, the fault carries over into the
        // next row.
        PrintRequest r = good_request();
        QTest::newRow("good") << r << PrintRequestProblem::None;
        r.amount.clear();
        QTest::newRow("no amount (blank checks)") << r << PrintRequestProblem::None;
        r = good_request();
        r.template_name.clear();
        // Rows with two faults pin down the order of the tests: template name, printer position,
        // printer name, template file, starting number, amount. Here the first two are both bad
        // and the template is the one reported.
        r.printer_index = -1;
        QTest::newRow("template before printer") << r << PrintRequestProblem::NoTemplate;
        r = good_request();
        r.printer_index = -1;
        r.printer_name.clear();
        QTest::newRow("no printer chosen") << r << PrintRequestProblem::NoPrinterChosen;
        r = good_request();
        r.printer_name.clear();
        r.template_exists = false;
        QTest::newRow("empty printer entry") << r << PrintRequestProblem::NoPrinterName;
        r = good_request();
        r.template_exists = false;
        r.starting_number = 0;
        QTest::newRow("missing file before number") << r << PrintRequestProblem::TemplateMissing;
        r = good_request();
        r.starting_number = 0;
        r.amount = "1000000000000.00";
        QTest::newRow("number 0 before amount") << r << PrintRequestProblem::NoStartingNumber;
        // The oversized amount of the row above is still set, so a negative number comes before it
        // just as 0 does.
        r.starting_number = -5;
        QTest::newRow("negative number") << r << PrintRequestProblem::NoStartingNumber;
        r = good_request();
        r.amount = "1000000000000.00";
        QTest::newRow("thirteen dollar digits") << r << PrintRequestProblem::AmountTooLarge;
        // Twelve digits before the point are the limit: 999999999999.99 passes, while one cent
        // more makes 1000000000000.00 and is refused.
        r.amount = "999999999999.99";
        QTest::newRow("largest amount in words") << r << PrintRequestProblem::None;
        // Exponent form is refused for how it is written, although its value of one million would
        // be well within the limit.
        r.amount = "1e6";
        QTest::newRow("amount not as written") << r << PrintRequestProblem::InvalidAmount;
        r.starting_number = 0;
        QTest::newRow("number 0 before amount not as written")
            << r << PrintRequestProblem::NoStartingNumber;
    }
    void first_problem_wins() {
        QFETCH(PrintRequest, request);
        QFETCH(PrintRequestProblem, problem);
        QCOMPARE(check_print_request(request), problem);
    }

    void engine_printer_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("expected");
        QTest::newRow("same name") << "CheckPDF"
                                   << "CheckPDF"
                                   << "CheckPDF";
        // The chosen name and the name of the device must agree exactly, including letter case. On
        // any difference the engine is told "Default", so a changed list cannot send the checks to
        // whatever printer now has that position.
        QTest::newRow("list changed since start") << "Office"
                                                  << "CheckPDF"
                                                  << "Default";
        QTest::newRow("no printer at that position") << "Office"
                                                     << ""
                                                     << "Default";
        QTest::newRow("case differs") << "checkpdf"
                                      << "CheckPDF"
                                      << "Default";
    }
    void engine_printer() {
        QFETCH(QString, chosen);
        QFETCH(QString, device);
        QFETCH(QString, expected);
        QCOMPARE(engine_printer_name(chosen, device), expected);
    }

    // The numbers said are the numbers printed: pages that follow each other read as one range,
    // a page left out (the engine could not lay it out) leaves a gap, and a stop is named.
    void status_text_data() {
        QTest::addColumn<PrintTally>("tally");
        QTest::addColumn<QString>("expected");
        // The braces hold the number ranges, the printer or file name, a flag that switches "on"
        // to "into", and the reason for a stop. Equal first and last numbers give the singular
        // "check" and a single number.
        QTest::newRow("single check") << PrintTally{{{1001, 1001}}, "CheckPDF", false, {}}
                                      << "Printed check 1001 on CheckPDF";
        QTest::newRow("pages that follow each other")
            << PrintTally{{{1001, 1003}, {1004, 1006}, {1007, 1007}}, "CheckPDF", false, {}}
            << "Printed checks 1001-1007 on CheckPDF";
        // From 1002 to 1005 is a jump, so a comma separates the ranges; 1007 directly follows 1006
        // and is joined to 1005-1006.
        QTest::newRow("a page left out")
            << PrintTally{{{1001, 1002}, {1005, 1006}, {1007, 1007}}, "Office", false, {}}
            << "Printed checks 1001-1002, 1005-1007 on Office";
        QTest::newRow("into a file")
            << PrintTally{{{1001, 1025}, {1026, 1050}}, "Check1001-1050.pdf", true, {}}
            << "Printed checks 1001-1050 into Check1001-1050.pdf";
        QTest::newRow("stopped part way")
            << PrintTally{{{1001, 1001}}, "CheckPDF", false, "Invalid Date"}
            << "Printed check 1001 on CheckPDF; stopped: Invalid Date";
        // 2147483647 is the largest signed 32-bit integer, so working out the number after it in
        // that type would overflow.
        QTest::newRow("largest number")
            << PrintTally{{{2147483646, 2147483647}}, "CheckPDF", false, {}}
            << "Printed checks 2147483646-2147483647 on CheckPDF";
        // Without any range the printer name is left out and the stop reason follows the colon.
        QTest::newRow("nothing printed")
            << PrintTally{{}, "CheckPDF", false, "the print dialog was cancelled"}
            << "Nothing printed: the print dialog was cancelled";
    }
    void status_text() {
        QFETCH(PrintTally, tally);
        QFETCH(QString, expected);
        QCOMPARE(print_status_text(tally), expected);
    }
};

LEDGERWICK_TEST_MAIN(TestPrintRequest)
#include "test_print_request.moc"
