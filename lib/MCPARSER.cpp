#include "MCPARSER.h"

#include <charconv>
#include <cmath>
#include <string>

namespace mcparser {

namespace {

// Grammar symbols on the left of the rules.
enum Nonterminal { nt_S, nt_E, nt_T, nt_F, nt_G, nt_P };

struct Rule {
    Nonterminal lhs;
    int length; // symbols on the right
};

// 0 S -> E end        1 E -> E + T     2 E -> E - T    3 E -> T
// 4 T -> T * F        5 T -> T / F     6 T -> F        7 F -> G ^ F
// 8 F -> G            9 G -> - P      10 G -> P       11 P -> number
// 12 P -> ( E )      13 P -> function ( E )
constexpr Rule rules[] = {
    {nt_S, 2}, {nt_E, 3}, {nt_E, 3}, {nt_E, 1}, {nt_T, 3}, {nt_T, 3}, {nt_T, 1},
    {nt_F, 3}, {nt_F, 1}, {nt_G, 2}, {nt_G, 1}, {nt_P, 1}, {nt_P, 3}, {nt_P, 4},
};
constexpr int rule_count = sizeof(rules) / sizeof(rules[0]);

constexpr int token_kind_count = token_bad + 1;
constexpr int state_count = 26;

// One state of the LR(0) automaton: where each lookahead is shifted to, the rule it reduces
// on every other lookahead (or -1: anything else is a syntax error), and whether it accepts
// on the end token.
struct StateActions {
    std::array<qint8, token_kind_count> shift;
    qint8 reduce;
    bool accept;
};

struct ShiftEntry {
    TokenKind token;
    qint8 to;
};

constexpr StateActions make_state(std::initializer_list<ShiftEntry> shifts, int reduce,
                                  bool accept = false) {
    StateActions s{};
    for (auto& cell : s.shift)
        cell = -1;
    for (const ShiftEntry& e : shifts)
        s.shift[e.token] = e.to;
    s.reduce = static_cast<qint8>(reduce);
    s.accept = accept;
    return s;
}

// A state that expects an operand: a number, "(" or a function name, and a unary minus
// unless one was just read.
constexpr StateActions operand_state(bool minus_allowed) {
    StateActions s =
        make_state({{token_number, 7}, {token_left_paren, 8}, {token_function, 9}}, -1);
    if (minus_allowed)
        s.shift[token_minus] = 5;
    return s;
}

// The item sets, numbered as the comments say:
//  0 start                    1 S -> E . end, E -> E . +/- T
//  2 E -> T . and T -> T . */ F              3 T -> F .
//  4 F -> G . ^ F and F -> G .               5 G -> - . P
//  6 G -> P .                 7 P -> number .            8 P -> ( . E )
//  9 P -> function . ( E )   10 E -> E + . T            11 E -> E - . T
// 12 T -> T * . F            13 T -> T / . F            14 F -> G ^ . F
// 15 G -> - P .              16 P -> ( E . )            17 P -> function ( . E )
// 18 E -> E + T .            19 E -> E - T .            20 T -> T * F .
// 21 T -> T / F .            22 F -> G ^ F .            23 P -> ( E ) .
// 24 P -> function ( E . )   25 P -> function ( E ) .
const std::array<StateActions, state_count> actions = {
    operand_state(true),                                                            // 0
    make_state({{token_plus, 10}, {token_minus, 11}}, -1, true),                    // 1
    make_state({{token_times, 12}, {token_divide, 13}}, 3),                         // 2
    make_state({}, 6),                                                              // 3
    make_state({{token_power, 14}}, 8),                                             // 4
    operand_state(false),                                                           // 5
    make_state({}, 10),                                                             // 6
    make_state({}, 11),                                                             // 7
    operand_state(true),                                                            // 8
    make_state({{token_left_paren, 17}}, -1),                                       // 9
    operand_state(true),                                                            // 10
    operand_state(true),                                                            // 11
    operand_state(true),                                                            // 12
    operand_state(true),                                                            // 13
    operand_state(true),                                                            // 14
    make_state({}, 9),                                                              // 15
    make_state({{token_right_paren, 23}, {token_plus, 10}, {token_minus, 11}}, -1), // 16
    operand_state(true),                                                            // 17
    make_state({{token_times, 12}, {token_divide, 13}}, 1),                         // 18
    make_state({{token_times, 12}, {token_divide, 13}}, 2),                         // 19
    make_state({}, 4),                                                              // 20
    make_state({}, 5),                                                              // 21
    make_state({}, 7),                                                              // 22
    make_state({}, 12),                                                             // 23
    make_state({{token_right_paren, 25}, {token_plus, 10}, {token_minus, 11}}, -1), // 24
    make_state({}, 13),                                                             // 25
};

// The state after a nonterminal, from the state that was on top once the rule's entries were
// popped; -1 where the automaton never goes.
int goto_table(Nonterminal lhs, int from) {
    switch (lhs) {
    case nt_E:
        return from == 0 ? 1 : from == 8 ? 16 : from == 17 ? 24 : -1;
    case nt_T:
        switch (from) {
        case 0:
        case 8:
        case 17:
            return 2;
        case 10:
            return 18;
        case 11:
            return 19;
        default:
            return -1;
        }
    case nt_F:
        switch (from) {
        case 0:
        case 8:
        case 10:
        case 11:
        case 17:
            return 3;
        case 12:
            return 20;
        case 13:
            return 21;
        case 14:
            return 22;
        default:
            return -1;
        }
    case nt_G:
        switch (from) {
        case 0:
        case 8:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 17:
            return 4;
        default:
            return -1;
        }
    case nt_P:
        switch (from) {
        case 0:
        case 8:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 17:
            return 6;
        case 5:
            return 15;
        default:
            return -1;
        }
    case nt_S:
        break;
    }
    return -1;
}

// Names in the order they are tried: "SQRT" before "SQR" so that SQRT( is never SQR T.
const char* const function_names[] = {"ABS", "ATAN",  "TAN", "COTAN", "COS", "EXP",
                                      "LN",  "ROUND", "SIN", "SQRT",  "SQR", "TRUNC"};

bool is_ascii_digit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool is_ascii_letter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// Decimal exponent of the leading digit of a decimal literal (digits, at most one point, an
// optional E exponent); decides whether an out-of-range literal is too large or too small.
int leading_magnitude(const std::string& literal) {
    const size_t e = literal.find('E');
    const std::string mantissa = literal.substr(0, e);
    int exponent = 0;
    if (e != std::string::npos)
        exponent = std::atoi(literal.c_str() + e + 1);
    const size_t point = mantissa.find('.');
    const size_t int_end = point == std::string::npos ? mantissa.size() : point;
    for (size_t i = 0; i < mantissa.size(); ++i) {
        const char c = mantissa[i];
        if (c >= '1' && c <= '9') {
            const int position =
                i < int_end ? static_cast<int>(int_end - i) - 1 : -static_cast<int>(i - int_end);
            return position + exponent;
        }
    }
    return -100000; // zero
}

// Converts a number's text as a decimal literal whose decimal point is `point`; false when
// the text is not a literal or its value lies beyond the double range.
bool convert_literal(const QString& text, QChar point, double& value) {
    std::string literal;
    literal.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        if (c == point)
            literal.push_back('.');
        else if (is_ascii_digit(c) || c == QLatin1Char('E') || c == QLatin1Char('+') ||
                 c == QLatin1Char('-'))
            literal.push_back(static_cast<char>(c.unicode()));
        else
            return false;
    }
    if (literal.empty() || literal.front() == '+' || literal.front() == '-')
        return false;
    double result = 0.0;
    const char* first = literal.data();
    const char* last = first + literal.size();
    const auto [end, ec] = std::from_chars(first, last, result, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        if (leading_magnitude(literal) > 0)
            return false; // too large for a double
        value = 0.0;      // too small: reads as 0
        return true;
    }
    if (ec != std::errc() || end != last || !std::isfinite(result))
        return false;
    value = result;
    return true;
}

bool convert_number(const QString& text, double& value) {
    ParserModule& m = parser_module();
    if (!m.use_caller_format)
        return convert_literal(text, QLatin1Char('.'), value);
    QChar separator = m.parser_format.decimal_separator;
    if (separator.isNull())
        separator = QLatin1Char('.');
    QString local = text;
    if (separator != QLatin1Char('.'))
        local.replace(QLatin1Char('.'), separator);
    return convert_literal(local, separator, value);
}

// Stores a computed value, rounded to a double; a result outside the double range is a math
// error and leaves the current value as it was.
void set_result(long double result) {
    ParserModule& m = parser_module();
    const double value = static_cast<double>(result);
    if (!std::isfinite(value)) {
        m.math_error = true;
        return;
    }
    m.current_token.VALUE = value;
}

// Nearest integer, a half going to the even neighbour, whatever the rounding mode.
long double round_half_even(long double x) {
    const long double below = std::floor(x);
    const long double fraction = x - below;
    if (fraction > 0.5L)
        return below + 1;
    if (fraction < 0.5L)
        return below;
    return std::fmod(below, 2.0L) == 0 ? below : below + 1;
}

// The value of a named function; false for a domain or range error.
bool apply_function(const QString& name, long double x, long double& result) {
    const long double k = degrees_per_radian;
    if (name == QLatin1String("ABS"))
        result = std::fabs(x);
    else if (name == QLatin1String("ATAN"))
        result = std::atan(x) * k;
    else if (name == QLatin1String("TAN"))
        result = std::tan(x / k);
    else if (name == QLatin1String("COTAN"))
        result = 1.0L / std::tan(x / k); // a tangent of 0 gives an infinity: a math error
    else if (name == QLatin1String("COS"))
        result = std::cos(x / k);
    else if (name == QLatin1String("SIN"))
        result = std::sin(x / k);
    else if (name == QLatin1String("EXP")) {
        if (x < -88 || x > 88)
            return false;
        result = std::exp(x);
    } else if (name == QLatin1String("LN")) {
        if (x <= 0)
            return false;
        result = std::log(x);
    } else if (name == QLatin1String("ROUND")) {
        if (x < -1e9L || x > 1e9L)
            return false;
        result = round_half_even(x);
    } else if (name == QLatin1String("TRUNC")) {
        if (x < -1e9L || x > 1e9L)
            return false;
        result = std::trunc(x);
    } else if (name == QLatin1String("SQRT")) {
        if (x < 0)
            return false;
        result = std::sqrt(x);
    } else if (name == QLatin1String("SQR")) {
        if (x < -1e18L || x > 1e18L)
            return false;
        result = x * x;
    } else {
        return false;
    }
    return true;
}

} // namespace

