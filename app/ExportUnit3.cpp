// The register window: its controls' handlers read the controls and call the register
// operations; the values they work with are made in ExportUnit3_filters.cpp, the grid's rows in
// ExportUnit3_grid.cpp and the export file in ExportUnit3_csv.cpp.
#include "ExportUnit3.h"

#include "DataUnit.h"
#include "LedgerwickOps.h"
#include "LedgerwickOps2.h"
#include "LedgerwickTypes.h"
#include "MyFileOpsFMX.h"
#include "MymessageFMX.h"
#include "SmartCursor.h"
#include "ui_ExportUnit3.h"

#include "shell/DialogPlacement.h"
#include "sqlite/Sqlite.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <algorithm>

TExportForm3* ExportForm3 = nullptr;

namespace {

const QString kCannotReadRegister = QStringLiteral("Cannot Read Register");

sqlite::Query& checks_query() {
    return DataModule1->SavedChecksQuery;
}

// The register's data version: it changes when another program (or another connection)
// commits a change to the file, so a list read before then may no longer match its filter.
qint64 register_data_version() {
    sqlite::Query version(DataModule1->FDConnection1);
    version.set_sql("PRAGMA data_version");
    version.open();
    return version.eof() ? 0 : version.field_at(0).toLongLong();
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

// The width a cell of the grid needs to show `text` whole: the delegate's measure of an item
// view cell, with the grid line the table draws at its right.
int grid_cell_width(const QTableView* view, const QString& text) {
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = view->fontMetrics();
    option.text = text;
    option.features = QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = view->textElideMode();
    const QSize cell =
        view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view);
    return cell.width() + (view->showGrid() ? 1 : 0);
}

} // namespace

