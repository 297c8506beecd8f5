#include "TextRows.h"

#include <QList>

#include <algorithm>

void TextRows::reserve(int rows, qsizetype chars) {
    m_cells.reserve(m_first + std::size_t(rows) * std::size_t(m_columns));
    m_text.reserve(chars);
}

void TextRows::append_cell(QStringView text) {
    m_cells.push_back({m_text.size(), text.size()});
    m_text.append(text);
}

void TextRows::append_utf8_cell(const char* text, qsizetype bytes) {
    const qsizetype start = m_text.size();
    // Register text is nearly always ASCII, which goes in without a decoder or a temporary.
    if (std::all_of(text, text + bytes, [](char c) { return uchar(c) < 0x80; }))
        m_text.append(QLatin1StringView(text, bytes));
    else
        m_text.append(QString::fromUtf8(text, bytes));
    m_cells.push_back({start, m_text.size() - start});
}

void TextRows::append_row(const QList<QString>& cells) {
    for (int column = 0; column < m_columns; ++column)
        append_cell(column < cells.size() ? QStringView(cells[column]) : QStringView());
}

void TextRows::set_text(int row, int column, QStringView text) {
    Cell& cell = m_cells[m_first + std::size_t(row) * m_columns + column];
    cell = {m_text.size(), text.size()};
    m_text.append(text);
}

void TextRows::remove_row(int row) {
    const auto begin = m_cells.begin() + std::ptrdiff_t(m_first);
    const auto removed = begin + std::ptrdiff_t(row) * m_columns;
    if (row < size() / 2) {
        // The rows before it move down by one row; the front gives up that row's room.
        std::move_backward(begin, removed, removed + m_columns);
        m_first += m_columns;
    } else {
        m_cells.erase(removed, removed + m_columns);
    }
}

void TextRows::clear(int columns) {
    m_columns = columns;
    m_text = QString();
    m_cells = {};
    m_first = 0;
}
