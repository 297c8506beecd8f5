// The written amount: the dollars in words, the cents and the asterisk fill.
#include "LedgerwickOps.h"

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
// group's name. A place that has already spoken for the next lower one tells it to stay
// silent; those marks belong to one walk, so the words of an amount never depend on the
// amount written before it.
class DollarWords {
public:
    explicit DollarWords(const QString& digits)
        : m_digits(digits), m_length(static_cast<int>(digits.size())) {}

    QString spoken() {
        QString words;
        for (int place = m_length; place >= 1; --place)
            words += place_words(place);
        return words;
    }

private:
    // The digit at a place, "0" beyond either end.
    QString digit_at(int place) const {
        return place >= 1 && place <= m_length ? QString(m_digits[m_length - place])
                                               : QStringLiteral("0");
    }

    bool all_zero(int low, int high) const {
        for (int place = low; place <= high; ++place) {
            if (digit_at(place) != QLatin1String("0"))
                return false;
        }
        return true;
    }

    QString place_words(int place) {
        switch (place) {
        case 12:
        case 9:
        case 6:
            return QLatin1Char(' ') + hundreds_words(digit_at(place));
        case 11:
        case 8:
        case 5:
            return group_pair(place);
        case 10:
            // Spoken on its own only when it leads; otherwise the pair above spoke for it.
            return m_length == 10 ? QLatin1Char(' ') + billion_words(digit_at(place)) : QString();
        case 7:
            return m_length == 7 ? QLatin1Char(' ') + million_words(digit_at(place)) : QString();
        case 4:
            return thousands_place();
        case 3:
            return hundreds_place();
        case 2:
            return tens_place();
        case 1:
            return units_place();
        default:
            return QString(); // longer amounts are refused before the walk
        }
    }

    // The pair of this place and the next, then the group's name unless the whole group is
    // zero. The thousands pair speaks for the thousands digit.
    QString group_pair(int place) {
        const QString digit = digit_at(place);
        const QString next = digit_at(place - 1);
        QString words = digit != zero() ? tens_words(digit + next) : ones_word(next);
        if (!all_zero(place - 1, place + 1)) {
            words += place == 11  ? QLatin1String(" BILLION ")
                     : place == 8 ? QLatin1String(" MILLION ")
                                  : QLatin1String(" THOUSAND ");
        }
        if (place == 5)
            m_skip_thousands_digit = true;
        return words;
    }

    QString thousands_place() {
        QString words;
        if (!m_skip_thousands_digit) {
            words = QLatin1Char(' ') + thousand_words(digit_at(4));
            if (digit_at(3) == zero())
                m_skip_hundreds_digit = true;
        }
        m_skip_thousands_digit = false;
        return words;
    }

    QString hundreds_place() {
        QString words;
        if (!m_skip_hundreds_digit)
            words = QLatin1Char(' ') + hundreds_words(digit_at(3));
        if (digit_at(2) == zero())
            m_skip_tens_digit = true;
        m_skip_hundreds_digit = false;
        return words;
    }

    // A tens digit other than zero speaks for the units as well ("TWELVE", "THIRTY FOUR").
    QString tens_place() {
        QString words;
        if (!m_skip_tens_digit && digit_at(2) != zero()) {
            words = QLatin1Char(' ') + tens_words(m_digits.right(2));
            m_skip_units_digit = true;
        }
        if (digit_at(1) == zero())
            m_skip_units_digit = true;
        m_skip_tens_digit = false;
        return words;
    }

    QString units_place() {
        QString words;
        if (!m_skip_units_digit)
            words = QLatin1Char(' ') + ones_word(m_digits);
        m_skip_units_digit = false;
        return words;
    }

    static QString zero() { return QStringLiteral("0"); }

    const QString& m_digits;
    const int m_length;
    bool m_skip_thousands_digit = false;
    bool m_skip_hundreds_digit = false;
    bool m_skip_tens_digit = false;
    bool m_skip_units_digit = false;
};

QString dollar_words(const QString& digits) {
    return DollarWords(digits).spoken();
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
