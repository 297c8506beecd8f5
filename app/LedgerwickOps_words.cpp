// The written amount: the dollars in words, the cents and the asterisk fill.
#include "LedgerwickOps.h"

#include "LedgerwickTypes.h"

#include <algorithm>

// =============================================================================================
// Amount in words
// =============================================================================================

namespace {

const char* const unit_words[] = {"",     "ONE", "TWO",   "THREE", "FOUR",
                                  "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};
const char* const teen_words[] = {"TEN",     "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN",
                                  "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
const char* const tens_word_table[] = {"",      "",      "TWENTY",  "THIRTY", "FORTY",
                                       "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

// The value of a digit character, or -1.
int digit_value(QChar c) {
    return is_ascii_digit(c) ? c.unicode() - '0' : -1;
}

// The dollar digits of a normalised amount text.
QString dollar_part(const QString& normalised) {
    const qsizetype point = normalised.indexOf(QLatin1Char('.'));
    return point < 0 ? normalised : normalised.left(point);
}

// The dollars in words. The digits are walked from the left; the place p of a digit counts
// from the right (1 units, 2 tens, 3 hundreds, ...). The groups of thousands, millions and
// billions are each spoken as a hundreds digit and a two-digit pair, the pair followed by the
// group's name; the skip flags tell the next lower place to stay silent when a place has
// already spoken for it. Every walk leaves the flags cleared.
QString dollar_words(const QString& digits) {
    LedgerwickState& s = state();
    s.skip_thousands_digit = false;
    s.skip_hundreds_digit = false;
    s.skip_tens_digit = false;
    s.skip_units_digit = false;

    const int length = static_cast<int>(digits.size());
    auto digit_at = [&](int place) -> QString {
        return place >= 1 && place <= length ? QString(digits[length - place])
                                             : QStringLiteral("0");
    };
    auto all_zero = [&](int low, int high) {
        for (int place = low; place <= high; ++place) {
            if (digit_at(place) != QLatin1String("0"))
                return false;
        }
        return true;
    };
    const QString zero = QStringLiteral("0");

    QString words;
    for (int place = length; place >= 1; --place) {
        const QString digit = digit_at(place);
        const QString next = digit_at(place - 1);
        switch (place) {
        case 12:
        case 9:
        case 6:
            words += QLatin1Char(' ') + hundreds_words(digit);
            break;
        case 11:
        case 8:
        case 5: {
            // The pair of this place and the next, then the group's name unless the whole
            // group is zero.
            words += digit != zero ? tens_words(digit + next) : ones_word(next);
            if (!all_zero(place - 1, place + 1)) {
                words += place == 11  ? QLatin1String(" BILLION ")
                         : place == 8 ? QLatin1String(" MILLION ")
                                      : QLatin1String(" THOUSAND ");
            }
            if (place == 5)
                s.skip_thousands_digit = true;
            break;
        }
        case 10:
            // Spoken on its own only when it leads; otherwise the pair above spoke for it.
            if (length == 10)
                words += QLatin1Char(' ') + billion_words(digit);
            break;
        case 7:
            if (length == 7)
                words += QLatin1Char(' ') + million_words(digit);
            break;
        case 4:
            if (!s.skip_thousands_digit) {
                words += QLatin1Char(' ') + thousand_words(digit);
                if (next == zero)
                    s.skip_hundreds_digit = true;
            }
            s.skip_thousands_digit = false;
            break;
        case 3:
            if (!s.skip_hundreds_digit)
                words += QLatin1Char(' ') + hundreds_words(digit);
            if (next == zero)
                s.skip_tens_digit = true;
            s.skip_hundreds_digit = false;
            break;
        case 2:
            if (!s.skip_tens_digit && digit != zero) {
                words += QLatin1Char(' ') + tens_words(digits.right(2));
                s.skip_units_digit = true;
            }
            if (next == zero)
                s.skip_units_digit = true;
            s.skip_tens_digit = false;
            break;
        case 1:
            if (!s.skip_units_digit)
                words += QLatin1Char(' ') + ones_word(digits);
            s.skip_units_digit = false;
            break;
        default:
            break; // longer amounts are refused before the walk
        }
    }
    return words;
}

} // namespace

QString ones_word(const QString& text) {
    if (text.isEmpty())
        return QString();
    const int d = digit_value(text.back());
    return d > 0 ? QLatin1String(unit_words[d]) : QString();
}

QString tens_words(const QString& digits) {
    if (digits.isEmpty())
        return QString();
    const int first = digit_value(digits[0]);
    if (first == 1) {
        const int second = digits.size() > 1 ? digit_value(digits[1]) : -1;
        return second >= 0 ? QLatin1String(teen_words[second]) : QString();
    }
    if (first < 2)
        return QString();
    QString words = QLatin1String(tens_word_table[first]);
    if (digits.size() > 1)
        words += QLatin1Char(' ') + ones_word(digits.mid(1, 1));
    return words;
}

QString hundreds_words(const QString& digit) {
    const QString unit = ones_word(digit);
    return unit.isEmpty() ? QString() : unit + QLatin1String(" HUNDRED ");
}

QString thousand_words(const QString& digit) {
    const QString unit = ones_word(digit);
    return unit.isEmpty() ? QString() : unit + QLatin1String(" THOUSAND");
}

QString million_words(const QString& digit) {
    const QString unit = ones_word(digit);
    return unit.isEmpty() ? QString() : unit + QLatin1String(" MILLION");
}

QString billion_words(const QString& digit) {
    const QString unit = ones_word(digit);
    return unit.isEmpty() ? QString() : unit + QLatin1String(" BILLION");
}

bool amount_too_large(const QString& amount) {
    QString text = amount;
    text.remove(QLatin1Char('$'));
    return dollar_part(normalize_amount(text)).size() > max_dollar_digits;
}

QString asterisk_fill(const QString& line, const std::optional<WrittenAmountBox>& box) {
    if (!box || !box->asterisks_that_fit)
        return line;
    // A written-amount line is a few hundred characters at most; the bound keeps a broken
    // template from asking for more.
    const int count = std::clamp(box->asterisks_that_fit(line), 0, 4096);
    return line + QString(count, QLatin1Char('*'));
}

QString amount_in_words(const QString& amount, bool asterisk, std::optional<WrittenAmountBox> box) {
    if (amount.isEmpty())
        return QString();
    // The words are made from the same normalised text as the figures, so the two always
    // state the same amount.
    QString text = amount;
    text.remove(QLatin1Char('$'));
    text = normalize_amount(text);
    if (text.isEmpty())
        return QString();
    const QString dollars = dollar_part(text);
    // Never the words of another amount: the print paths refuse it by amount_too_large.
    if (dollars.size() > max_dollar_digits)
        return QStringLiteral("Amount Too Large");
    const QString cents = fix_cents(text.mid(dollars.size() + 1));

    const QString words = dollar_words(dollars);
    QString line;
    if (words == QLatin1String(" "))
        line = cents + QLatin1String("/100");
    else
        line = words + QLatin1String(" and ") + cents + QLatin1String("/100");
    return asterisk ? asterisk_fill(line, box) : line;
}

QStringList written_amount_variables() {
    return {QStringLiteral("WrittenAmount"), QStringLiteral("WrittenAmount2"),
            QStringLiteral("WrittenAmount3"), QStringLiteral("WrittenAmount4")};
}

namespace {

// The check of the page (1 to 4) whose amount in words a variable prints.
int check_of_written_amount(const QString& variable) {
    const QStringList names = written_amount_variables();
    for (int k = 0; k < names.size(); ++k)
        if (names[k].compare(variable, Qt::CaseInsensitive) == 0)
            return k + 1;
    return 1;
}

} // namespace

QString words_cut_message(const QList<CutWords>& cuts, const QString& template_name,
                          const std::array<qint32, 4>& numbers, const QString& outcome) {
    if (cuts.isEmpty() || cuts.front().variables.isEmpty())
        return QString();
    const CutWords& cut = cuts.front();
    const int check = check_of_written_amount(cut.variables.front());
    return QStringLiteral("The amount in words of check %1 on the page (check number %2) does "
                          "not fit its text object \"%3\" in the template \"%4\". %5 Make that "
                          "text object larger, or its font smaller, in the template designer.")
        .arg(check)
        .arg(numbers[size_t(check - 1)])
        .arg(cut.object, template_name, outcome);
}
