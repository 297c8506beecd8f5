// Check numbers, page counts and dates.
#include "LedgerwickOps.h"

#include <algorithm>
#include <limits>

namespace {

// The text as a signed 32-bit integer: leading blanks, an optional sign, at least one digit
// and nothing after them.
std::optional<qint32> read_int32(const QString& text) {
    qsizetype i = 0;
    const qsizetype size = text.size();
    // Only the space character is skipped, so a leading tab fails at the digit test, as does a
    // blank after the number.
    while (i < size && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < size && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Empty text, blanks alone and a lone sign all end here, so the loop below has at least one
    // character to read.
    if (i == size)
        return std::nullopt;
    qint64 value = 0;
    for (; i < size; ++i) {
        if (!is_ascii_digit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - '0');
        // The limit is one past the largest value because the sign is applied later: 2147483648 is
        // still needed for -2147483648. Stopping here also keeps the 64-bit sum from overflowing,
        // however many digits follow.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Without a minus sign, 2147483648 gets through the loop and is refused here.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(value);
}

} // namespace

// =============================================================================================
// Check numbers and dates
// =============================================================================================

namespace {

QString two_digits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A date written with the letters "dd", "mm" and "yyyy"; any other character stands for
// itself.
QString write_date(const QDate& date, const QString& pattern) {
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        // The longest mark is tried first. Near the end of the pattern mid() returns fewer
        // characters, which simply do not match.
        if (pattern.mid(i, 4) == QLatin1String("yyyy")) {
            out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            i += 4;
        } else if (pattern.mid(i, 2) == QLatin1String("mm")) {
            out += two_digits(date.month());
            i += 2;
        } else if (pattern.mid(i, 2) == QLatin1String("dd")) {
            out += two_digits(date.day());
            i += 2;
        } else {
            out += pattern[i];
            ++i;
        }
    }
    return out;
}

// An empty part is refused too, and the message names both the part and the whole text it came
// from.
int strict_integer(const QString& part, const QString& whole) {
    const std::optional<qint32> value = read_int32(part);
    if (!value)
        throw LedgerwickError(
            QStringLiteral("'%1' is not a valid date: '%2' is not a valid integer value")
                .arg(whole, part));
    return *value;
}

QDate make_date(int year, int month, int day, const QString& whole) {
    const QDate date(year, month, day);
    // QDate also takes negative years and years past 9999, which would not fit the four places
    // write_date gives a year.
    if (year < 1 || year > 9999 || !date.isValid())
        throw LedgerwickError(QStringLiteral("'%1' is not a valid date").arg(whole));
    return date;
}

} // namespace

// Text that is no number, or is out of range, gives the same 0 as a written "0"; callers cannot
// tell them apart.
qint32 to_int_or_zero(const QString& text) {
    return read_int32(text).value_or(0);
}

QString increment_check_number(const QString& number_text) {
    // The sum is made in 64 bits, so "2147483647" gives "2147483648" instead of overflowing.
    // Unreadable text counts as 0 and gives "1".
    const qint64 next = qint64(to_int_or_zero(number_text)) + 1;
    return QString::number(next);
}

qint64 read_check_number(const QString& text) {
    if (const std::optional<qint32> value = read_int32(text))
        return *value;
    // Past the 32-bit range: leading blanks, an optional plus sign and digits to the end still
    // name a number.
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    if (i < text.size() && text[i] == QLatin1Char('+'))
        ++i;
    if (i == text.size())
        return 0;
    // A ceiling for very long digit strings: ten times it plus a digit still fits in 64 bits, and
    // once reached the value stays there. The result remains a huge number that range checks can
    // refuse, not one that has wrapped round.
    constexpr qint64 kHeld = 1'000'000'000'000'000;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        if (!is_ascii_digit(text[i]))
            return 0;
        value = std::min(value * 10 + (text[i].unicode() - '0'), kHeld);
    }
    return value;
}

