#pragma once

#include "LedgerwickOps.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>

#include "text/TextRows.h"

#include <array>
#include <functional>
#include <optional>

class QIODevice;
class QModelIndex;

namespace Ui {
class TExportForm3;
}

// ---------------------------------------------------------------------------------------------
// Register list: periods, filters and the statements the register window runs
//
// Every value a statement needs (dates, account, count, ID, a cell's new text) goes in as a
// bound parameter; only the fixed column names of the grid are part of the SQL text.
// ---------------------------------------------------------------------------------------------

// The grid's columns, by index; every handler works with these indexes.
enum RegisterGridColumn : int {
    CheckNumCol = 0,
    CheckDateCol = 1,
    NameCol = 2,
    AmountCol = 3,
    MemoCol = 4,
    AccountCol = 5,
    IdCol = 6,
};
constexpr int register_grid_column_count = 7;

// Header texts of the grid's columns: "Check#", "Date", "Name", "Amount", "Memo", "Account", "ID".
const QStringList& register_grid_headers();
// The register column behind a grid column (0 "CheckNumber" ... 6 "ID"); empty for any other.
QString register_field_of_column(int column);

// A period of the list, both ends included.
struct DateRange {
    QDate start;
    QDate end;
};
// The calendar month before today's month.
DateRange last_month_range(const QDate& today);
// Today's month.
DateRange this_month_range(const QDate& today);

// The date the register window takes as today. Tests may fix it; an invalid date gives the
// clock's date again.
QDate register_today();
void set_register_today(const QDate& date);

// One statement with the values of its parameters.
struct RegisterStatement {
    QString sql;
    QVariantHash values;
};

// "All" and no account at all both mean every account's checks.
bool is_all_accounts(const QString& account);
// The newest `count` checks, of one account or of all.
RegisterStatement newest_checks_statement(int count, const QString& account);
// The checks dated from `start` to `end` ("yyyy-mm-dd", compared as text), newest first.
RegisterStatement date_range_statement(const QString& start, const QString& end,
                                       const QString& account);

// The register ID an ID cell names: only a text of digits alone is one (no sign, blank or
// anything else, and it must fit in 64 bits); anything else names no row, so nothing is changed.
std::optional<qint64> register_id(const QString& cell);
// Deletes one row.
RegisterStatement delete_check_statement(qint64 id);
// Stores `value` exactly as given in the register column of grid column `column` (0 to 5) of
// one row; nullopt for the ID column or any other.
std::optional<RegisterStatement> update_cell_statement(int column, const QString& value, qint64 id);
// A memo as the register stores it after an edit: every line followed by CR LF.
QString memo_from_lines(const QStringList& lines);

// A cell's new text as the register is to store it, or why it is refused.
struct CellEdit {
    QString value;
    QString refusal_title; // empty when the text is taken
    QString refusal;
};
// Checks a text typed into a cell of grid column `column` before it is stored: the Date a
// calendar date in the register's form yyyy-mm-dd, the Amount a number of dollars with at most
// two cent digits (stored in the register's form 1234.50), the Check# digits (stored without
// leading zeros); blanks around them are dropped. The other columns take any text as typed.
CellEdit check_cell_edit(int column, const QString& typed);

// ---------------------------------------------------------------------------------------------
// The register grid
//
// The grid's rows are read from the register query when the list loads; the view asks the model
// only for the cells it shows, so a list of 100,000 checks scrolls as freely as one of ten.
// Rows are numbered as the grid numbers them: row 0 is the header, data rows start at 1.
// ---------------------------------------------------------------------------------------------

// The grid's column widths, from the measure of what each column shows in the grid's font: the
// Check#, Date and Amount columns fit their widest value (a check number of 10 digits, a date
// yyyy-mm-dd, an amount of 12 digits and cents, written in the font's widest digit) and every
// column but ID fits its header. Name, Memo and Account hold any text: they start at their
// designed widths and the user drags them wider. The ID column stays a few pixels wide, there
// but not shown. `cell_width` gives the width a cell needs for a text, `header_width` the width
// a column's header needs.
std::array<int, register_grid_column_count>
register_column_widths(const std::function<int(const QString&)>& cell_width,
                       const std::function<int(int column)>& header_width);

class RegisterGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RegisterGridModel(QObject* parent = nullptr);

    // The grid's row count, header row included (1 for an empty list).
    int row_count() const;
    // A cell's text by grid column and row; row 0 gives the header text, a cell outside the grid
    // the empty text.
    QString cell(int column, int row) const;
    void set_cell(int column, int row, const QString& text);
    // Replaces every data row at once; `rows` has register_grid_column_count columns. A list's
    // text is held in one buffer, so replacing even a list of 100,000 checks is cheap.
    void set_rows(TextRows rows);
    // The data rows by model row (grid row - 1) and column.
    const TextRows& rows() const { return m_rows; }

    // The model row of a grid data row, and back.
    static int model_row(int grid_row) { return grid_row - 1; }
    static int grid_row(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    TextRows m_rows{register_grid_column_count};
};

