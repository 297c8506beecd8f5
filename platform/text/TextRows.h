#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Rows of text cells, all of a table's text in one buffer. A list of 100,000 rows of seven cells
// is then two allocations rather than 700,000 separate strings, so building and releasing it
// costs little. A cell changed later gets its new text at the end of the buffer (the old text
// stays unused until the rows are cleared); a removed row leaves its text there as well.
class TextRows {
public:
    explicit TextRows(int columns = 0) : m_columns(columns) {}

    int columns() const { return m_columns; }
    int size() const { return m_columns > 0 ? int(cell_count() / m_columns) : 0; }
    bool isEmpty() const { return cell_count() == 0; }

    // Room for `rows` rows of about `chars` characters in all.
    void reserve(int rows, qsizetype chars);
    // Cells are appended row by row, left to right; a row is complete after `columns()` cells.
    void append_cell(QStringView text);
    void append_utf8_cell(const char* text, qsizetype bytes);
    // Appends a whole row; missing cells are empty, extra ones are ignored.
    void append_row(const QList<QString>& cells);

    QStringView view(int row, int column) const {
        const Cell& cell = m_cells[m_first + std::size_t(row) * m_columns + column];
        return QStringView(m_text).mid(cell.start, cell.size);
    }
    QString text(int row, int column) const { return view(row, column).toString(); }
    void set_text(int row, int column, QStringView text);
    // Removing rows one after another from the front (or the back) of a long list costs little:
    // the cells on the shorter side of the row move.
    void remove_row(int row);
    // Forgets every row; `columns` becomes the width of the rows to come.
    void clear(int columns);

private:
    struct Cell {
        qsizetype start;
        qsizetype size;
    };

    std::size_t cell_count() const { return m_cells.size() - m_first; }

    int m_columns = 0;
    QString m_text;
    // The cells row by row; those before m_first belong to rows removed from the front.
    std::vector<Cell> m_cells;
    std::size_t m_first = 0;
};