std::optional<QString> numbers_past_largest(qint64 first, qint64 count) {
    // The last number used is first + count - 1, so a run ending exactly on the largest number
    // passes. BatchNumbering::counter() dereferences the result unchecked for a count of 1 past
    // the largest, so that case must keep returning text.
    if (count < 1 || first < 1 || first + count - 1 <= largest_check_number)
        return std::nullopt;
    const QString checks =
        count == 1 ? QStringLiteral("1 check") : QStringLiteral("%1 checks").arg(count);
    return QStringLiteral("Printing %1 from number %2 would pass %3, the largest check number. "
                          "Nothing was printed and no check number was used.\n\nSet the "
                          "account's next check number lower, or print fewer checks.")
        .arg(checks)
        .arg(first)
        .arg(largest_check_number);
}

QString format_check_number(qint32 number, int digits) {
    QString s = QString::number(number);
    // The width includes the sign: -42 with 5 digits becomes "-0042". A number already wider is
    // never cut.
    if (digits > 0 && digits > s.size()) {
        // Zeros go after a sign, so that the number keeps its meaning.
        const qsizetype at = number < 0 ? 1 : 0;
        s.insert(at, QString(digits - s.size(), QLatin1Char('0')));
    }
    return s;
}

int get_page_count(QString& pages_text) {
    const int n = to_int_or_zero(pages_text);
    // Zero and unreadable text both become one page, and the caller's text is rewritten to match
    // what is returned.
    if (n == 0) {
        pages_text = QStringLiteral("1");
        return 1;
    }
    return n;
}

// An unknown format falls back to month first, the same fallback parse_check_date uses, so a date
// written here reads back the same.
QString check_date_pattern(int date_format) {
    switch (date_format) {
    case day_first_format:
        return QStringLiteral("dd-mm-yyyy");
    case year_first_format:
        return QStringLiteral("yyyy-mm-dd");
    default:
        return QStringLiteral("mm-dd-yyyy");
    }
}

int date_format_of_radios(bool day_first, bool month_first, bool year_first) {
    if (day_first)
        return day_first_format;
    if (month_first)
        return month_first_format;
    if (year_first)
        return year_first_format;
    return month_first_format;
}

int date_format_for_radio(int stored) {
    return stored == day_first_format || stored == year_first_format ? stored : month_first_format;
}

QString format_date(int kind, const QDate& date, int date_format) {
    if (!date.isValid())
        return QString();
    // The date format matters only for the check date kind; other kinds get year-month-day
    // whatever the setting.
    const QString pattern =
        kind == check_date_kind ? check_date_pattern(date_format) : QStringLiteral("yyyy-mm-dd");
    return write_date(date, pattern);
}

QString db_date_to_check_date(const QString& text, int date_format) {
    if (text.isEmpty())
        return QString();
    const qsizetype first = text.indexOf(QLatin1Char('-'));
    if (first < 0)
        throw LedgerwickError(QStringLiteral("'%1' is not a valid date").arg(text));
    const QString year = text.left(first);
    const QString rest = text.mid(first + 1);
    // Only the first two hyphens split the text. In "2024-01-05-07" the day is "05-07", which
    // strict_integer refuses; in "2024-01" the day is empty and is refused as well.
    const qsizetype second = rest.indexOf(QLatin1Char('-'));
    const QString month = second < 0 ? rest : rest.left(second);
    const QString day = second < 0 ? QString() : rest.mid(second + 1);
    const QDate date = make_date(strict_integer(year, text), strict_integer(month, text),
                                 strict_integer(day, text), text);
    return format_date(check_date_kind, date, date_format);
}

QDate parse_check_date(const QString& text, int date_format) {
    // Empty parts are kept, so "1--2024" still has three parts and fails on the empty one in
    // strict_integer.
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 3)
        throw LedgerwickError(QStringLiteral("'%1' is not a valid date in the form %2")
                                  .arg(text, check_date_pattern(date_format)));
    const int a = strict_integer(parts[0], text);
    const int b = strict_integer(parts[1], text);
    const int c = strict_integer(parts[2], text);
    // Maps the three parts by position: "03-04-2024" is 3 April with day first and March 4 with
    // month first.
    switch (date_format) {
    case day_first_format:
        return make_date(c, b, a, text);
    case year_first_format:
        return make_date(a, b, c, text);
    default:
        return make_date(c, a, b, text);
    }
}
