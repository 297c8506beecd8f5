#include "LedgerwickOps.h"

#include "CustomVars.h"
#include "EditPayee.h"
#include "ExportUnit3.h"
#include "LedgerwickTypes.h"
#include "MCPARSER.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "ini/IniFile.h"
#include "ui_CustomVars.h"
#include "ui_EditPayee.h"
#include "ui_ExportUnit3.h"
#include "ui_MainUnit.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

LedgerwickError::LedgerwickError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

QString LedgerwickError::message() const {
    return QString::fromUtf8(what());
}

namespace {

bool is_ascii_digit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The text as a signed 32-bit integer: leading blanks, an optional sign, at least one digit
// and nothing after them.
std::optional<qint32> read_int32(const QString& text) {
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < size && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == size)
        return std::nullopt;
    qint64 value = 0;
    for (; i < size; ++i) {
        if (!is_ascii_digit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - '0');
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(value);
}

} // namespace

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

    const NumberFormat& format = state().number_format;
    const double value = evaluate_expression(
        kept, NumberFormatSettings{format.decimal_separator, format.thousand_separator});
    return fixed_two_decimals(value);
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

QString asterisk_fill(const QString& line, std::optional<WrittenAmountBox> box) {
    if (!box || !(box->font_size > 0) || !std::isfinite(box->width) ||
        !std::isfinite(box->font_size))
        return line;
    const double fits = std::floor(std::trunc(box->width) / box->font_size);
    if (!(fits > static_cast<double>(line.size())))
        return line;
    // A written-amount line is a few hundred characters at most; a larger count is a broken
    // template, not a reason to allocate without bound.
    const qsizetype n = static_cast<qsizetype>(std::min(fits, 4096.0));
    QString filled = line;
    if (n > filled.size())
        filled.append(QString(n - filled.size(), QLatin1Char('*')));
    return filled;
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
    if (dollars.size() > max_dollar_digits)
        throw LedgerwickError(QStringLiteral("Amount Too Large: %1").arg(amount));
    const QString cents = fix_cents(text.mid(dollars.size() + 1));

    const QString words = dollar_words(dollars);
    QString line;
    if (words == QLatin1String(" "))
        line = cents + QLatin1String("/100");
    else
        line = words + QLatin1String(" and ") + cents + QLatin1String("/100");
    return asterisk ? asterisk_fill(line, box) : line;
}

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
    if (year < 1 || year > 9999 || !date.isValid())
        throw LedgerwickError(QStringLiteral("'%1' is not a valid date").arg(whole));
    return date;
}

} // namespace

qint32 to_int_or_zero(const QString& text) {
    return read_int32(text).value_or(0);
}

QString increment_check_number(const QString& number_text) {
    const qint64 next = qint64(to_int_or_zero(number_text)) + 1;
    return QString::number(next);
}

void increment_check_number(QLineEdit& edit) {
    edit.setText(increment_check_number(edit.text()));
}

QString format_check_number(qint32 number, int digits) {
    QString s = QString::number(number);
    if (digits > 0 && digits > s.size()) {
        // Zeros go after a sign, so that the number keeps its meaning.
        const qsizetype at = number < 0 ? 1 : 0;
        s.insert(at, QString(digits - s.size(), QLatin1Char('0')));
    }
    return s;
}

void show_check_number(const QString& number_text, QLabel* multi, QLabel* single, QLabel* batch) {
    for (QLabel* label : {multi, single, batch}) {
        if (label)
            label->setText(number_text);
    }
}

int get_page_count(QString& pages_text) {
    const int n = to_int_or_zero(pages_text);
    if (n == 0) {
        pages_text = QStringLiteral("1");
        return 1;
    }
    return n;
}

int get_page_count(QLineEdit& edit) {
    QString text = edit.text();
    const int n = get_page_count(text);
    if (text != edit.text())
        edit.setText(text);
    return n;
}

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
    const qsizetype second = rest.indexOf(QLatin1Char('-'));
    const QString month = second < 0 ? rest : rest.left(second);
    const QString day = second < 0 ? QString() : rest.mid(second + 1);
    const QDate date = make_date(strict_integer(year, text), strict_integer(month, text),
                                 strict_integer(day, text), text);
    return format_date(check_date_kind, date, date_format);
}

