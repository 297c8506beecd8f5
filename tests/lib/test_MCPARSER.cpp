/*
 * Feeds expression texts to the parser and checks both the number it returns and the result code
 * it sets. One large table covers grammar, number syntax, math errors, functions and stack depth,
 * while separate slots cover the wrapper that hides failures and the state kept between calls.
 * That state lives in a shared parser module, which is reset before every test and every table
 * row. In the table, a failed parse has the value 0.
 */
#include "MCPARSER.h"
#include "TestSupport.h"

#include <QApplication>
#include <QtTest>

#include <cmath>

namespace {

// Builds balanced parentheses around a text: nested(2, "1") gives "((1))".
QString nested(int pairs, const QString& inner) {
    return QString(pairs, QLatin1Char('(')) + inner + QString(pairs, QLatin1Char(')'));
}

// Joins ones with carets, so power_chain(3) gives "1^1^1". The value stays 1 at any length, which
// leaves stack depth as the only thing that varies.
QString power_chain(int operands) {
    QStringList ones;
    for (int i = 0; i < operands; ++i)
        ones << QStringLiteral("1");
    return ones.join(QLatin1Char('^'));
}

} // namespace

// In the table, codes 1 and 2 mean success, with 2 on the successful rows that contain * or /.
// Code 0 marks a syntax error, 5 and 6 math errors, and 9 a text that is empty or all blanks.
class TestMCPARSER : public QObject {
    Q_OBJECT
private slots:
    // Needed because a caller's number format stays in the module after a call and would otherwise
    // reach the next test.
    void init() { mcparser::reset_parser_module(); }

    // Value and result code of parse_expression. A tolerance of 0 asks for the exact double.
    void parse_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("tolerance");

