// CSV batch files: splitting lines into fields, the header rule, the row count, the date column
// and the numbers of a run.
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MyFileOpsFMX.h"

#include "text/TextDecoding.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

// ---------------------------------------------------------------------------------------------
// Fields and lines

namespace {

constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kComma = QLatin1Char(',');
constexpr QChar kSemicolon = QLatin1Char(';');

// Splits the lines of one row into fields. A spreadsheet writes a line break inside a cell as
// it is, within the cell's quotes, so a row goes on on the next line while a quoted cell is
// open. Each line is scanned once where it stands: a row of many lines (a stray quote opens a
// cell that swallows the rest of the file) costs no more than its text, where splitting the
// row afresh at each line cost the square of it.
class RowSplitter {
public:
    void add_line(const QString& line) {
        qsizetype pos = 0;
        if (m_open) {
            m_cell += QLatin1Char('\n');
            if (!go_on_quoted(line, pos))
                return;
            after_field(line, pos);
        }
        while (pos < line.size()) {
            if (line[pos] == kQuote) {
                m_cell.clear();
                ++pos;
                if (!go_on_quoted(line, pos))
                    return;
            } else {
                const qsizetype start = pos;
                while (pos < line.size() && line[pos] != kComma)
                    ++pos;
                m_fields << line.mid(start, pos - start);
                m_semicolon = m_semicolon || m_fields.last().contains(kSemicolon);
            }
            after_field(line, pos);
        }
    }
    // Whether the row ends inside a quoted cell so far.
    bool open() const { return m_open; }
    // Whether the row so far has a ";" outside quotes and no comma outside them: a line of a
    // file saved with ";" between its fields.
    bool between_semicolons() const { return m_semicolon && !m_comma; }
    // The fields so far; an open quoted cell runs to the end of the text read.
    QStringList fields() const {
        QStringList fields = m_fields;
        if (m_open)
            fields << m_cell;
        return fields;
    }

private:
    // Reads a quoted cell on from `pos` to its closing quote (one that is not part of a doubled
    // one) and ends the field there; false when the line ends first and the cell stays open.
    bool go_on_quoted(const QString& line, qsizetype& pos) {
        while (pos < line.size()) {
            if (line[pos] == kQuote) {
                if (pos + 1 < line.size() && line[pos + 1] == kQuote) {
                    m_cell += kQuote;
                    pos += 2;
                    continue;
                }
                ++pos;
                m_fields << m_cell;
                m_open = false;
                return true;
            }
            const qsizetype start = pos;
            while (pos < line.size() && line[pos] != kQuote)
                ++pos;
            m_cell += QStringView(line).mid(start, pos - start);
        }
        m_open = true;
        return false;
    }
    // Passes the comma after a field; one at the very end adds an empty last field.
    void after_field(const QString& line, qsizetype& pos) {
        if (pos < line.size() && line[pos] == kComma) {
            m_comma = true;
            ++pos;
            if (pos == line.size())
                m_fields << QString();
        }
    }

    QStringList m_fields;
    QString m_cell;
    bool m_open = false;
    bool m_semicolon = false;
    bool m_comma = false;
};

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

} // namespace

bool csv_row_goes_on(const QString& text) {
    RowSplitter row;
    row.add_line(text);
    return row.open();
}

QStringList split_csv_line(const QString& line) {
    RowSplitter row;
    row.add_line(line);
    return row.fields();
}

bool is_csv_header(const QStringList& fields) {
    return fields.contains(QStringLiteral("Name"), Qt::CaseInsensitive) &&
           fields.contains(QStringLiteral("Amount"), Qt::CaseInsensitive);
}

QString get_csv_field(int n, const QStringList& fields) {
    return n >= 1 && n <= fields.size() ? fields[n - 1] : QString();
}

bool is_valid_csv_row(const QStringList& fields) {
    if (fields.isEmpty())
        return false;
    if (fields.size() == 1)
        return true;
    return !fields[0].isEmpty() || !fields[1].isEmpty();
}

