// The register grid's rows and the model the grid's view reads them through.
#include "ExportUnit3.h"

#include <algorithm>

namespace {

// The widest value of the Check#, Date and Amount columns, with "0" for each digit; the
// others' widths do not come from a value.
const std::array<QString, register_grid_column_count> kWidestValues{
    QStringLiteral("0000000000"),
    QStringLiteral("0000-00-00"),
    QString(),
    QStringLiteral("000000000000.00"),
    QString(),
    QString(),
    QString()};
// The start-up widths of the columns that hold any text, and of the ID column.
const std::array<int, register_grid_column_count> kStartWidths{0, 0, 68, 0, 70, 64, 4};

} // namespace

std::array<int, register_grid_column_count>
register_column_widths(const std::function<int(const QString&)>& cell_width,
                       const std::function<int(int column)>& header_width) {
    // Digits need not be equally wide in every font: measure with the widest.
    QChar widest_digit('0');
    for (char digit = '1'; digit <= '9'; ++digit)
        if (cell_width(QString(QChar(digit))) > cell_width(QString(widest_digit)))
            widest_digit = QChar(digit);
    std::array<int, register_grid_column_count> widths{};
    for (int column = 0; column < register_grid_column_count; ++column) {
        if (column == IdCol) {
            widths[column] = kStartWidths[column];
            continue;
        }
        QString widest = kWidestValues[column];
        widest.replace(QChar('0'), widest_digit);
        const int value = widest.isEmpty() ? kStartWidths[column] : cell_width(widest);
        widths[column] = std::max(value, header_width(column));
    }
    return widths;
}

RegisterGridModel::RegisterGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int RegisterGridModel::row_count() const {
    return int(m_rows.size()) + 1;
}

QString RegisterGridModel::cell(int column, int row) const {
    if (column < 0 || column >= register_grid_column_count || row < 0 || row >= row_count())
        return {};
    if (row == 0)
        return register_grid_headers()[column];
    return m_rows.text(model_row(row), column);
}

void RegisterGridModel::set_cell(int column, int row, const QString& text) {
    if (column < 0 || column >= register_grid_column_count || row < 1 || row >= row_count())
        return;
    m_rows.set_text(model_row(row), column, text);
    const QModelIndex changed = index(model_row(row), column);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void RegisterGridModel::set_rows(TextRows rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int RegisterGridModel::grid_row(const QModelIndex& index) {
    return index.isValid() ? index.row() + 1 : 0;
}

int RegisterGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RegisterGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : register_grid_column_count;
}

QVariant RegisterGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role != Qt::DisplayRole)
        return {};
    return m_rows.text(index.row(), index.column());
}

QVariant RegisterGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= register_grid_column_count)
        return {};
    return register_grid_headers()[section];
}
