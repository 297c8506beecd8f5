// The register window's periods, filters and statements: plain values in, SQL text with bound
// values out.
#include "ExportUnit3.h"

namespace {

// The fixed register columns behind the grid's columns, by index.
const std::array<QString, register_grid_column_count> kRegisterFields{
    QStringLiteral("CheckNumber"), QStringLiteral("CheckDate"), QStringLiteral("Name"),
    QStringLiteral("Amount"),      QStringLiteral("Memo"),      QStringLiteral("Account"),
    QStringLiteral("ID")};

QDate& fixed_today() {
    static QDate date;
    return date;
}

} // namespace

const QStringList& register_grid_headers() {
    static const QStringList headers{"Check#", "Date", "Name", "Amount", "Memo", "Account", "ID"};
    return headers;
}

QString register_field_of_column(int column) {
    if (column < 0 || column >= register_grid_column_count)
        return {};
    return kRegisterFields[column];
}

DateRange last_month_range(const QDate& today) {
    const QDate first_of_this_month(today.year(), today.month(), 1);
    return {first_of_this_month.addMonths(-1), first_of_this_month.addDays(-1)};
}

DateRange this_month_range(const QDate& today) {
    const QDate first(today.year(), today.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

QDate register_today() {
    return fixed_today().isValid() ? fixed_today() : QDate::currentDate();
}

void set_register_today(const QDate& date) {
    fixed_today() = date;
}

bool is_all_accounts(const QString& account) {
    return account.isEmpty() || account == QLatin1String("All");
}

RegisterStatement newest_checks_statement(int count, const QString& account) {
    if (is_all_accounts(account))
        return {"SELECT * FROM checks ORDER BY ID DESC LIMIT :count", {{"count", count}}};
    return {"SELECT * FROM checks WHERE Account=:account ORDER BY ID DESC LIMIT :count",
            {{"account", account}, {"count", count}}};
}

RegisterStatement date_range_statement(const QString& start, const QString& end,
                                       const QString& account) {
    const QString range = "select * from Checks where (checkdate>=:start) and (checkdate<=:end)";
    if (is_all_accounts(account))
        return {range + " ORDER BY ID DESC", {{"start", start}, {"end", end}}};
    return {range + " and (account=:account) ORDER BY ID DESC",
            {{"start", start}, {"end", end}, {"account", account}}};
}

std::optional<qint64> register_id(const QString& cell) {
    if (cell.isEmpty())
        return std::nullopt;
    for (const QChar c : cell)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 id = cell.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

RegisterStatement delete_check_statement(qint64 id) {
    return {"DELETE FROM Checks WHERE ID=:id", {{"id", id}}};
}

std::optional<RegisterStatement> update_cell_statement(int column, const QString& value,
                                                       qint64 id) {
    if (column < 0 || column >= IdCol)
        return std::nullopt;
    // The column name comes from the fixed table above, never from the grid or the user.
    return RegisterStatement{"UPDATE Checks SET " + kRegisterFields[column] +
                                 "=:value WHERE id=:id",
                             {{"value", value}, {"id", id}}};
}

QString memo_from_lines(const QStringList& lines) {
    QString memo;
    for (const QString& line : lines)
        memo += line + QStringLiteral("\r\n");
    return memo;
}

namespace {

bool all_ascii_digits(QStringView text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString without_leading_zeros(const QString& digits) {
    qsizetype first = 0;
    while (first + 1 < digits.size() && digits[first] == QLatin1Char('0'))
        ++first;
    return digits.mid(first);
}

// "yyyy-mm-dd" with four, two and two digits naming a day of the calendar: the form the date
// filters compare as text and the export reads.
bool is_register_date(const QString& text) {
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return false;
    const QStringView view(text);
    if (!all_ascii_digits(view.mid(0, 4)) || !all_ascii_digits(view.mid(5, 2)) ||
        !all_ascii_digits(view.mid(8, 2)))
        return false;
    return QDate(view.mid(0, 4).toInt(), view.mid(5, 2).toInt(), view.mid(8, 2).toInt()).isValid();
}

// Dollars and at most two cent digits, "." between them, in the register's form 1234.50; no
// sign, separator or currency symbol, which could be read more than one way.
std::optional<QString> register_amount(const QString& text) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString dollars = point < 0 ? text : text.left(point);
    const QString cents = point < 0 ? QString() : text.mid(point + 1);
    if (!all_ascii_digits(dollars) || (point >= 0 && !all_ascii_digits(cents)) || cents.size() > 2)
        return std::nullopt;
    return without_leading_zeros(dollars) + QLatin1Char('.') + cents.leftJustified(2, '0');
}

CellEdit refused(const QString& title, const QString& text) {
    return CellEdit{QString(), title, text};
}

} // namespace

CellEdit check_cell_edit(int column, const QString& typed) {
    const QString text = typed.trimmed();
    switch (column) {
    case CheckDateCol:
        if (!is_register_date(text))
            return refused("Invalid Date", "\"" + typed +
                                               "\" is not a date the register can keep.\n"
                                               "Type the date as yyyy-mm-dd, for example "
                                               "2026-12-18.");
        return CellEdit{text, {}, {}};
    case AmountCol:
        if (const std::optional<QString> amount = register_amount(text))
            return CellEdit{*amount, {}, {}};
        return refused("Invalid Amount", "\"" + typed +
                                             "\" is not an amount the register can keep.\n"
                                             "Type digits with at most two after the point, "
                                             "for example 1234.50.");
    case CheckNumCol:
        if (!all_ascii_digits(text))
            return refused("Invalid Check Number",
                           "\"" + typed + "\" is not a check number.\nType digits only.");
        return CellEdit{without_leading_zeros(text), {}, {}};
    default:
        return CellEdit{typed, {}, {}};
    }
}
