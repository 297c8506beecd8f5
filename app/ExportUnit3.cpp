// The register window: its controls' handlers read the controls and call the register
// operations; the values they work with are made in ExportUnit3_filters.cpp, the grid's rows in
// ExportUnit3_grid.cpp and the export file in ExportUnit3_csv.cpp.
#include "ExportUnit3.h"

#include "DataUnit.h"
#include "LedgerwickOps.h"
#include "LedgerwickOps2.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MyFileOpsFMX.h"
#include "MymessageFMX.h"
#include "SmartCursor.h"
#include "ui_ExportUnit3.h"

#include "sqlite/Sqlite.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>

TExportForm3* ExportForm3 = nullptr;

namespace {

const QString kCannotReadRegister = QStringLiteral("Cannot Read Register");

sqlite::Query& checks_query() {
    return DataModule1->SavedChecksQuery;
}

// Checks printed while the list is open join its query whatever the list's filter (so that the
// list shows them); before the listed records are deleted or exported, the list's statement is
// read afresh so that those records are the ones its filter selects.
void reread_list_statement() {
    checks_query().close();
}

// The register query takes a statement's text (which closes it) and its values.
void give_statement(const RegisterStatement& statement) {
    sqlite::Query& query = checks_query();
    query.set_sql(statement.sql);
    for (auto it = statement.values.cbegin(); it != statement.values.cend(); ++it)
        query.bind(it.key(), it.value());
}

// The register columns read into the grid's columns, by index.
const std::array<QString, register_grid_column_count> kGridFields{
    QStringLiteral("checknumber"), QStringLiteral("checkdate"), QStringLiteral("name"),
    QStringLiteral("amount"),      QStringLiteral("memo"),      QStringLiteral("account"),
    QStringLiteral("id")};

} // namespace

TExportForm3::TExportForm3(QWidget* parent)
    : QDialog(parent), ui(new Ui::TExportForm3), m_list_statement{kChecksCreationSql, {}} {
    ui->setupUi(this);
    setObjectName("ExportForm3");
    set_fixed_dialog_frame(this);
    setup_grid();
    // A register or export file that refuses the action is said with its reason, never left to
    // the crash reporter; the list keeps showing what the file holds.
    connect(ui->FilterButton, &QPushButton::clicked, this,
            [this] { TMainForm::saving([this] { FilterButtonClick(); }, kCannotReadRegister); });
    connect(ui->DeleteButton, &QPushButton::clicked, this,
            [this] { TMainForm::saving([this] { DeleteButtonClick(); }); });
    connect(ui->ExportButton, &QPushButton::clicked, this,
            [this] { TMainForm::saving([this] { ExportButtonClick(); }); });
    connect(ui->CloseButton, &QPushButton::clicked, this, [this] { done(close_result); });
    set_register_window_view(this);
}

TExportForm3::~TExportForm3() {
    set_register_window_view(nullptr);
    delete ui;
}

void TExportForm3::setup_grid() {
    m_grid = new RegisterGridModel(this);
    QTableView* view = ui->CheckGrid;
    view->setModel(m_grid);
    const int design_widths[] = {70, 73, 100, 100, 110, 100, 20};
    for (int column = 0; column < register_grid_column_count; ++column)
        view->setColumnWidth(column, design_widths[column]);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells change only through the double-click boxes.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    // Fixed row heights let the view place any of 100,000 rows without measuring the others.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(25);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The ID column is kept a few pixels wide: there, not shown.
    view->horizontalHeader()->setMinimumSectionSize(0);
    // Narrow columns keep the start of their header, which says what the column is.
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->setWordWrap(false);
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);
    connect(view, &QTableView::clicked, this, [this](const QModelIndex& index) {
        TMainForm::saving([this, &index] {
            CheckGridCellClick(index.column(), RegisterGridModel::grid_row(index));
        });
    });
    connect(view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        TMainForm::saving([this, &index] {
            CheckGridCellDblClick(index.column(), RegisterGridModel::grid_row(index));
        });
    });
}

bool TExportForm3::eventFilter(QObject* watched, QEvent* event) {
    // The release reaches the filter before the view turns it into a cell click, so the click
    // handler sees the keys and buttons of its own click.
    if (watched == ui->CheckGrid->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        CheckGridMouseUp(mouse->modifiers(), mouse->buttons() | mouse->button());
    } else if (watched == ui->CheckGrid && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat())
            CheckGridKeyUp(key->key());
    }
    return QDialog::eventFilter(watched, event);
}

void TExportForm3::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TExportForm3::FormCreate() {
    setStyleSheet(windows_style_book());
    ui->DateEdit1->setDate(register_today());
    ui->DateEdit2->setDate(register_today());
    load_account_list();
}

