// The CSV export of the register list.
#include "ExportUnit3.h"

#include "IOerror.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MymessageFMX.h"

#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include <cerrno>

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

void write_or_throw(QIODevice& out, const QByteArray& bytes) {
    if (out.write(bytes) != bytes.size())
        throw LedgerwickError(QStringLiteral("Cannot write the export file: ") + out.errorString());
}

QByteArray csv_line(const RegisterGridModel::Row& row, int date_format) {
    const QString date = db_date_to_check_date(row[CheckDateCol], date_format);
    const QString line = csv_quoted(row[NameCol]) + QLatin1Char(',') + csv_quoted(row[AmountCol]) +
                         QLatin1Char(',') + csv_quoted(date) + QLatin1Char(',') +
                         csv_quoted(row[MemoCol]) + QLatin1Char(',') + csv_quoted(row[CheckNumCol]);
    return line.toUtf8() + kLineEnd;
}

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
    for (const RegisterGridModel::Row& row : grid.rows()) {
        QByteArray line;
        try {
            line = csv_line(row, date_format);
        } catch (const LedgerwickError&) {
            write_or_throw(out, block);
            throw;
        }
        block += line;
        if (block.size() >= 64 * 1024) {
            write_or_throw(out, block);
            block.clear();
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
    QSaveFile file(FileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int code = export_open_error_code(errno, FileName);
        QString text = io_error_text(code);
        // A failure the code table has no text for still says what went wrong.
        if (text.isEmpty())
            text = file.errorString();
        show_toolkit_message(text);
        return;
    }
    write_register_csv(Grid, get_date_format(), file);
    if (!file.commit())
        throw LedgerwickError(QStringLiteral("Cannot write ") + FileName + QStringLiteral(": ") +
                              file.errorString());
}