ParserModule& parser_module() {
    static ParserModule module;
    return module;
}

void reset_parser_module() {
    parser_module() = ParserModule();
}

QString strip_spaces(const QString& text) {
    QString result = text;
    result.remove(QLatin1Char(' '));
    return result;
}

bool match_function_name(const QString& name) {
    ParserModule& m = parser_module();
    if (!m.parser_input.startsWith(name))
        return false;
    m.current_token.FuncName = name;
    m.parser_input.remove(0, name.size());
    return true;
}

qint16 next_token() {
    ParserModule& m = parser_module();
    QString& input = m.parser_input;
    if (input.isEmpty())
        return token_end;
    if (input.front() == QLatin1Char('.'))
        input.prepend(QLatin1Char('0'));
    const QChar first = input.front();

    if (is_ascii_digit(first)) {
        const qsizetype size = input.size();
        qsizetype i = 0;
        bool point = false;
        while (i < size && (is_ascii_digit(input[i]) || (input[i] == QLatin1Char('.') && !point))) {
            if (input[i] == QLatin1Char('.'))
                point = true;
            ++i;
        }
        if (i < size && input[i] == QLatin1Char('E')) {
            ++i;
            if (i < size && (input[i] == QLatin1Char('+') || input[i] == QLatin1Char('-')))
                ++i;
            for (int digits = 0; digits < 3 && i < size && is_ascii_digit(input[i]); ++digits)
                ++i;
        }
        const QString text = input.left(i);
        input.remove(0, i);
        double value = 0.0;
        if (convert_number(text, value))
            m.current_token.VALUE = value;
        else
            m.math_error = true;
        return token_number;
    }

    if (is_ascii_letter(first)) {
        for (const char* name : function_names) {
            if (match_function_name(QLatin1String(name)))
                return token_function;
        }
        input.remove(0, 1);
        return token_bad;
    }

    input.remove(0, 1);
    switch (first.unicode()) {
    case '+':
        return token_plus;
    case '-':
        return token_minus;
    case '*':
        m.mul_div_seen = true;
        return token_times;
    case '/':
        m.mul_div_seen = true;
        return token_divide;
    case '^':
        return token_power;
    case '(':
        return token_left_paren;
    case ')':
        return token_right_paren;
    default:
        return token_bad;
    }
}

