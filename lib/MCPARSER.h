#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <array>

// Arithmetic expression evaluator: decimal numbers with an optional exponent, + - * / ^,
// parentheses, a unary minus and twelve named functions (angles in degrees). A table-driven
// shift-reduce parser that computes each sub-expression when it reduces it.
//
// The evaluator keeps its state in one object (below), so it is not re-entrant: call it from
// the UI thread only.

// The number-format settings that numbers are converted under; only the decimal separator
// matters to the evaluator. A null separator stands for ".".
struct NumberFormatSettings {
    QChar decimal_separator;
    QChar thousand_separator;
};

// Result codes of parse_expression.
enum ParseResult : qint16 {
    parse_syntax_error = 0,  // syntax error or stack overflow; wins over a math error
    parse_value = 1,         // a value, no "*" or "/" was scanned
    parse_value_mul_div = 2, // a value, a "*" or "/" was scanned
    parse_math_error = 5,    // domain or range error, no "*" or "/" scanned
    parse_math_error_mul_div = 6,
    parse_empty = 9, // nothing but blanks
};

// Evaluates the text under the given format and returns its value; an empty text, a syntax
// error and a math error all give 0. From the first call on, numbers are converted under the
// format of the latest call.
double evaluate_expression(const QString& expression, const NumberFormatSettings& format);

// Evaluates the text and reports how it went in result_code (see ParseResult). The value is 0
// unless the code is 1 or 2.
double parse_expression(const QString& expression, qint16& result_code);

namespace mcparser {

// One entry of the parse stack; also the record the scanner builds the current token in.
struct TokenRec {
    quint8 State = 0;
    double VALUE = 0.0;
    quint16 Row = 0; // cell references are not part of this evaluator: never set or read
    quint16 Col = 0;
    QString FuncName;
};

enum TokenKind : qint16 {
    token_number,
    token_function,
    token_plus,
    token_minus,
    token_times,
    token_divide,
    token_power,
    token_left_paren,
    token_right_paren,
    token_end,
    token_bad,
};

constexpr int parser_stack_size = 20;
// Degrees per radian, deliberately this rounded value: results of the angle functions are
// defined with it.
constexpr long double degrees_per_radian = 57.2957795131L;

// Everything the evaluator remembers, in one place.
struct ParserModule {
    std::array<TokenRec, parser_stack_size> parser_stack; // entries 1 to 20 in use order
    quint16 stack_top = 0;                                // entries in use, 0 to 20
    TokenRec current_token;
    qint16 token_type = token_end; // kind of the lookahead token
    QString parser_input;          // what is not yet scanned
    bool token_error = false;      // syntax error or stack overflow
    bool math_error = false;       // domain or range error, or a number that does not convert
    bool mul_div_seen = false;
    NumberFormatSettings parser_format;
    bool use_caller_format = false; // set by the first evaluate_expression, never cleared
};

// The evaluator's one state object.
ParserModule& parser_module();
// Back to the start-of-program state (tests use it to see the behaviour before the first
// evaluate_expression).
void reset_parser_module();

// The steps of the parser.
QString strip_spaces(const QString& text);
bool match_function_name(const QString& name);
qint16 next_token();
void push_token(const TokenRec& token);
TokenRec pop_token();
void shift_token(quint8 state);
quint8 goto_state(int rule);
void reduce_production(int rule);

} // namespace mcparser