// ---------------------------------------------------------------------------------------------
// CSV export of the register list
// ---------------------------------------------------------------------------------------------

// The header line of an export file, without its line end.
inline const QString kRegisterCsvHeader = QStringLiteral("Name,Amount,Date,Memo,CheckNo");

// One CSV value: enclosed in double quotes, each double quote inside doubled (RFC 4180), so a
// spreadsheet reads back exactly the text that was written, line breaks included.
QString csv_quoted(const QString& value);
// Writes the header and one line per data row of the grid (Name, Amount, Date in the check date
// format `date_format`, Memo, Check#) in UTF-8, each line ending in CR LF. A Date cell that is
// no register date is written as it is stored. Throws LedgerwickError when the device refuses a
// write.
void write_register_csv(const RegisterGridModel& grid, int date_format, QIODevice& out);
// Exports the grid's data rows to FileName in the check date format chosen on the main window:
// nothing at all for an empty list; "Need Filename" for an empty name; the error text when the
// file cannot be created. The file is replaced only when the whole export was written, so an
// export that stops (a full disk) leaves an older file as it was; its error escapes to the
// caller.
void export_grid_to_csv(const RegisterGridModel& Grid, const QString& FileName);

// The code of the I/O error text for a file that could not be created: from the system's error
// number, else "access denied" when an existing file may not be written; 0 when neither says.
int export_open_error_code(int errnum, const QString& file_name);

// ---------------------------------------------------------------------------------------------
// The register window
// ---------------------------------------------------------------------------------------------

// Lists, edits, deletes and exports recorded checks. All its database work goes through the data
// module's register query; the operations reach it through its RegisterWindowView.
class TExportForm3 : public QDialog, public RegisterWindowView {
    Q_OBJECT
public:
    // The result of "Close".
    static constexpr int close_result = 8;

    explicit TExportForm3(QWidget* parent = nullptr);
    ~TExportForm3() override;

    void FormCreate();
    void FormActivate();
    void set_column_widths();
    void FilterButtonClick();
    int get_radio() const;
    void set_dates(int Kind);
    void get_top(int N);
    void load_check_grid(qint64 ReturnId);
    QString get_field_from_col(int ACol) const;
    void CheckGridMouseUp(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
    void CheckGridCellClick(int ACol, int ARow);
    void do_delete_row(int Row);
    void CheckGridCellDblClick(int ACol, int ARow);
    void CheckGridKeyUp(int Key);
    void DeleteButtonClick();
    void ExportButtonClick();

    RegisterGridModel* grid() const { return m_grid; }
    // The data row the grid has chosen (follows the register query's current record); 0 for none.
    int selected_row() const;

    // The operations' view of this window, from its making to its end.
    QString export_file() const override;
    void set_export_file(const QString& name) override;
    void set_account_filter(const QStringList& entries, int chosen) override;
    QString chosen_account_filter() const override;
    void add_account_filter_entry(const QString& account) override;
    void drop_added_account_filter_entry(const QString& account) override;
    void remove_account_filter_entry(const QString& account) override;
    void fit_columns() override { set_column_widths(); }
    void list_checks() override { FilterButtonClick(); }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's controls are its own; tests drive them through WindowTestAccess.
    friend struct WindowTestAccess;
    Ui::TExportForm3* ui;

    void setup_grid();
    // The list's statement becomes the register query's text (and checks_sql) and values,
    // remembered so that the list can be restored after an update.
    void set_list_statement(const RegisterStatement& statement);
    // Gives the query the list's statement again: the last one set, or the list the query was
    // made with when the register opened only after start-up and no list was set since.
    void restore_list_statement();
    // Runs one statement that changes the register; the list's statement must be restored after.
    void run_change(const RegisterStatement& statement);
    void select_current_record();
    // True when the list shown may no longer be what its statement selects.
    bool list_is_stale() const;
    void edit_memo(int ARow);
    void edit_line(int ACol, int ARow);
    // Stores a cell's new text (once check_cell_edit takes it) in the register row `id` and
    // reloads the list on that row; nothing happens without an ID.
    void store_cell(int ACol, std::optional<qint64> id, const QString& typed);
    // The grid as wide as its columns, and the window grown to hold it.
    void fit_grid_to_columns();

    RegisterGridModel* m_grid = nullptr;
    // The window's size as designed: it opens so where the screen has room and its columns fit.
    QSize m_designed_size;
    RegisterStatement m_list_statement;
    // The register's data version when the list was last read.
    qint64 m_list_data_version = 0;
    // The shift state of the last mouse-button release on the grid: the keys held and every
    // button that was down, the released one included. Recorded on the release, read by the
    // cell click that release makes.
    struct ShiftState {
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButtons buttons;
    };
    ShiftState m_grid_shift_state{};
};

extern TExportForm3* ExportForm3;