QString semicolons_to_crlf(const QString& text) {
    QString out = text;
    return out.replace(QLatin1Char(';'), QStringLiteral("\r\n"));
}

bool row_has_data(const batch_row& row) {
    return !row.payname.isEmpty() || !row.payamount.isEmpty();
}

bool row_has_data(int n) {
    return row_has_data(state().batch_rows[n]);
}

bool page_has_data(const BatchRows& rows) {
    for (int n = 1; n <= 4; ++n)
        if (row_has_data(rows[n]))
            return true;
    return false;
}

bool page_has_data() {
    return page_has_data(state().batch_rows);
}

// ---------------------------------------------------------------------------------------------
// Row count

int count_csv_data_lines(const QStringList& lines) {
    QStringList kept = lines;
    if (!kept.isEmpty() && kept.first().contains(QLatin1String("Amount")) &&
        kept.first().contains(QLatin1String("Name")))
        kept.removeFirst();
    int count = int(kept.size());
    for (const QString& line : kept)
        if (QString(line).remove(kComma).isEmpty())
            --count;
    return count;
}

QStringList load_text_lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (bytes.startsWith(kUtf8Bom))
        bytes.remove(0, kUtf8Bom.size());
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text::decode_lenient(bytes).split(lineEnd);
    // A line end closes the last line; it does not open another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList rows;
    RowSplitter row;
    for (const QString& line : lines) {
        if (row.open()) {
            rows.last() += QLatin1Char('\n') + line;
        } else {
            rows << line;
            row = RowSplitter();
        }
        row.add_line(line);
    }
    return rows;
}

int count_csv_rows(const QString& file_name) {
    MainWindowView& form = main_view();
    form.show_csv_row_count(-1);
    if (file_name.isEmpty())
        return -1;
    // The run reads a bare name from the data folder; the count looks at the same file.
    const QString path = qualify_file_name(file_name, state().data_folder);
    if (!QFileInfo(path).isFile())
        return -1;
    const int count = count_csv_data_lines(load_text_lines(path));
    form.show_csv_row_count(count);
    return count;
}

// ---------------------------------------------------------------------------------------------
// The date column

QString locale_date_order(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString order;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        const QChar part = c == QLatin1Char('d')   ? QLatin1Char('d')
                           : c == QLatin1Char('M') ? QLatin1Char('m')
                           : c == QLatin1Char('y') ? QLatin1Char('y')
                                                   : QChar();
        if (!part.isNull() && !order.contains(part))
            order += part;
    }
    return order.size() == 3 ? order : QStringLiteral("mdy");
}

int expand_two_digit_year(int yy, int current_year) {
    int year = current_year - current_year % 100 + yy;
    if (year > current_year + 49)
        year -= 100;
    else if (year < current_year - 50)
        year += 100;
    return year;
}

namespace {

// The month a name stands for in the locale (long or short, any case), or 0.
int month_of_name(const QString& name, const QLocale& locale) {
    for (int m = 1; m <= 12; ++m)
        for (QLocale::FormatType form : {QLocale::LongFormat, QLocale::ShortFormat}) {
            QString known = locale.monthName(m, form);
            if (known.endsWith(QLatin1Char('.')))
                known.chop(1);
            if (known.compare(name, Qt::CaseInsensitive) == 0)
                return m;
        }
    return 0;
}

} // namespace

