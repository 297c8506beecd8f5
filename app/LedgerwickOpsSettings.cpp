/*
 * Flattens a memo's lines into one ";"-terminated text and rebuilds them from it, though blank
 * lines at either end are lost on the way back.
 */
#include "LedgerwickOpsSettings.h"

#include <QRegularExpression>

QStringList memo_lines(const QString& text) {
    if (text.isEmpty())
        return {};
    // CR LF is tried first so it counts as one break: "a\r\nb" gives two lines, not three.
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
    // "A;B;" splits into A, B and an empty piece, so the surplus CR LF pairs are left for the
    // trimming below.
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