QString TExportForm3::export_file() const {
    return ui->FilenameEdit->text();
}

void TExportForm3::set_export_file(const QString& name) {
    ui->FilenameEdit->setText(name);
}

void TExportForm3::set_account_filter(const QStringList& entries, int chosen) {
    ui->ExportAccountsComboBox->clear();
    ui->ExportAccountsComboBox->addItems(entries);
    ui->ExportAccountsComboBox->setCurrentIndex(chosen);
}

QString TExportForm3::chosen_account_filter() const {
    return get_combo_text(ui->ExportAccountsComboBox);
}

void TExportForm3::FormActivate() {
    ui->CheckGrid->setColumnWidth(IdCol, 3);
    // A list that is still empty is read once more; the register must be connected for it
    // (the window opens only on a register that opened, but a box may activate it earlier).
    if (m_grid->cell(IdCol, 1).isEmpty() && DataModule1->FDConnection1.connected())
        load_check_grid(1);
}

void TExportForm3::set_column_widths() {
    const int widths[] = {55, 72, 68, 64, 70, 64, 4};
    for (int column = 0; column < register_grid_column_count; ++column)
        ui->CheckGrid->setColumnWidth(column, widths[column]);
}

int TExportForm3::get_radio() const {
    if (ui->LastMonthRadio->isChecked())
        return 1;
    if (ui->ThisMonthRadio->isChecked())
        return 2;
    if (ui->CustomRadio->isChecked())
        return 3;
    return 0;
}

void TExportForm3::FilterButtonClick() {
    if (!open_database())
        return;
    if (ui->Last30Radio->isChecked()) {
        get_top(30);
    } else {
        set_dates(get_radio());
        open_checks_query();
    }
    load_check_grid(1);
}

void TExportForm3::get_top(int N) {
    set_list_statement(newest_checks_statement(N, get_export_account()));
    open_checks_query();
}

void TExportForm3::set_dates(int Kind) {
    LedgerwickState& s = state();
    const QDate today = register_today();
    auto set_range = [&s](const QDate& start, const QDate& end) {
        s.filter_start_date = format_date(register_date_kind, start, 0);
        s.filter_end_date = format_date(register_date_kind, end, 0);
    };
    switch (Kind) {
    case 1: {
        const DateRange range = last_month_range(today);
        set_range(range.start, range.end);
        break;
    }
    case 2: {
        const DateRange range = this_month_range(today);
        set_range(range.start, range.end);
        break;
    }
    case 3:
        ui->DateEdit1->setEnabled(true);
        ui->DateEdit2->setEnabled(true);
        set_range(ui->DateEdit1->date(), ui->DateEdit2->date());
        break;
    default:
        break;
    }
    set_list_statement(
        date_range_statement(s.filter_start_date, s.filter_end_date, get_export_account()));
}

void TExportForm3::set_list_statement(const RegisterStatement& statement) {
    set_checks_sql(statement.sql);
    give_statement(statement);
    m_list_statement = statement;
}

void TExportForm3::restore_list_statement() {
    set_list_statement(m_list_statement);
}

void TExportForm3::run_change(const RegisterStatement& statement) {
    // The list's statement stays remembered for restore_list_statement().
    give_statement(statement);
    // A refused change must not stay in the list's query: the next list load would run it.
    auto back_to_list = qScopeGuard([this] { restore_list_statement(); });
    checks_query().exec();
    back_to_list.dismiss();
}

void TExportForm3::load_check_grid(qint64 ReturnId) {
    const ISmartCursor wait = TSmartCursor::HourGlass();
    m_grid->set_rows(TextRows(register_grid_column_count));
    open_checks_query();
    sqlite::Query& query = checks_query();
    // Each field's position is looked up once, not once for every cell of a long list.
    // (A field the result lacks is read by name, which says so.)
    std::array<int, register_grid_column_count> fields{};
    for (int column = 0; column < register_grid_column_count; ++column)
        fields[column] = query.field_index(kGridFields[column]);
    TextRows rows(register_grid_column_count);
    rows.reserve(query.record_count(), 0);
    for (query.first(); !query.eof(); query.next())
        for (int column = 0; column < register_grid_column_count; ++column) {
            if (fields[column] >= 0)
                rows.append_cell(query.field_view(fields[column]));
            else
                rows.append_cell(query.field(kGridFields[column]));
        }
    m_grid->set_rows(std::move(rows));
    if (ReturnId > 0)
        query.locate("ID", ReturnId);
    select_current_record();
}