std::optional<QDate> read_locale_date(const QString& text, const QLocale& locale,
                                      const QDate& today) {
    // Three parts of digits or letters; whatever stands between them separates them.
    static const QRegularExpression partPattern(QStringLiteral("\\d+|\\p{L}+"));
    QStringList parts;
    for (auto it = partPattern.globalMatch(text); it.hasNext();)
        parts << it.next().captured();
    if (parts.size() != 3)
        return std::nullopt;
    // Only separators may stand between and around the parts: no stray signs or dots in a part.
    static const QRegularExpression whole(QStringLiteral(
        "^\\s*[\\d\\p{L}]+[^\\d\\p{L}]+[\\d\\p{L}]+[^\\d\\p{L}]+[\\d\\p{L}]+[.\\s]*$"));
    if (!whole.match(text).hasMatch())
        return std::nullopt;

    const QString order = locale_date_order(locale);
    int day = 0, month = 0;
    QString yearText;
    // A month written as a name is the month wherever it stands; the numbers take the other
    // places in the locale's order.
    QString numberOrder = order;
    int named_month = 0;
    for (const QString& part : parts)
        if (!part[0].isDigit()) {
            if (named_month != 0 || (named_month = month_of_name(part, locale)) == 0)
                return std::nullopt;
        }
    if (named_month != 0)
        numberOrder.remove(QLatin1Char('m'));
    int next = 0;
    for (const QString& part : parts) {
        if (!part[0].isDigit())
            continue;
        const QChar role = numberOrder[next++];
        if (role == QLatin1Char('y'))
            yearText = part;
        else if (part.size() > 2)
            return std::nullopt;
        else if (role == QLatin1Char('d'))
            day = part.toInt();
        else
            month = part.toInt();
    }
    if (named_month != 0)
        month = named_month;
    int year = 0;
    if (yearText.size() == 4)
        year = yearText.toInt();
    else if (yearText.size() == 2)
        year = expand_two_digit_year(yearText.toInt(), today.year());
    else
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1)
        return std::nullopt;
    return date;
}

QString date_order_hint(const QLocale& locale) {
    QStringList names;
    for (QChar part : locale_date_order(locale))
        names << (part == QLatin1Char('d')   ? QStringLiteral("day")
                  : part == QLatin1Char('m') ? QStringLiteral("month")
                                             : QStringLiteral("year"));
    return names.join(QLatin1Char('/'));
}

CsvLineError::CsvLineError(const QString& title, const QString& message)
    : LedgerwickError(message), m_title(title) {}

CsvLineError csv_date_error(int line_number, const QString& text, const QLocale& locale) {
    return CsvLineError(QStringLiteral("Invalid Date"),
                        QStringLiteral("Line %1: \"%2\" is not a date (%3).")
                            .arg(line_number)
                            .arg(text, date_order_hint(locale)));
}

CsvLineError csv_unclosed_quote_error(int line_number) {
    return CsvLineError(QStringLiteral("Invalid CSV File"),
                        QStringLiteral("Line %1: a quoted cell is not closed before the end of "
                                       "the file.")
                            .arg(line_number));
}

CsvLineError csv_invalid_amount_error(int line_number, const QString& text, const QLocale& locale) {
    return CsvLineError(
        QStringLiteral("Invalid Amount"),
        QStringLiteral("Line %1: %2").arg(line_number).arg(invalid_amount_text(text, locale)));
}

CsvLineError csv_amount_error(int line_number, const QString& text) {
    return CsvLineError(QStringLiteral("Amount Too Large"),
                        QStringLiteral("Line %1: \"%2\"").arg(line_number).arg(text));
}

// ---------------------------------------------------------------------------------------------
// The file of a run

struct CsvBatchFile::Private {
    QFile file;
    int line_number = 0; // of the last line read
    int row_line = 0;    // of the first line of the last row read
    // Whether the last row read has its fields between ";" (see between_semicolons).
    bool row_between_semicolons = false;
};

CsvBatchFile::CsvBatchFile(const QString& path) : d(std::make_unique<Private>()) {
    d->file.setFileName(path);
    if (!d->file.open(QIODevice::ReadOnly))
        throw LedgerwickError(
            QStringLiteral("Cannot read %1: %2").arg(path, d->file.errorString()));
    // A byte-order mark is no part of the first line: without this a header there is missed.
    if (d->file.peek(kUtf8Bom.size()) == kUtf8Bom)
        d->file.skip(kUtf8Bom.size());
}

CsvBatchFile::~CsvBatchFile() = default;

bool CsvBatchFile::at_end() const {
    return d->file.atEnd();
}

