// The CSV batch reader on any file: every row it gives holds, field by field, the text of the
// file's lines it came from (nothing lost, nothing made up, only quotes and the commas between
// fields taken out), rows follow each other line by line with only a header between them, and
// every row fills a check or stops the run with a message.

#include "FuzzSupport.h"

#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "text/TextDecoding.h"

#include <QDate>
#include <QLocale>

namespace {

// The file's lines as the reader sees them: a byte-order mark skipped, lines ending at LF,
// every CR dropped, each line decoded on its own.
QStringList file_lines(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QList<QByteArray> raw = bytes.split('\n');
    if (bytes.endsWith('\n'))
        raw.removeLast();
    QStringList lines;
    for (QByteArray& line : raw)
        lines << text::decode_lenient(line.replace("\r", ""));
    if (bytes.isEmpty())
        lines.clear();
    return lines;
}

QString without_quotes_and_commas(QString text) {
    return text.remove(QLatin1Char('"')).remove(QLatin1Char(','));
}

// Lines [first, first + count) of the file (counted from 1) as one text, joined by line breaks.
QString lines_text(const QStringList& lines, int first, int count) {
    return lines.mid(first - 1, count).join(QLatin1Char('\n'));
}

// How many lines from `first` the row takes: the fewest whose text, less quotes and commas, is
// the row's fields run together. 0 when no number of lines up to `most` is.
int lines_of_row(const QStringList& lines, int first, int most, const QStringList& fields) {
    const QString wanted = without_quotes_and_commas(fields.join(QString()));
    for (int count = 1; count <= most; ++count)
        if (without_quotes_and_commas(lines_text(lines, first, count)) == wanted)
            return count;
    return 0;
}

// Lines the reader passed over between two rows: none, or one header row.
bool skipped_lines_are_a_header(const QStringList& lines, int first, int count) {
    return count == 0 || is_csv_header(split_csv_line(lines_text(lines, first, count)));
}

// Fills a check from the row, as a run does: it either fills one or says why it cannot.
void fill_check(const CsvLine& line) {
    if (!is_valid_csv_row(line.fields))
        return;
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    try {
        read_csv_row(1, line, 1000, 1, locale, QDate(2026, 12, 18));
    } catch (const CsvLineError&) {
        return;
    }
    const batch_row& row = state().batch_rows[1];
    fuzz::check(row.payname == get_csv_field(csv_name_column, line.fields),
                "the payee is the first field");
    fuzz::check(row.check_number == 1000, "the check takes the number given");
    fuzz::check(!row.paymemo.contains(QLatin1Char(';')), "a memo's semicolons are line breaks");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 18)
        return -1;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = file_lines(bytes);
    const int line_count = int(lines.size());

    CsvBatchFile file(fuzz::write_scratch("input.csv", bytes));
    int next_line = 1; // the first line no row has taken yet
    try {
        while (!file.at_end()) {
            const CsvLine line = file.read_csv_line();
            if (line.fields.isEmpty() && file.at_end() &&
                skipped_lines_are_a_header(lines, line.line_number,
                                           line_count - line.line_number + 1)) {
                next_line = line_count + 1; // a header was the file's last row
                break;
            }
            fuzz::check(line.line_number >= next_line && line.line_number <= line_count,
                        "a row starts on a line no row has taken");
            fuzz::check(skipped_lines_are_a_header(lines, next_line, line.line_number - next_line),
                        "only a header is passed over");
            const int taken = lines_of_row(lines, line.line_number,
                                           line_count - line.line_number + 1, line.fields);
            fuzz::check(taken > 0, "a row's fields hold its lines' text");
            next_line = line.line_number + taken;
            fill_check(line);
        }
    } catch (const CsvLineError& e) {
        // A quoted cell that the file ends in: the run stops with the line it starts on.
        fuzz::check(!e.title().isEmpty(), "a stopped run says why");
        return 0;
    }
    fuzz::check(next_line > line_count ||
                    skipped_lines_are_a_header(lines, next_line, line_count - next_line + 1),
                "every line is read");
    return 0;
}