QDate parse_check_date(const QString& text, int date_format) {
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 3)
        throw LedgerwickError(QStringLiteral("'%1' is not a valid date in the form %2")
                                  .arg(text, check_date_pattern(date_format)));
    const int a = strict_integer(parts[0], text);
    const int b = strict_integer(parts[1], text);
    const int c = strict_integer(parts[2], text);
    switch (date_format) {
    case day_first_format:
        return make_date(c, b, a, text);
    case year_first_format:
        return make_date(a, b, c, text);
    default:
        return make_date(c, a, b, text);
    }
}

// ---------------------------------------------------------------------------------------------
// Lists and names

namespace {

QChar ascii_lower(QChar c) {
    return (c >= 'A' && c <= 'Z') ? QChar(c.unicode() + 32) : c;
}

} // namespace

QStringList combo_items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

bool same_list_text(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

int find_list_entry(const QStringList& entries, const QString& text) {
    for (int i = 0; i < entries.size(); ++i)
        if (same_list_text(entries[i], text))
            return i;
    return -1;
}

int find_combo_item(const QComboBox* combo, const QString& text) {
    return find_list_entry(combo_items(combo), text);
}

void select_combo_item(QComboBox* combo, const QString& text) {
    combo->setCurrentIndex(find_combo_item(combo, text));
}

QString get_combo_text(QComboBox* combo) {
    return combo->currentIndex() >= 0 ? combo->itemText(combo->currentIndex()) : QString();
}

// ---------------------------------------------------------------------------------------------
// Settings file

QStringList memo_lines(const QString& text) {
    if (text.isEmpty())
        return {};
    static const QRegularExpression line_break(QStringLiteral("\r\n|\r|\n"));
    return text.split(line_break);
}

QString lines_to_semicolons(const QStringList& lines) {
    QString result;
    for (const QString& line : lines)
        result += line + QLatin1Char(';');
    return result;
}

QString semicolons_to_lines(const QString& text) {
    QString joined;
    for (const QString& piece : text.split(QLatin1Char(';')))
        joined += piece + QStringLiteral("\r\n");
    // Only control characters and the blank go, not every Unicode space as QString::trimmed
    // would take.
    qsizetype start = 0;
    qsizetype end = joined.size();
    while (start < end && joined[start].unicode() <= 32)
        ++start;
    while (end > start && joined[end - 1].unicode() <= 32)
        --end;
    return joined.mid(start, end - start);
}

QStringList names_without_global_section(const QStringList& sections) {
    QStringList names = sections;
    const int global = find_list_entry(names, kGlobalSection);
    if (global >= 0)
        names.removeAt(global);
    return names;
}

QString section_name_problem(const QString& name, const QString& kind) {
    if (same_list_text(name, kGlobalSection))
        return QString("\"Ledgerwick\" is the name the program keeps its own settings under. "
                       "Please choose another %1 name.")
            .arg(kind);
    if (name.contains('[') || name.contains(']') || name.contains('\n') || name.contains('\r'))
        return QString("A %1 name cannot hold \"[\", \"]\" or a line break. Please choose "
                       "another %1 name.")
            .arg(kind);
    return {};
}

QString settings_file_path() {
    return state().data_folder + "Ledgerwick.ini";
}

int restored_tab(int last_tab) {
    return last_tab > 3 ? 0 : last_tab;
}

QString account_section(const QString& account) {
    return account.isEmpty() ? QStringLiteral("Default") : account;
}

QString memo_to_semicolons(const QPlainTextEdit* memo) {
    return lines_to_semicolons(memo_lines(memo->toPlainText()));
}

void set_memo_from_semicolons(QPlainTextEdit* memo, const QString& value) {
    QString text = semicolons_to_lines(value);
    text.replace("\r\n", "\n");
    memo->setPlainText(text);
}

namespace {

void show_settings_file_missing() {
    show_message_box("File Not Found", settings_file_path(), 0, QString());
}

bool settings_file_exists() {
    return QFileInfo::exists(settings_file_path());
}

} // namespace

void load_settings() {
    LedgerwickState& s = state();
    if (s.loading)
        return;
    Ui::TMainForm* ui = MainForm->ui;
    if (!settings_file_exists()) {
        show_settings_file_missing();
    } else {
        const IniFile ini(settings_file_path());
        select_combo_item(ui->PrinterDropdown, ini.read_string(kGlobalSection, "LastPrinter"));
        const int tab = restored_tab(ini.read_integer(kGlobalSection, "LastTab", 0));
        s.account_changed = false;
        ui->TabControl1->setCurrentIndex(tab);
        select_combo_item(ui->AccountCombo, ini.read_string(kGlobalSection, "LastAccount"));
        if (ExportForm3)
            ExportForm3->ui->FilenameEdit->setText(ini.read_string(kGlobalSection, "ExportFile"));
        ui->PrintDialogCheckBox->setChecked(ini.read_bool(kGlobalSection, "PrintDialog", false));
        set_date_format_radio(ini.read_integer(kGlobalSection, "DateFormat", 2));
        for (int n = 1; n <= 8; ++n)
            s.global_field_names(n) =
                ini.read_string(kGlobalSection, QString("GlobalCustomFieldname%1").arg(n));
        s.database_path = ini.read_string(kGlobalSection, "DatabasePath");
    }
    ui->NumberOfPagesEdit->setText("1");
    s.settings_changed = false;
    show_template_name();
}

void save_settings() {
    Ui::TMainForm* ui = MainForm->ui;
    IniFile ini(settings_file_path());
    ini.write_string(kGlobalSection, "LastPrinter", get_combo_text(ui->PrinterDropdown));
    ini.write_integer(kGlobalSection, "LastTab", ui->TabControl1->currentIndex());
    ini.write_string(kGlobalSection, "LastAccount", get_current_account());
    ini.write_string(kGlobalSection, "ExportFile",
                     ExportForm3 ? ExportForm3->ui->FilenameEdit->text() : QString());
    ini.write_bool(kGlobalSection, "PrintDialog", ui->PrintDialogCheckBox->isChecked());
    ini.write_integer(kGlobalSection, "DateFormat", get_date_format());
    state().settings_changed = false;
}

void load_account(const QString& account) {
    LedgerwickState& s = state();
    if (s.loading)
        return;
    if (!settings_file_exists()) {
        show_settings_file_missing();
        return;
    }
    Ui::TMainForm* ui = MainForm->ui;
    const QString section = account_section(account);
    const IniFile ini(settings_file_path());
    auto text = [&](const char* key) { return ini.read_string(section, key); };
    ui->NameEdit->setText(text("Name"));
    set_memo_from_semicolons(ui->NameMemo, text("NameInfo"));
    set_memo_from_semicolons(ui->BankMemo, text("BankInfo"));
    ui->BankCodeEdit->setText(text("BankCode"));
    ui->RoutingNumberEdit->setText(text("RoutingNumber"));
    ui->BankAccountNumberEdit->setText(text("BankAccountNumber"));
    ui->AccountCheckNumEdit->setText(text("AccountCheckNumber"));
    ui->CSVFileEdit->setText(text("CSVFile"));
    select_combo_item(ui->MultiTemplateCombo, text("MultiTemplate"));
    select_combo_item(ui->SingleTemplateCombo, text("SingleTemplate"));
    select_combo_item(ui->BatchTemplateCombo, text("BatchTemplate"));
    ui->PlacesSpinBox->setValue(ini.read_integer(section, "Places", 0));
    ui->UseSingleDatabaseCheckBox->setChecked(ini.read_bool(section, "UseSingleDatabase", false));
    ui->UseBatchDatabaseCheckBox->setChecked(ini.read_bool(section, "UseBatchDatabase", false));
    ui->AsterickCheckBox->setChecked(ini.read_bool(section, "UseAsterisk", false));
    ui->NumBatchChecksOnPage->setValue(ini.read_integer(section, "BatchChecksOnPage", 1));
    ui->NumBlankChecksSpinBox->setValue(ini.read_integer(section, "NumBlankChecksOnPage", 3));
    load_custom_items(get_current_payee());
    ui->NumberOfPagesEdit->setText("1");
    s.account_changed = false;
    show_template_name();
}

void save_account(const QString& account) {
    LedgerwickState& s = state();
    // Nothing is saved before the main window was first shown: the controls still hold the
    // layout's values, not an account's.
    if (!s.activated_once)
        return;
    s.account_changed = false;
    Ui::TMainForm* ui = MainForm->ui;
    const QString section = account_section(account);
    IniFile ini(settings_file_path());
    ini.write_string(section, "Name", ui->NameEdit->text());
    ini.write_string(section, "NameInfo", memo_to_semicolons(ui->NameMemo));
    ini.write_string(section, "BankCode", ui->BankCodeEdit->text());
    ini.write_string(section, "RoutingNumber", ui->RoutingNumberEdit->text());
    ini.write_string(section, "BankAccountNumber", ui->BankAccountNumberEdit->text());
    ini.write_string(section, "BankInfo", memo_to_semicolons(ui->BankMemo));
    ini.write_string(section, "AccountCheckNumber", ui->AccountCheckNumEdit->text());
    ini.write_string(section, "CSVFile", ui->CSVFileEdit->text());
    ini.write_string(section, "MultiTemplate", get_combo_text(ui->MultiTemplateCombo));
    ini.write_string(section, "SingleTemplate", get_combo_text(ui->SingleTemplateCombo));
    ini.write_string(section, "BatchTemplate", get_combo_text(ui->BatchTemplateCombo));
    ini.write_integer(section, "Places", ui->PlacesSpinBox->value());
    ini.write_integer(section, "Payee", ui->PayeeCombo->currentIndex());
    ini.write_bool(section, "UseSingleDatabase", ui->UseSingleDatabaseCheckBox->isChecked());
    ini.write_bool(section, "UseBatchDatabase", ui->UseBatchDatabaseCheckBox->isChecked());
    ini.write_bool(section, "UseAsterisk", ui->AsterickCheckBox->isChecked());
    ini.write_integer(section, "BatchChecksOnPage", ui->NumBatchChecksOnPage->value());
    ini.write_integer(section, "NumBlankChecksOnPage", ui->NumBlankChecksSpinBox->value());
}

void set_date_format_radio(int kind) {
    Ui::TMainForm* ui = MainForm->ui;
    if (kind == 1)
        ui->DayFirstRadio->setChecked(true);
    else if (kind == 3)
        ui->YearFirstRadio->setChecked(true);
    else
        ui->MonthFirstRadio->setChecked(true);
}

int get_date_format() {
    Ui::TMainForm* ui = MainForm->ui;
    if (ui->DayFirstRadio->isChecked())
        return 1;
    if (ui->MonthFirstRadio->isChecked())
        return 2;
    if (ui->YearFirstRadio->isChecked())
        return 3;
    return 2;
}

// ---------------------------------------------------------------------------------------------
// Accounts

AccountNameCheck check_new_account_name(const QString& name, const QStringList& existing) {
    if (name.isEmpty())
        return AccountNameCheck::Empty;
    if (find_list_entry(existing, name) >= 0)
        return AccountNameCheck::Duplicate;
    if (!section_name_problem(name, "account").isEmpty())
        return AccountNameCheck::Unusable;
    return AccountNameCheck::Ok;
}

int neighbour_after_delete(int deleted, int count) {
    if (deleted == 0)
        return count >= 2 ? 0 : -1;
    return deleted - 1;
}

void load_account_list() {
    LedgerwickState& s = state();
    s.loading = true;
    Ui::TMainForm* ui = MainForm->ui;
    QComboBox* exportList = ExportForm3->ui->ExportAccountsComboBox;
    if (!settings_file_exists()) {
        show_app_message("File Not Found", settings_file_path(), 0);
        s.loading = false;
        return;
    }
    const IniFile ini(settings_file_path());
    const QStringList names = names_without_global_section(ini.section_names());
    ui->AccountCombo->clear();
    ui->AccountCombo->addItems(names);
    exportList->clear();
    exportList->addItem("All");
    exportList->addItems(names);
    if (names.isEmpty()) {
        ui->AccountCombo->addItem("Default");
        exportList->addItem("Default");
        ui->AccountCombo->setCurrentIndex(0);
        exportList->setCurrentIndex(0);
    } else {
        ui->AccountCombo->setCurrentIndex(0);
        const QString last = ini.read_string(kGlobalSection, "LastAccount");
        if (!last.isEmpty()) {
            select_combo_item(ui->AccountCombo, last);
            select_combo_item(exportList, last);
        } else {
            exportList->setCurrentIndex(-1);
        }
    }
    s.loading = false;
}

QString get_current_account() {
    return get_combo_text(MainForm->ui->AccountCombo);
}

QString get_export_account() {
    return get_combo_text(ExportForm3->ui->ExportAccountsComboBox);
}

// ---------------------------------------------------------------------------------------------
// Payees

QString payee_file_path() {
    return state().data_folder + "Payees.ini";
}

bool payee_name_can_be_stored(const QString& name) {
    const QString problem = section_name_problem(name, "payee");
    if (problem.isEmpty())
        return true;
    show_app_message("Invalid Payee Name", problem, 0);
    return false;
}

namespace {

void show_payee_file_missing() {
    show_message_box("File Not Found", payee_file_path(), 0, QString());
}

} // namespace

void set_payee_list_items(QComboBox* combo, const QStringList& names) {
    // Filling a list is no choice of the user's: no change event, nothing chosen, and an
    // editable list keeps the text it showed.
    const QSignalBlocker blocker(combo);
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(names);
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(text);
}

int selected_payee_index() {
    const QComboBox* combo = MainForm->ui->PayeeCombo;
    const int index = combo->currentIndex();
    return index >= 0 && combo->itemText(index) == combo->currentText() ? index : -1;
}

void set_payee_text(const QString& name) {
    QComboBox* combo = MainForm->ui->PayeeCombo;
    const int index = combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo->setCurrentIndex(index);
    if (combo->currentText() != name)
        combo->setEditText(name);
}

void load_payee_list() {
    LedgerwickState& s = state();
    if (s.loading)
        return;
    QComboBox* payees = MainForm->ui->PayeeCombo;
    QComboBox* deleteList = EditPayeeForm ? EditPayeeForm->ui->DeletePayeeCombo : nullptr;
    set_payee_list_items(payees, {});
    if (deleteList)
        set_payee_list_items(deleteList, {});
    if (!QFileInfo::exists(payee_file_path()))
        return;
    const IniFile ini(payee_file_path());
    const QString last = ini.read_string(kGlobalSection, "LastPayee");
    const QStringList sections = ini.section_names();
    if (sections.isEmpty())
        return;
    const QStringList names = names_without_global_section(sections);
    set_payee_list_items(payees, names);
    if (deleteList)
        set_payee_list_items(deleteList, names);
    load_payee(last);
}

void clear_payee_fields() {
    Ui::TMainForm* ui = MainForm->ui;
    {
        const QSignalBlocker blocker(ui->PayeeCombo);
        ui->PayeeCombo->setCurrentIndex(-1);
    }
    state().payee_changed = false;
    ui->PayeeCombo->setEditText(QString());
    ui->AmountEdit->clear();
    ui->PayeeMemoEdit->clear();
}

void save_payee(const QString& name) {
    if (name.isEmpty() || !payee_name_can_be_stored(name))
        return;
    Ui::TMainForm* ui = MainForm->ui;
    state().payee_changed = false;
    IniFile ini(payee_file_path());
    ini.write_string(name, "Amount", normalize_amount(ui->AmountEdit->text()));
    ini.write_string(name, "Memo", memo_to_semicolons(ui->PayeeMemoEdit));
    ini.write_string(kGlobalSection, "LastPayee", name);
}

void load_payee(const QString& name) {
    LedgerwickState& s = state();
    if (s.loading)
        return;
    if (!QFileInfo::exists(payee_file_path())) {
        show_payee_file_missing();
        return;
    }
    s.current_payee = name;
    if (name.isEmpty()) {
        clear_payee_fields();
        return;
    }
    Ui::TMainForm* ui = MainForm->ui;
    s.payee_changed = false;
    s.loading = true;
    set_payee_text(name);
    s.loading = false;
    const IniFile ini(payee_file_path());
    ui->AmountEdit->setText(normalize_amount(ini.read_string(name, "Amount")));
    set_memo_from_semicolons(ui->PayeeMemoEdit, ini.read_string(name, "Memo"));
    load_custom_items(name);
}

void delete_payee(const QString& name) {
    if (name.isEmpty())
        return;
    if (!QFileInfo::exists(payee_file_path())) {
        show_payee_file_missing();
        return;
    }
    IniFile(payee_file_path()).erase_section(name);
    state().payee_changed = false;
}

QString get_current_payee() {
    const int index = selected_payee_index();
    return index >= 0 ? MainForm->ui->PayeeCombo->itemText(index) : QStringLiteral("Default");
}

// ---------------------------------------------------------------------------------------------
// Custom items and variable names

namespace {

bool is_ascii_letter_or_digit(QChar c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

QString field_name_candidate(const QString& text) {
    QString candidate = text;
    for (QChar& c : candidate)
        if (!is_ascii_letter_or_digit(c))
            c = '_';
    if (candidate.endsWith('_'))
        candidate.chop(1);
    return candidate;
}

void load_custom_items(const QString& payee) {
    const IniFile ini(payee_file_path());
    if (!VarForm)
        return;
    for (int n = 1; n <= 8; ++n)
        VarForm->value_edit(n)->setText(ini.read_string(payee, QString("Custom%1").arg(n)));
    for (int n = 1; n <= 8; ++n)
        VarForm->field_name_edit(n)->setText(
            ini.read_string(payee, QString("CustomField%1").arg(n), QString("Custom%1").arg(n)));
    apply_global_field_names();
}

void apply_global_field_names() {
    if (!VarForm)
        return;
    for (int n = 1; n <= 8; ++n) {
        const QString global = state().global_field_names(n);
        if (!global.isEmpty())
            VarForm->field_name_edit(n)->setText(global);
    }
}

QString sanitize_field_name(int n, const QString& text) {
    LedgerwickState& s = state();
    QString candidate = field_name_candidate(text);
    if (is_duplicate_field_name(candidate)) {
        if (!s.duplicate_name_reported) {
            s.duplicate_name_reported = true;
            show_message_box("Duplicate variable name", candidate, 0, QString());
        }
        candidate.clear();
    }
    return candidate.isEmpty() ? QString("Custom%1").arg(n) : candidate;
}

bool is_duplicate_field_name(const QString& name) {
    for (int n = 1; n <= 8; ++n) {
        const QString held = get_custom_field_name(n);
        if (held.compare(name, Qt::CaseInsensitive) == 0)
            return held != name;
    }
    return false;
}

QString get_custom_field_name(int n) {
    return state().batch_rows[1].Customfieldname(n);
}

void refresh_custom_field_names() {
    LedgerwickState& s = state();
    // Outside a longer run, each computation is a run of its own.
    if (s.custom_name_run_depth == 0)
        s.duplicate_name_reported = false;
    for (int n = 1; n <= 8; ++n) {
        const QString text = VarForm ? VarForm->field_name_edit(n)->text() : QString();
        s.batch_rows[1].Customfieldname(n) = sanitize_field_name(n, text);
    }
}

CustomNameRun::CustomNameRun() {
    if (state().custom_name_run_depth++ == 0)
        state().duplicate_name_reported = false;
}

CustomNameRun::~CustomNameRun() {
    --state().custom_name_run_depth;
}

// ---------------------------------------------------------------------------------------------
// Templates

void get_template_name(int kind, QString& name) {
    Ui::TMainForm* ui = MainForm->ui;
    QComboBox* choosers[] = {ui->MultiTemplateCombo, ui->SingleTemplateCombo,
                             ui->BatchTemplateCombo, ui->EditTemplateCombo};
    if (kind < 1 || kind > 4)
        return;
    QComboBox* combo = choosers[kind - 1];
    if (combo->currentIndex() >= 0)
        name = combo->itemText(combo->currentIndex());
}

void get_tab_template_name(QString& name) {
    const int tab = MainForm->ui->TabControl1->currentIndex();
    if (tab >= 1 && tab <= 3)
        get_template_name(tab, name);
}

void show_template_name() {
    MainForm->ui->TemplateLabel->clear();
    QString name;
    get_tab_template_name(name);
    MainForm->ui->TemplateLabel->setText(name);
}

// ---------------------------------------------------------------------------------------------
// Printers

void load_printer_list() {
    // Without any print queue there is nothing to choose: say so once at start-up.
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    if (printers.isEmpty()) {
        show_toolkit_message("No Printers Available");
        return;
    }
    MainForm->ui->PrinterDropdown->addItems(printers);
    // The entry is chosen from the settings later; none until then.
    MainForm->ui->PrinterDropdown->setCurrentIndex(-1);
}