QStringList CsvBatchFile::read_row() {
    const auto read_line = [this] {
        QByteArray bytes = d->file.readLine();
        if (bytes.isEmpty() && d->file.error() != QFileDevice::NoError)
            throw LedgerwickError(QStringLiteral("Cannot read %1: %2")
                                      .arg(d->file.fileName(), d->file.errorString()));
        ++d->line_number;
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        bytes.replace("\r", "");
        // Spreadsheets on many office machines still save CSV files in their ANSI code page: a
        // name like "José" must reach the check as written, not as replacement marks.
        return text::decode_lenient(bytes);
    };
    if (d->file.atEnd())
        return {};
    RowSplitter row;
    row.add_line(read_line());
    d->row_line = d->line_number;
    while (row.open()) {
        // Without its closing quote the rest of the file would become one cell of one check.
        if (d->file.atEnd())
            throw csv_unclosed_quote_error(d->row_line);
        row.add_line(read_line());
    }
    d->row_between_semicolons = row.between_semicolons();
    return row.fields();
}

CsvLine CsvBatchFile::read_csv_line() {
    CsvLine line;
    line.fields = read_row();
    line.line_number = d->row_line;
    if (is_csv_header(line.fields)) {
        line.fields = read_row();
        line.line_number = d->row_line;
    }
    line.last_line = d->line_number;
    return line;
}

CsvFileSurvey survey_csv_file(const QString& path) {
    CsvFileSurvey survey;
    CsvBatchFile file(path);
    while (!file.at_end()) {
        // A header the reading passes over has fields between commas, so no ";" row is missed.
        const CsvLine line = file.read_csv_line();
        if (file.d->row_between_semicolons) {
            survey.semicolon_line = file.d->row_line;
            break;
        }
        if (line.last_line > line.line_number)
            survey.spans << CsvRowSpan{line.line_number, line.last_line - line.line_number + 1};
        if (is_valid_csv_row(line.fields))
            ++survey.check_rows;
    }
    return survey;
}

QList<CsvRowSpan> csv_rows_over_lines(const QString& path) {
    return survey_csv_file(path).spans;
}

std::optional<int> csv_semicolon_separated_line(const QString& path) {
    return survey_csv_file(path).semicolon_line;
}

CsvLineError csv_semicolon_file_error(int line_number, const QString& file_name) {
    return CsvLineError(
        QStringLiteral("Fields Separated by Semicolons"),
        QStringLiteral("Line %1 of %2 has its fields between \";\", as spreadsheets save "
                       "\"CSV\" files under many languages. This program reads the fields of a "
                       "line between commas, so nothing was printed.\n\nSave the file again "
                       "with commas: in LibreOffice Calc choose File > Save As, the file type "
                       "\"Text CSV (.csv)\" and \"Edit filter settings\", then \",\" as the "
                       "field delimiter and \"\"\" as the string delimiter.")
            .arg(line_number)
            .arg(file_name));
}

qint64 csv_check_rows(const QString& path) {
    return survey_csv_file(path).check_rows;
}

