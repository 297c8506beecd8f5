// The CSV export of the register list.
#include "ExportUnit3.h"

#include "IOerror.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MymessageFMX.h"
#include "files/SaveFile.h"

#include <QFileInfo>
#include <QIODevice>

#include <cerrno>

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

void write_or_throw(QIODevice& out, const QByteArray& bytes) {
    if (out.write(bytes) != bytes.size())
        throw LedgerwickError(QStringLiteral("Cannot write the export file: ") + out.errorString());
}

// One value as csv_quoted() writes it, appended to `line`.
void append_quoted(QString& line, QStringView value) {
    line += QLatin1Char('"');
    if (value.contains(QLatin1Char('"')))
        line += value.toString().replace(QLatin1Char('"'), QLatin1String("\"\""));
    else
        line += value;
    line += QLatin1Char('"');
}

// The lines of an export. A list holds many checks of the same day one after another, so the
// last date's check-date text is kept rather than worked out again for each line; the line's
// text buffer is reused from line to line.
class CsvLineWriter {
public:
    explicit CsvLineWriter(int date_format) : m_date_format(date_format) {}

    // Appends the line of model row `row` to `block`.
    void append(const TextRows& rows, int row, QByteArray& block) {
        const QString& date = check_date(rows.view(row, CheckDateCol));
        m_line.resize(0);
        append_quoted(m_line, rows.view(row, NameCol));
        m_line += QLatin1Char(',');
        append_quoted(m_line, rows.view(row, AmountCol));
        m_line += QLatin1Char(',');
        append_quoted(m_line, date);
        m_line += QLatin1Char(',');
        append_quoted(m_line, rows.view(row, MemoCol));
        m_line += QLatin1Char(',');
        append_quoted(m_line, rows.view(row, CheckNumCol));
        block += m_line.toUtf8();
        block += kLineEnd;
    }

private:
    const QString& check_date(QStringView db_date) {
        if (!m_has_date || db_date != m_db_date) {
            m_db_date = db_date.toString();
            m_check_date = check_date_or_as_stored(m_db_date);
            m_has_date = true;
        }
        return m_check_date;
    }

    // A date that is no register date (typed into the register by an older version, or by
    // another program) cannot be turned into the check form; it is written as it is stored, so
    // the export still holds every listed check.
    QString check_date_or_as_stored(const QString& db_date) const {
        try {
            return db_date_to_check_date(db_date, m_date_format);
        } catch (const LedgerwickError&) {
            return db_date;
        }
    }

    const int m_date_format;
    bool m_has_date = false;
    QString m_db_date, m_check_date;
    QString m_line;
};

} // namespace

QString csv_quoted(const QString& value) {
    QString inner = value;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

void write_register_csv(const RegisterGridModel& grid, int date_format, QIODevice& out) {
    write_or_throw(out, kRegisterCsvHeader.toUtf8() + kLineEnd);
    // Lines go out in blocks: one write per line would dominate a large export.
    QByteArray block;
    block.reserve(80 * 1024);
    CsvLineWriter lines(date_format);
    const TextRows& rows = grid.rows();
    for (int row = 0; row < rows.size(); ++row) {
        lines.append(rows, row, block);
        if (block.size() >= 64 * 1024) {
            write_or_throw(out, block);
            block.resize(0);
        }
    }
    write_or_throw(out, block);
}

int export_open_error_code(int errnum, const QString& file_name) {
    if (const int code = io_error_code_from_errno(errnum))
        return code;
    const QFileInfo existing(file_name);
    if (existing.exists() && !existing.isWritable())
        return io_error_code_from_errno(EACCES);
    return 0;
}

void export_grid_to_csv(const RegisterGridModel& Grid, const QString& FileName) {
    if (Grid.row_count() <= 1)
        return;
    if (FileName.isEmpty()) {
        show_app_message("Need Filename", QString(), 0);
        return;
    }
    files::SaveFile file(FileName);
    errno = 0;
    if (!file.open()) {
        const int code = export_open_error_code(errno, FileName);
        QString text = io_error_text(code);
        // A failure the code table has no text for still says what went wrong.
        if (text.isEmpty())
            text = file.error_text();
        show_toolkit_message(text);
        return;
    }
    write_register_csv(Grid, get_date_format(), file.device());
    if (!file.commit())
        throw LedgerwickError(QStringLiteral("Cannot write ") + FileName + QStringLiteral(": ") +
                              file.error_text());
}
