// The amount functions on any text: the amount in words, read back, states the same amount as
// the figures printed beside it.

#include "FuzzSupport.h"

#include "LedgerwickOps.h"
#include "text/TextDecoding.h"

#include <QHash>
#include <algorithm>

namespace {

// The dollars of a written amount ("ONE THOUSAND TWO HUNDRED FIVE"); -1 for a word that is
// not a number word.
qint64 dollars_in_words(const QString& words) {
    static const QHash<QString, int> units = {
        {"ONE", 1},      {"TWO", 2},        {"THREE", 3},     {"FOUR", 4},      {"FIVE", 5},
        {"SIX", 6},      {"SEVEN", 7},      {"EIGHT", 8},     {"NINE", 9},      {"TEN", 10},
        {"ELEVEN", 11},  {"TWELVE", 12},    {"THIRTEEN", 13}, {"FOURTEEN", 14}, {"FIFTEEN", 15},
        {"SIXTEEN", 16}, {"SEVENTEEN", 17}, {"EIGHTEEN", 18}, {"NINETEEN", 19}, {"TWENTY", 20},
        {"THIRTY", 30},  {"FORTY", 40},     {"FIFTY", 50},    {"SIXTY", 60},    {"SEVENTY", 70},
        {"EIGHTY", 80},  {"NINETY", 90}};
    static const QHash<QString, qint64> scales = {
        {"THOUSAND", 1000}, {"MILLION", 1000000}, {"BILLION", 1000000000}};
    qint64 total = 0, group = 0;
    for (const QString& word : words.split(' ', Qt::SkipEmptyParts)) {
        if (units.contains(word))
            group += units.value(word);
        else if (word == "HUNDRED")
            group *= 100;
        else if (scales.contains(word)) {
            total += group * scales.value(word);
            group = 0;
        } else
            return -1;
    }
    return total + group;
}

// The amount a written line states, in cents; -1 when the line is not of the written form.
qint64 cents_in_words(const QString& line) {
    if (!line.endsWith("/100"))
        return -1;
    const qsizetype and_at = line.lastIndexOf(" and ");
    const QString cents = line.mid(and_at < 0 ? 0 : and_at + 5).chopped(4);
    bool ok = false;
    const int c = cents.toInt(&ok);
    if (!ok || cents.size() != 2)
        return -1;
    const qint64 dollars = and_at < 0 ? 0 : dollars_in_words(line.left(and_at));
    return dollars < 0 ? -1 : dollars * 100 + c;
}

// The amount the figures state, in cents: their digits, the last two being the cents.
qint64 cents_in_figures(const QString& figures) {
    QString digits;
    for (const QChar c : figures)
        if (c.isDigit())
            digits += c;
    return digits.toLongLong();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application(argc, argv);
    set_decimal_point();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256)
        return -1;
    const QString text =
        text::decode_lenient(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString amount = normalize_amount(text);
    if (amount.isEmpty() || amount_too_large(amount))
        return 0;
    const QString figures = format_pay_amount(amount, false);
    const QString words = amount_in_words(amount, false);
    fuzz::check(cents_in_words(words) >= 0, "the amount in words has the written form");
    fuzz::check(cents_in_words(words) == cents_in_figures(figures),
                "the amount in words states the figures");
    // A box with room for a line of 60 characters, as a measuring object would say.
    const WrittenAmountBox box{
        [](const QString& line) { return std::max(0, 60 - int(line.size())); }};
    const QString filled = asterisk_fill(words, box);
    fuzz::check(filled.startsWith(words), "the asterisk fill only appends");
    fuzz::check(filled.mid(words.size()).count(QLatin1Char('*')) == filled.size() - words.size(),
                "the fill is asterisks");
    return 0;
}