        auto row = [](const char* name, const QString& expr, double value, int code,
                      double tolerance = 0.0) {
            QTest::newRow(name) << expr << value << code << tolerance;
        };
        // Empty texts and blanks.
        row("empty", "", 0, 9);
        row("three blanks", "   ", 0, 9);
        // Blanks are dropped even between digits, so "2 3" reads as 23.
        row("blank inside a number", "2 3", 23, 1);
        row("tab is a bad token", "\t1", 0, 0);
        // Precedence and associativity.
        row("product before sum", "1+2*3", 7, 2);
        row("left-assoc minus", "10-4-3", 3, 1);
        row("left-assoc divide", "64/4/2", 8, 2);
        row("parentheses", "(1+2)*3", 9, 2);
        row("right-assoc power", "2^3^2", 512, 1);
        // The unary minus is applied first, making this (-2)^2, and a negative base is refused
        // with code 5.
        row("minus binds before power", "-2^2", 0, 5);
        row("negative exponent", "2^-2", 0.25, 1);
        row("fractional exponent", "2^0.5", std::sqrt(2.0), 1, 1e-15);
        row("zero base", "0^2", 0, 5);
        row("negative base", "(-2)^2", 0, 5);
        // The limit is on exponent times ln(base): 39 * 2.3026 is about 89.8, above 88, while 38 *
        // 2.3026 is about 87.5 and passes.
        row("power beyond e^88", "10^39", 0, 5);
        row("power within e^88", "10^38", 1e38, 1, 1e24);
        // Unary minus.
        row("double minus", "--2", 0, 0);
        // One minus subtracts and the next negates, which is allowed, whereas two unary minuses in
        // a row are not.
        row("minus after minus", "2--2", 4, 1);
        row("minus after times", "2*-3", -6, 2);
        row("negated parentheses", "-(-2)", 2, 1);
        row("unary plus", "+2", 0, 0);
        // Numbers.
        row("comma is a point", "1,5", 1.5, 1);
        row("two points", "1.2.3", 0, 0);
        row("leading point", ".5", 0.5, 1);
        row("trailing point", "5.", 5, 1);
        row("lone point", ".", 0, 1);
        row("exponent", "1.5E+2", 150, 1);
        row("negative exponent literal", "25E-1", 2.5, 1);
        row("lower-case exponent", "1e5", 0, 0);
        row("exponent without digits", "1E", 0, 5);
        row("exponent sign without digits", "1E+", 0, 5);
        row("exponent out of range", "1E400", 0, 5);
        row("exponent underflow reads 0", "1E-400", 0, 1);
        // An exponent takes at most three digits, so this reads as 1E123 followed by a separate 4
        // with no operator between them.
        row("fourth exponent digit is a new token", "1E1234", 0, 0);
        // Division and math errors.
        row("divide by zero", "1/0", 0, 6);
        // The division alone would give code 6, but the stray parenthesis found later replaces it
        // with 0.
        row("syntax error wins", "1/0)", 0, 0);
        row("math error does not stop the parse", "1/0+2", 0, 6);
        row("overflowing product", "1E300*1E300", 0, 6);
        row("overflowing sum", "1E308+1E308", 0, 5);
        // Functions, in degrees.
        row("SIN 30", "SIN(30)", 0.49999999999986, 1, 0.5e-14);
        row("ATAN 1", "ATAN(1)", 45.000000000014, 1, 0.5e-12);
        row("COS 60", "COS(60)", 0.5, 1, 1e-12);
        row("TAN 45", "TAN(45)", 1.0, 1, 1e-12);
        row("COTAN 45", "COTAN(45)", 1.0, 1, 1e-12);
        row("COTAN 0", "COTAN(0)", 0, 5);
        row("ROUND half to even down", "ROUND(2.5)", 2, 1);
        row("ROUND half to even up", "ROUND(3.5)", 4, 1);
        row("ROUND negative half", "ROUND(-2.5)", -2, 1);
        row("ROUND bound", "ROUND(1E9)", 1e9, 1);
        row("ROUND beyond bound", "ROUND(1000000001)", 0, 5);
        row("TRUNC", "TRUNC(-2.7)", -2, 1);
        row("TRUNC beyond bound", "TRUNC(-1E10)", 0, 5);
        row("SQRT", "SQRT(16)", 4, 1);
        row("SQRT negative", "SQRT(-1)", 0, 5);
        row("SQR", "SQR(3)", 9, 1);
        row("SQR beyond bound", "SQR(2E18)", 0, 5);
        row("LN of 0", "LN(0)", 0, 5);
        row("LN of e", "LN(EXP(1))", 1, 1, 1e-15);
        // The result is near 1.65e38, where neighbouring doubles lie about 1.9e22 apart, so the
        // tolerance allows roughly five steps.
        row("EXP bound", "EXP(88)", std::exp(88.0), 1, 1e23);
        row("EXP beyond bound", "EXP(89)", 0, 5);
        row("ABS times", "ABS(-3)*2", 6, 2);
        row("lower-case function", "sin(30)", 0, 0);
        row("unknown function", "LOG(2)", 0, 0);
        row("function without parentheses", "SQRT 4", 0, 0);
        // Both names start with SQR, so the longer one must be recognised whole: 3 + 4 = 7.
        row("SQRT is not SQR T", "SQRT(9)+SQR(2)", 7, 1);
        row("colon", "1:2", 0, 0);
        row("dangling operator", "1+", 0, 0);
        row("empty parentheses", "()", 0, 0);
        // The 20-entry stack.
        row("17 nested pairs", nested(17, "1"), 1, 1);
        row("18 nested pairs", nested(18, "1"), 0, 0);
        // Power is right-associative, so nothing can be worked out before the last operand. Ten
        // operands and nine carets make 19 symbols, eleven and ten make 21.
        row("10 powers", power_chain(10), 1, 1);
        row("11 powers", power_chain(11), 0, 0);
    }

    void parse() {
        QFETCH(QString, expression);
        QFETCH(double, value);
        QFETCH(int, code);
        QFETCH(double, tolerance);
        // No expected code is -1, so a parser that fails to set the code is caught.
        qint16 result_code = -1;
        const double result = parse_expression(expression, result_code);
        QCOMPARE(int(result_code), code);
        if (tolerance == 0.0)
            QCOMPARE(result, value);
        else
            QVERIFY2(std::fabs(result - value) <= tolerance,
                     qPrintable(QString::number(result, 'g', 17)));
    }

    // The application's entry point: every failure reads as 0.
    void evaluate_turns_failures_into_zero() {
        const NumberFormatSettings dot{QLatin1Char('.'), QChar()};
        QCOMPARE(evaluate_expression("1234.50", dot), 1234.5);
        QCOMPARE(evaluate_expression("", dot), 0.0);
        QCOMPARE(evaluate_expression("1.2.3", dot), 0.0);
        QCOMPARE(evaluate_expression("1/0", dot), 0.0);
    }

    // A caller's comma separator still reads a "." as the decimal point, and the format stays
    // in force for later parses.
    void caller_format_is_kept() {
        QVERIFY(!mcparser::parser_module().use_caller_format);
        const NumberFormatSettings comma{QLatin1Char(','), QLatin1Char('.')};
        QCOMPARE(evaluate_expression("2.5*2", comma), 5.0);
        // The flag outlives the call that set it, so a later parse_expression, which takes no
        // format, runs under the caller's.
        QVERIFY(mcparser::parser_module().use_caller_format);
        QCOMPARE(mcparser::parser_module().parser_format.decimal_separator, QLatin1Char(','));
        qint16 code = 0;
        QCOMPARE(parse_expression("1,25+1", code), 2.25);
        QCOMPARE(int(code), 1);
    }

    // A failed parse leaves nothing behind for the next one.
    void each_parse_starts_clean() {
        qint16 code = 0;
        // Thirty pairs are well past the 17 that fit, so this parse stops with a full stack. The
        // parses that follow would go wrong if entries, the math error or the code 2 were carried
        // over.
        parse_expression(nested(30, "1"), code);
        QCOMPARE(int(code), 0);
        parse_expression("1/0", code);
        QCOMPARE(int(code), 6);
        QCOMPARE(parse_expression("1*2+3", code), 5.0);
        QCOMPARE(int(code), 2);
        QCOMPARE(parse_expression("4", code), 4.0);
        QCOMPARE(int(code), 1);
    }
};

LEDGERWICK_TEST_MAIN(TestMCPARSER)
#include "test_MCPARSER.moc"
