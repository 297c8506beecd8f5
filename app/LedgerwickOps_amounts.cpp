// Amounts and figures: normalised amount text and the figures of a check.
#include "LedgerwickOps.h"

#include "LedgerwickTypes.h"
#include "MCPARSER.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

// =============================================================================================
// Amounts and figures
// =============================================================================================

namespace {

// Adds one to a string of decimal digits.
void increment_digits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// The value in fixed notation with two decimals and "." as the point, rounded half away from
// zero on its decimal expansion to 18 significant digits (so 0.125 gives 0.13, while 1.005,
// whose double lies below the half, gives 1.00).
QString fixed_two_decimals(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0.00");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, 17);
    const std::string text(buffer, result.ptr);
    // d.ddddddddddddddddde[+-]xx
    const size_t e = text.find('e');
    std::string significant = text.substr(0, 1) + text.substr(2, e - 2);
    const int exponent = std::stoi(text.substr(e + 1));

    std::string integer_part;
    std::string fraction;
    const int integer_digits = exponent + 1;
    const int count = static_cast<int>(significant.size());
    if (integer_digits <= 0) {
        integer_part = "0";
        fraction = std::string(static_cast<size_t>(-integer_digits), '0') + significant;
    } else if (integer_digits >= count) {
        integer_part = significant + std::string(static_cast<size_t>(integer_digits - count), '0');
    } else {
        integer_part = significant.substr(0, static_cast<size_t>(integer_digits));
        fraction = significant.substr(static_cast<size_t>(integer_digits));
    }
    fraction.resize(std::max<size_t>(fraction.size(), 3), '0');

    std::string cents = integer_part + fraction.substr(0, 2);
    if (fraction[2] >= '5')
        increment_digits(cents);
    std::string dollars = cents.substr(0, cents.size() - 2);
    const size_t first = dollars.find_first_not_of('0');
    dollars = first == std::string::npos ? "0" : dollars.substr(first);
    const std::string written = dollars + "." + cents.substr(cents.size() - 2);
    const bool zero = written == "0.00";
    return QString::fromLatin1((value < 0 && !zero ? "-" : "") + written);
}

// Digits with at most one point whose dollars (leading zeros aside) run past what a check can
// carry in words, written digit for digit with the cents cut to two. A double cannot hold such
// an amount (400 digits would read as 0.00), and the program refuses to print it anyway, so it
// keeps every digit for the refusal to see.
std::optional<QString> beyond_words(const QString& kept) {
    const qsizetype point = kept.indexOf(QLatin1Char('.'));
    if (point >= 0 && kept.indexOf(QLatin1Char('.'), point + 1) >= 0)
        return std::nullopt; // not one number
    QString dollars = point < 0 ? kept : kept.left(point);
    while (dollars.startsWith(QLatin1Char('0')))
        dollars.remove(0, 1);
    if (dollars.size() <= max_dollar_digits)
        return std::nullopt;
    return dollars + QLatin1Char('.') + fix_cents(point < 0 ? QString() : kept.mid(point + 1));
}

// Digits with at most one point to normalised amount text.
QString normalize_digits(const QString& kept) {
    if (const std::optional<QString> huge = beyond_words(kept))
        return *huge;
    const NumberFormat& format = state().number_format;
    const double value = evaluate_expression(
        kept, NumberFormatSettings{format.decimal_separator, format.thousand_separator});
    return fixed_two_decimals(value);
}

bool all_ascii_digits(const QString& text) {
    return std::all_of(text.begin(), text.end(), is_ascii_digit);
}

// Whether the separator is a blank of some width: users type it as a plain blank.
bool is_blank_separator(const QString& separator) {
    return separator.size() == 1 &&
           (separator[0] == QLatin1Char(' ') || separator[0] == QChar(0x00A0) ||
            separator[0] == QChar(0x202F));
}

// The dollar digits of an amount's whole part: plain digits, or groups of three after a first
// group of one to three, joined by the locale's thousands separator. Nothing for anything else.
std::optional<QString> grouped_dollars(QString whole, const QString& group) {
    if (all_ascii_digits(whole))
        return whole;
    if (group.isEmpty())
        return std::nullopt;
    if (is_blank_separator(group)) {
        for (QChar blank : {QChar(0x0020), QChar(0x00A0), QChar(0x202F)})
            whole.replace(blank, group[0]);
    }
    const QStringList groups = whole.split(group);
    QString digits;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QString& part = groups[i];
        const bool fits = i == 0 ? part.size() >= 1 && part.size() <= 3 : part.size() == 3;
        if (!fits || !all_ascii_digits(part))
            return std::nullopt;
        digits += part;
    }
    return digits;
}

} // namespace