void push_token(const TokenRec& token) {
    ParserModule& m = parser_module();
    if (m.stack_top >= parser_stack_size) {
        m.token_error = true;
        return;
    }
    m.parser_stack[m.stack_top] = token;
    ++m.stack_top;
}

TokenRec pop_token() {
    ParserModule& m = parser_module();
    if (m.stack_top == 0) {
        m.token_error = true; // the automaton never gets here
        return TokenRec();
    }
    --m.stack_top;
    return m.parser_stack[m.stack_top];
}

void shift_token(quint8 state) {
    ParserModule& m = parser_module();
    m.current_token.State = state;
    push_token(m.current_token);
    m.token_type = next_token();
}

quint8 goto_state(int rule) {
    ParserModule& m = parser_module();
    const int from = m.stack_top > 0 ? m.parser_stack[m.stack_top - 1].State : -1;
    const int to = rule >= 0 && rule < rule_count ? goto_table(rules[rule].lhs, from) : -1;
    if (to < 0) {
        m.token_error = true;
        return 0;
    }
    return static_cast<quint8>(to);
}

void reduce_production(int rule) {
    ParserModule& m = parser_module();
    switch (rule) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 7: {
        const TokenRec right = pop_token();
        pop_token();
        const TokenRec left = pop_token();
        const long double x = left.VALUE;
        const long double y = right.VALUE;
        if (rule == 1) {
            set_result(x + y);
        } else if (rule == 2) {
            set_result(x - y);
        } else if (rule == 4) {
            set_result(x * y);
        } else if (rule == 5) {
            if (y == 0)
                m.math_error = true;
            else
                set_result(x / y);
        } else {
            // x^y as e^(y ln x): only positive bases, and no result beyond e^88.
            if (x <= 0) {
                m.math_error = true;
            } else {
                const long double exponent = y * std::log(x);
                if (exponent < -88 || exponent > 88)
                    m.math_error = true;
                else
                    set_result(std::exp(exponent));
            }
        }
        break;
    }
    case 9: {
        const TokenRec primary = pop_token();
        pop_token();
        set_result(-static_cast<long double>(primary.VALUE));
        break;
    }
    case 12: {
        pop_token();
        const TokenRec inner = pop_token();
        pop_token();
        set_result(inner.VALUE);
        break;
    }
    case 13: {
        pop_token();
        const TokenRec argument = pop_token();
        pop_token();
        const TokenRec function = pop_token();
        long double result = 0;
        if (apply_function(function.FuncName, argument.VALUE, result))
            set_result(result);
        else
            m.math_error = true;
        break;
    }
    default: // 3, 6, 8, 10, 11: the value passes through unchanged
        m.current_token = pop_token();
        break;
    }
    m.current_token.State = goto_state(rule);
    if (!m.token_error)
        push_token(m.current_token);
}

} // namespace mcparser

