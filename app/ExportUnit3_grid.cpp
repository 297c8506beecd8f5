// The register grid's rows and the model the grid's view reads them through.
#include "ExportUnit3.h"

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