void TExportForm3::select_current_record() {
    // The grid's chosen row follows the query's current record; after reading the whole list
    // that is its last record.
    sqlite::Query& query = checks_query();
    const int count = m_grid->row_count() - 1;
    int row = count;
    if (!query.eof()) {
        const QString id = query.field("ID");
        for (int r = 1; r <= count; ++r)
            if (m_grid->cell(IdCol, r) == id) {
                row = r;
                break;
            }
    }
    QItemSelectionModel* selection = ui->CheckGrid->selectionModel();
    if (row < 1) {
        selection->clear();
        return;
    }
    const QModelIndex index = m_grid->index(RegisterGridModel::model_row(row), 0);
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ui->CheckGrid->scrollTo(index);
}

int TExportForm3::selected_row() const {
    const QModelIndexList rows = ui->CheckGrid->selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : RegisterGridModel::grid_row(rows.first());
}

QString TExportForm3::get_field_from_col(int ACol) const {
    return register_field_of_column(ACol);
}

void TExportForm3::CheckGridMouseUp(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    state().grid_shift_state = ShiftState{modifiers, buttons};
}

void TExportForm3::CheckGridCellClick(int ACol, int ARow) {
    Q_UNUSED(ACol);
    const ShiftState& shift = state().grid_shift_state;
    if (shift.modifiers == Qt::ControlModifier && shift.buttons == Qt::LeftButton)
        do_delete_row(ARow);
}

void TExportForm3::do_delete_row(int Row) {
    if (Row <= 0 || Row >= m_grid->row_count())
        return;
    const QString title = "Delete this check? #" + m_grid->cell(CheckNumCol, Row);
    if (show_message_box(title, QString(), 1, "Ledgerwick", styleSheet()) != mrYes)
        return;
    const std::optional<qint64> id = register_id(m_grid->cell(IdCol, Row));
    if (!id)
        return;
    run_change(delete_check_statement(*id));
    FilterButtonClick();
}

void TExportForm3::CheckGridCellDblClick(int ACol, int ARow) {
    if (ARow < 1 || ARow >= m_grid->row_count())
        return;
    if (ACol == MemoCol)
        edit_memo(ARow);
    else if (ACol >= 0 && ACol < IdCol)
        edit_line(ACol, ARow);
}

void TExportForm3::edit_memo(int ARow) {
    const QString text = semicolons_to_lines(m_grid->cell(MemoCol, ARow));
    QStringList lines;
    if (input_memo_box("Memo", text, lines, styleSheet()) != mrSave)
        return;
    store_cell(MemoCol, ARow, memo_from_lines(lines));
}

void TExportForm3::edit_line(int ACol, int ARow) {
    QString value;
    if (input_line_box(m_grid->cell(ACol, 0), m_grid->cell(ACol, ARow), value, styleSheet()) !=
        mrSave)
        return;
    store_cell(ACol, ARow, value);
}

void TExportForm3::store_cell(int ACol, int ARow, const QString& value) {
    const std::optional<qint64> id = register_id(m_grid->cell(IdCol, ARow));
    if (!id)
        return;
    run_change(*update_cell_statement(ACol, value, *id));
    restore_list_statement();
    m_grid->set_cell(ACol, ARow, value);
    load_check_grid(*id);
}

void TExportForm3::CheckGridKeyUp(int Key) {
    // Insert starts a new record that nothing fills or posts; the next list load drops it.
    sqlite::Query& query = checks_query();
    if (Key == Qt::Key_Insert && query.active())
        query.insert();
}

void TExportForm3::DeleteButtonClick() {
    reread_list_statement();
    load_check_grid(0);
    const int n = m_grid->row_count() - 1;
    if (n < 1)
        return;
    if (show_app_message(QString::number(n) + " records", "Do you want to delete?", 1) != mrYes)
        return;
    {
        const ISmartCursor wait = TSmartCursor::HourGlass();
        sqlite::Query& query = checks_query();
        // Every listed row goes, or none does.
        sqlite::Transaction transaction(DataModule1->FDConnection1);
        // Should a delete fail, the file keeps every row; so must the list, read afresh.
        auto reread = qScopeGuard([&query] { query.close(); });
        query.first();
        // In list order each row is the first one left, so finding it costs nothing.
        for (int row = 1; row <= n; ++row) {
            const std::optional<qint64> id = register_id(m_grid->cell(IdCol, row));
            if (id && query.locate("ID", *id))
                query.delete_current();
        }
        transaction.commit();
        reread.dismiss();
    }
    load_check_grid(0);
}

void TExportForm3::ExportButtonClick() {
    const QString proposed =
        state().data_folder + "Check Data " + format_date(register_date_kind, register_today(), 0);
    QString file_name;
    save_file_dialog("Data Files", "csv", "csv", proposed, true, file_name);
    if (file_name.isEmpty())
        return;
    reread_list_statement();
    load_check_grid(0);
    export_grid_to_csv(*m_grid, file_name);
}