QString csv_rows_over_lines_text(const QList<CsvRowSpan>& spans) {
    // A few are enough to find the stray quote; a spreadsheet's own multi-line cells the user
    // knows of.
    constexpr int kNamed = 5;
    QStringList lines;
    for (qsizetype i = 0; i < spans.size() && i < kNamed; ++i)
        lines << QStringLiteral("Line %1: a quoted cell starts here and takes %2 lines (%1 to "
                                "%3), which print as one check.")
                     .arg(spans[i].first_line)
                     .arg(spans[i].lines)
                     .arg(spans[i].first_line + spans[i].lines - 1);
    if (spans.size() > kNamed)
        lines << QStringLiteral("And %1 more rows over several lines.").arg(spans.size() - kNamed);
    lines << QString()
          << QStringLiteral("A quote that is never closed joins the lines after it into one "
                            "payee or memo. Print the file as it reads?");
    return lines.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------------------------------------
// Filling a row

CheckRow read_csv_check_row(const CsvLine& line, qint32 check_number, const QLocale& locale,
                            const QDate& today) {
    const QStringList& fields = line.fields;
    const QString amountText = get_csv_field(csv_amount_column, fields);
    // An amount that does not read as written stops the run before its page, as a bad date
    // does: "-5" or "12,50" in English must not print as 5.00 or 1,250.00.
    const std::optional<QString> plain = read_plain_amount(amountText, locale);
    if (!plain)
        throw csv_invalid_amount_error(line.line_number, amountText, locale);
    // Words and figures of a check must never differ: an amount the words cannot carry stops
    // the run before its page is printed.
    if (amount_too_large(*plain))
        throw csv_amount_error(line.line_number, amountText);
    const QString dateText = get_csv_field(csv_date_column, fields);
    QDate date = today;
    if (!dateText.isEmpty()) {
        const std::optional<QDate> read = read_locale_date(dateText, locale, today);
        if (!read)
            throw csv_date_error(line.line_number, dateText, locale);
        date = *read;
    }
    CheckRow row;
    row.payee = get_csv_field(csv_name_column, fields);
    row.amount = *plain;
    row.date = date;
    row.memo = semicolons_to_crlf(get_csv_field(csv_memo_column, fields));
    row.address = semicolons_to_crlf(get_csv_field(csv_address_column, fields));
    row.number = check_number;
    for (int i = 1; i <= 8; ++i)
        row.custom_values[size_t(i - 1)] = get_csv_field(csv_first_custom_column + i - 1, fields);
    return row;
}

void read_csv_row(int n, const CsvLine& line, qint32 check_number, int date_format,
                  const QLocale& locale, const QDate& today) {
    const CheckRow row = read_csv_check_row(line, check_number, locale, today);
    place_check_row(state().batch_rows, n, row, date_format);
    apply_global_field_names();
    refresh_custom_field_names();
}

// ---------------------------------------------------------------------------------------------
// Numbers of a run

qint32 BatchNumbering::counter() const {
    if (m_counter > largest_check_number)
        throw LedgerwickError(*numbers_past_largest(m_counter, 1));
    return qint32(m_counter);
}

qint32 BatchNumbering::take() {
    const qint32 number = counter();
    ++m_counter;
    return number;
}

std::optional<NumberRange> BatchNumbering::take_page() {
    std::optional<NumberRange> page;
    if (m_counter > m_page_start)
        page = NumberRange{qint32(m_page_start), qint32(m_counter - 1)};
    m_page_start = m_counter;
    return page;
}

void BatchNumbering::handled(const NumberRange& page) {
    if (!m_handled)
        m_handled = page;
    else
        m_handled->last = std::max(m_handled->last, page.last);
}

qint64 BatchNumbering::next_number() const {
    return m_handled ? qint64(m_handled->last) + 1 : m_start;
}

QString batch_pdf_name(const std::optional<NumberRange>& numbers, qint32 start) {
    const NumberRange range = numbers.value_or(NumberRange{start, start - 1});
    return QStringLiteral("Check%1-%2").arg(range.first).arg(range.last);
}

QString batch_stopped_text(const BatchStop& stop, const QString& file_name) {
    if (stop.pdf || stop.checks == 0 || !stop.numbers)
        return QStringLiteral("%1 The next check number is still %2.")
            .arg(stop.pdf ? QStringLiteral("No PDF file was written.")
                          : QStringLiteral("No check was printed."))
            .arg(stop.next_number);
    const NumberRange& n = *stop.numbers;
    const QString printed = stop.checks == 1 && n.first == n.last
                                ? QStringLiteral("1 check was printed, number %1.").arg(n.first)
                                : QStringLiteral("%1 %2 printed, numbers %3 to %4.")
                                      .arg(stop.checks)
                                      .arg(stop.checks == 1 ? QStringLiteral("check was")
                                                            : QStringLiteral("checks were"))
                                      .arg(n.first)
                                      .arg(n.last);
    return QStringLiteral("%1 To print the rest, start from line %2 of %3. The next check "
                          "number is %4.")
        .arg(printed)
        .arg(stop.resume_line)
        .arg(file_name)
        .arg(stop.next_number);
}

QString batch_stopped_label(const BatchStop& stop) {
    if (stop.pdf)
        return QStringLiteral("Stopped, no PDF written");
    return QStringLiteral("Stopped after %1 printed").arg(stop.checks);
}