double parse_expression(const QString& expression, qint16& result_code) {
    using namespace mcparser;
    ParserModule& m = parser_module();

    QString text = expression;
    if (text.contains(QLatin1Char(' ')))
        text = strip_spaces(text);
    if (text.isEmpty()) {
        result_code = parse_empty;
        return 0.0;
    }
    text.replace(QLatin1Char(','), QLatin1Char('.'));

    m.token_error = false;
    m.math_error = false;
    m.stack_top = 0;
    m.current_token = TokenRec();
    m.parser_input = text;
    push_token(TokenRec()); // the bottom entry: state 0, value 0
    m.token_type = next_token();
    m.mul_div_seen = false;

    while (!m.token_error) {
        const StateActions& state = actions[m.parser_stack[m.stack_top - 1].State];
        if (state.accept && m.token_type == token_end)
            break;
        const int to = state.shift[m.token_type];
        if (to >= 0)
            shift_token(static_cast<quint8>(to));
        else if (state.reduce >= 0)
            reduce_production(state.reduce);
        else
            m.token_error = true;
    }

    if (m.token_error) {
        result_code = parse_syntax_error;
        return 0.0;
    }
    result_code = m.mul_div_seen ? parse_value_mul_div : parse_value;
    if (m.math_error) {
        result_code = static_cast<qint16>(result_code + 4);
        return 0.0;
    }
    return m.parser_stack[m.stack_top - 1].VALUE;
}

double evaluate_expression(const QString& expression, const NumberFormatSettings& format) {
    mcparser::ParserModule& m = mcparser::parser_module();
    m.parser_format = format;
    m.use_caller_format = true;
    qint16 result_code = 0;
    return parse_expression(expression, result_code);
}