TExportForm3::TExportForm3(QWidget* parent)
    : QDialog(parent), ui(new Ui::TExportForm3), m_list_statement{kChecksCreationSql, {}} {
    ui->setupUi(this);
    setObjectName("ExportForm3");
    m_designed_size = size();
    // Resizable: the columns take what the fonts need, and the user may widen them further.
    set_sizable_dialog_frame(this);
    keep_over_opener(this);
    setup_grid();
    // A register or export file that refuses the action is said with its reason, never left to
    // the crash reporter; the list keeps showing what the file holds.
    connect(ui->FilterButton, &QPushButton::clicked, this,
            [this] { saving([this] { FilterButtonClick(); }, kCannotReadRegister); });
    connect(ui->DeleteButton, &QPushButton::clicked, this,
            [this] { saving([this] { DeleteButtonClick(); }); });
    connect(ui->ExportButton, &QPushButton::clicked, this,
            [this] { saving([this] { ExportButtonClick(); }); });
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
        saving([this, &index] {
            CheckGridCellClick(index.column(), RegisterGridModel::grid_row(index));
        });
    });
    connect(view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        saving([this, &index] {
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

void TExportForm3::add_account_filter_entry(const QString& account) {
    ui->ExportAccountsComboBox->addItem(account);
}

void TExportForm3::drop_added_account_filter_entry(const QString& account) {
    QComboBox* list = ui->ExportAccountsComboBox;
    if (list->count() > 0 && list->itemText(list->count() - 1) == account)
        list->removeItem(list->count() - 1);
}

void TExportForm3::remove_account_filter_entry(const QString& account) {
    QComboBox* list = ui->ExportAccountsComboBox;
    if (const int entry = find_combo_item(list, account); entry >= 0)
        list->removeItem(entry);
}

void TExportForm3::FormActivate() {
    ui->CheckGrid->setColumnWidth(IdCol, 3);
    // The register must be connected to read the list (the window opens only on a register that
    // opened, but a box may activate it earlier).
    if (!DataModule1->FDConnection1.connected())
        return;
    // The list shown is the one its filter selects: one still empty is read once more, and so
    // is one whose result is gone (checks were printed since) or that another program changed.
    if (m_grid->cell(IdCol, 1).isEmpty() || list_is_stale()) {
        restore_list_statement();
        load_check_grid(1);
    }
}

bool TExportForm3::list_is_stale() const {
    return !checks_query().active() || register_data_version() != m_list_data_version;
}

void TExportForm3::set_column_widths() {
    QTableView* view = ui->CheckGrid;
    QHeaderView* header = view->horizontalHeader();
    // The style book sets the fonts: measure in the fonts the grid paints with.
    view->ensurePolished();
    header->ensurePolished();
    const auto widths =
        register_column_widths([view](const QString& text) { return grid_cell_width(view, text); },
                               [header](int column) { return header->sectionSizeHint(column); });
    for (int column = 0; column < register_grid_column_count; ++column)
        view->setColumnWidth(column, widths[column]);
    fit_grid_to_columns();
}

void TExportForm3::fit_grid_to_columns() {
    QTableView* view = ui->CheckGrid;
    int columns = 0;
    for (int column = 0; column < register_grid_column_count; ++column)
        columns += view->columnWidth(column);
    // Room for the vertical scroll bar is kept, so a long list does not hide the last column.
    const int scroll_bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    view->setMinimumWidth(
        std::max(view->minimumWidth(), columns + scroll_bar + 2 * view->frameWidth()));
    fit_dialog_to_layout(this, m_designed_size);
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
    m_list_data_version = register_data_version();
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
    m_grid_shift_state = ShiftState{modifiers, buttons};
}

void TExportForm3::CheckGridCellClick(int ACol, int ARow) {
    Q_UNUSED(ACol);
    const ShiftState& shift = m_grid_shift_state;
    if (shift.modifiers == Qt::ControlModifier && shift.buttons == Qt::LeftButton)
        do_delete_row(ARow);
}

void TExportForm3::do_delete_row(int Row) {
    if (Row <= 0 || Row >= m_grid->row_count())
        return;
    // The check asked about is the one deleted, whatever the list does while the box is open.
    const QString title = "Delete this check? #" + m_grid->cell(CheckNumCol, Row);
    const std::optional<qint64> id = register_id(m_grid->cell(IdCol, Row));
    if (show_message_box(title, QString(), 1, "Ledgerwick", styleSheet()) != mrYes)
        return;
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

// The row edited is the one whose cell was shown in the box, whatever the list does while the
// box is open: its ID is taken before.
void TExportForm3::edit_memo(int ARow) {
    const QString text = semicolons_to_lines(m_grid->cell(MemoCol, ARow));
    const std::optional<qint64> id = register_id(m_grid->cell(IdCol, ARow));
    QStringList lines;
    if (input_memo_box("Memo", text, lines, styleSheet()) != mrSave)
        return;
    store_cell(MemoCol, id, memo_from_lines(lines));
}

void TExportForm3::edit_line(int ACol, int ARow) {
    const std::optional<qint64> id = register_id(m_grid->cell(IdCol, ARow));
    QString value;
    if (input_line_box(m_grid->cell(ACol, 0), m_grid->cell(ACol, ARow), value, styleSheet()) !=
        mrSave)
        return;
    store_cell(ACol, id, value);
}

void TExportForm3::store_cell(int ACol, std::optional<qint64> id, const QString& typed) {
    if (!id)
        return;
    // A date, amount or check number the register could not use later (in a date range, an
    // export) is refused here, before it is stored.
    const CellEdit edit = check_cell_edit(ACol, typed);
    if (!edit.refusal.isEmpty()) {
        show_app_message(edit.refusal_title, edit.refusal, 0);
        return;
    }
    run_change(*update_cell_statement(ACol, edit.value, *id));
    restore_list_statement();
    load_check_grid(*id);
}

void TExportForm3::CheckGridKeyUp(int Key) {
    // Insert starts a new record that nothing fills or posts; the next list load drops it.
    sqlite::Query& query = checks_query();
    if (Key == Qt::Key_Insert && query.active())
        query.insert();
}

void TExportForm3::DeleteButtonClick() {
    // Exactly the rows the user sees go, and the question counts them: the list is not read
    // again first (a list read now could hold checks the user has never seen), and the rows
    // are taken before the question, whatever the list does while it is open.
    const int n = m_grid->row_count() - 1;
    if (n < 1)
        return;
    QList<qint64> ids;
    for (int row = 1; row <= n; ++row)
        if (const std::optional<qint64> id = register_id(m_grid->cell(IdCol, row)))
            ids << *id;
    if (show_app_message(QString::number(n) + " records", "Do you want to delete?", 1) != mrYes)
        return;
    {
        const ISmartCursor wait = TSmartCursor::HourGlass();
        sqlite::Connection& connection = DataModule1->FDConnection1;
        // Every listed row goes, or none does; should one fail, the list keeps every row.
        sqlite::Transaction transaction(connection);
        for (const qint64 id : std::as_const(ids)) {
            const RegisterStatement statement = delete_check_statement(id);
            connection.execute(statement.sql, statement.values);
        }
        transaction.commit();
    }
    restore_list_statement();
    load_check_grid(0);
}

void TExportForm3::ExportButtonClick() {
    const QString proposed =
        state().data_folder + "Check Data " + format_date(register_date_kind, register_today(), 0);
    // The rows the user sees are the ones written, taken before the dialog, whatever the list
    // does while it is open.
    RegisterGridModel shown;
    shown.set_rows(m_grid->rows());
    QString file_name;
    save_file_dialog("Data Files", "csv", "csv", proposed, true, file_name);
    if (file_name.isEmpty())
        return;
    export_grid_to_csv(shown, file_name);
}