void set_decimal_point() {
    state().number_format.decimal_separator = QLatin1Char('.');
}

QString normalize_amount(const QString& amount) {
    if (amount.isEmpty())
        return QString();
    const QLocale locale;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();

    QString text = amount;
    if (!decimal.isEmpty()) {
        const qsizetype at = text.lastIndexOf(decimal);
        if (at >= 0)
            text.replace(at, decimal.size(), QLatin1String("."));
    }
    // Thousands separators count only before the decimal point; a text without a point keeps
    // them, and they go below with every other character that is not a digit.
    const qsizetype point = text.lastIndexOf(QLatin1Char('.'));
    if (point > 0 && !group.isEmpty()) {
        QString head = text.left(point);
        head.remove(group);
        text = head + text.mid(point);
    }

    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (is_ascii_digit(c) || c == QLatin1Char('.'))
            kept.append(c);
    }
    if (kept.isEmpty())
        return QString();
    return normalize_digits(kept);
}

std::optional<QString> read_plain_amount(const QString& text, const QLocale& locale) {
    QString amount = text.trimmed();
    if (amount.isEmpty())
        return QString();
    // The box holds this form after every print and every payee it loads, in any locale; no
    // locale writes an amount with exactly two digits after a thousands separator.
    static const QRegularExpression normalised(QStringLiteral("^(0|[1-9][0-9]*)\\.[0-9]{2}$"));
    if (normalised.match(amount).hasMatch())
        return amount;
    if (amount.startsWith(QLatin1Char('$')))
        amount = amount.mid(1).trimmed();

    const QString decimal = locale.decimalPoint();
    const qsizetype point = decimal.isEmpty() ? -1 : amount.indexOf(decimal);
    const QString whole = point < 0 ? amount : amount.left(point);
    const QString fraction = point < 0 ? QString() : amount.mid(point + decimal.size());
    if (!all_ascii_digits(fraction))
        return std::nullopt;
    const std::optional<QString> dollars = grouped_dollars(whole, locale.groupSeparator());
    if (!dollars || (dollars->isEmpty() && fraction.isEmpty()))
        return std::nullopt;
    return normalize_digits((dollars->isEmpty() ? QStringLiteral("0") : *dollars) +
                            QLatin1Char('.') +
                            (fraction.isEmpty() ? QStringLiteral("0") : fraction));
}

QString fix_cents(const QString& cents) {
    if (cents.isEmpty())
        return QStringLiteral("00");
    if (cents.size() == 1)
        return cents + QLatin1Char('0');
    return cents.left(2);
}

QString format_pay_amount(const QString& amount, bool asterisk) {
    if (amount.isEmpty())
        return QString();
    QString text = amount;
    text.remove(QLatin1Char('$'));
    text = normalize_amount(text);

    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString dollars = point < 0 ? text : text.left(point);
    const QString cents = fix_cents(point < 0 ? QString() : text.mid(point + 1));

    const QLocale locale;
    const QString group = locale.groupSeparator();
    // A separator before every group of three digits. Amounts reach the billions, and their
    // figures must read as plainly as the words do.
    for (qsizetype at = dollars.size() - 3; at > 0; at -= 3)
        dollars.insert(at, group);

    QString figures = dollars + locale.decimalPoint() + cents;
    if (asterisk)
        figures.prepend(QLatin1String("***"));
    return figures;
}

QString invalid_amount_text(const QString& text, const QLocale& locale) {
    return QStringLiteral("\"%1\" is not an amount. Type it as %2: digits, \"%3\" between "
                          "thousands and \"%4\" before the cents.")
        .arg(text, locale.toString(1234.56, 'f', 2), locale.groupSeparator(),
             locale.decimalPoint());
}
