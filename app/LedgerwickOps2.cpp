#include "LedgerwickOps2.h"

#include "DataUnit.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MymessageFMX.h"
#include "SmartCursor.h"

#include "sqlite/Sqlite.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <optional>

QStringList template_file_names(const QString& folder) {
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    QStringList names;
    // Files only (a folder named "x.fr3" is no template). The directory's own order is
    // arbitrary here, so the names are listed without regard to case (then by case, so the
    // order never changes between starts).
    for (const QFileInfo& entry :
         dir.entryInfoList({"*.fr3"}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
        names << entry.fileName();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

void load_template_list() {
    LedgerwickState& s = state();
    s.loading = true;
    main_view().show_template_names(template_file_names(s.data_folder));
    s.loading = false;
}

// ---------------------------------------------------------------------------------------------
// Check register file and opening

QString register_file_path(const QString& database_path, const QString& data_folder) {
    if (database_path.isEmpty())
        return data_folder + kRegisterFileName;
    return database_path + (database_path.endsWith('/') ? QString() : QStringLiteral("/")) +
           kRegisterFileName;
}

QString database_file_path() {
    return register_file_path(state().database_path, state().data_folder);
}

bool database_file_ok() {
    const QString path = database_file_path();
    if (QFileInfo::exists(path))
        return true;
    show_message_box("Database file not found", path, 0, QString(), windows_style_book());
    return false;
}

namespace {

// The columns the register list reads and an append writes.
const QStringList kRegisterListColumns{"ID",          "Name", "Amount", "CheckDate",
                                       "CheckNumber", "Memo", "Account"};

// Files from before accounts were recorded lack the Account column; their rows read empty.
void add_account_column(sqlite::Connection& connection) {
    sqlite::Query columns(connection);
    columns.set_sql("SELECT * FROM Checks LIMIT 0");
    columns.open();
    if (!columns.has_field("Account"))
        connection.execute("ALTER TABLE Checks ADD Account TEXT");
}

// The list's date and account filters read these columns; an index keeps a large register fast.
// A file that cannot take them (read-only) works without.
void add_register_indexes(sqlite::Connection& connection) {
    try {
        connection.execute("CREATE INDEX IF NOT EXISTS ChecksCheckDateIndex ON Checks (CheckDate)");
        connection.execute("CREATE INDEX IF NOT EXISTS ChecksAccountIndex ON Checks (Account)");
    } catch (const sqlite::Error&) {
    }
}

// Why the connected file cannot serve as the register, or nothing when it can. A table without
// a column the list reads, or damaged pages where the newest checks are (where appends go, and
// what a torn copy loses first), would otherwise fail only in the middle of a list load or an
// append, long after the file was accepted. Reading the newest rows costs the same on any size
// of register; a whole-file check would add a quarter of a second to every start on a register
// of a million checks, and damage elsewhere is still reported by SQLite where it is met.
std::optional<QString> register_fault(sqlite::Connection& connection) {
    sqlite::Query newest(connection);
    newest.set_sql("SELECT * FROM Checks ORDER BY ID DESC LIMIT 30");
    newest.open();
    for (const QString& column : kRegisterListColumns)
        if (!newest.has_field(column))
            return "table Checks has no column " + column;
    return std::nullopt;
}

// Makes a newly connected file ready to serve as the register: an older file gains the Account
// column, every file the filter indexes; false when it cannot serve (no table Checks, a
// column missing, damaged pages where the newest checks are, no database at all).
bool prepare_register(sqlite::Connection& connection) {
    try {
        add_account_column(connection);
        if (register_fault(connection))
            return false;
    } catch (const sqlite::Error&) {
        return false;
    }
    add_register_indexes(connection);
    return true;
}

// Tries to connect; a file that cannot be opened, is no database or cannot serve as the
// register counts as not connected. A connection that is open already is kept as it is.
bool try_connect(sqlite::Connection& connection, const QString& path) {
    connection.set_database(path);
    if (connection.connected())
        return true;
    try {
        connection.connect();
    } catch (const sqlite::Error&) {
        return false;
    }
    if (!prepare_register(connection)) {
        connection.disconnect();
        return false;
    }
    return connection.connected();
}

void clear_database_boxes() {
    main_view().clear_record_options();
}

} // namespace

bool open_database() {
    if (!database_file_ok())
        return false;
    const QString path = database_file_path();
    sqlite::Connection& connection = DataModule1->FDConnection1;
    if (try_connect(connection, path))
        return true;
    set_status("Cannot Connect to Database " + path);
    // Clearing a box runs its change handler, which tries once more and lands here again.
    clear_database_boxes();
    DataModule1->SavedChecksQuery.close();
    connection.disconnect();
    clear_database_boxes();
    return false;
}

void open_checks_query() {
    sqlite::Query& query = DataModule1->SavedChecksQuery;
    if (query.active())
        return;
    const ISmartCursor wait = TSmartCursor::HourGlass();
    query.open();
}

void set_checks_sql(const QString& sql) {
    state().checks_sql = sql;
    DataModule1->SavedChecksQuery.set_sql(sql);
}

void open_database_at_start() {
    const QString path = database_file_path();
    if (!QFileInfo::exists(path)) {
        // A missing data folder has been reported already, with how to make it; the register
        // inside it is missing for the same reason.
        if (!state().data_folder_missing)
            show_app_message("Database", "Database file not found: " + path, 0);
        return;
    }
    const ISmartCursor wait = TSmartCursor::HourGlass();
    sqlite::Connection& connection = DataModule1->FDConnection1;
    sqlite::Query& query = DataModule1->SavedChecksQuery;
    connection.set_database(path);
    set_checks_sql("SELECT * From checks WHERE id=1");
    bool usable = false;
    try {
        // A save box ticked by the account's settings may have opened (and so prepared and
        // checked) the register already; a large file is not read through a second time.
        const bool prepared = connection.connected();
        connection.connect();
        usable = prepared || prepare_register(connection);
        if (usable)
            query.open();
    } catch (const sqlite::Error&) {
        usable = false;
    }
    // A file that cannot serve as the register (not a database, no table Checks, a column
    // missing, damaged pages) must not end the program while it starts: the register stays
    // closed, the status line says so, and everything else works.
    if (!usable)
        close_unusable_register();
}

void close_unusable_register() {
    DataModule1->SavedChecksQuery.close();
    DataModule1->FDConnection1.disconnect();
    set_status("Cannot Connect to Database " + database_file_path());
}

void append_register_rows(const QList<RegisterRow>& rows) {
    LedgerwickState& s = state();
    sqlite::Connection& connection = DataModule1->FDConnection1;
    const ISmartCursor wait = TSmartCursor::HourGlass();
    s.inserting_record = true;
    const auto done = qScopeGuard([&s] { s.inserting_record = false; });
    // The register list is read afresh from its own statement the next time it is shown, so it
    // lists the new checks only where its filter selects them, in its own order.
    DataModule1->SavedChecksQuery.close();
    sqlite::Transaction transaction(connection);
    for (const RegisterRow& row : rows) {
        const QStringList values{row.name,         row.amount, row.check_date,
                                 row.check_number, row.memo,   row.account};
        connection.execute("INSERT INTO Checks (Name, Amount, CheckDate, CheckNumber, Memo, "
                           "Account) VALUES (?, ?, ?, ?, ?, ?)",
                           {}, QVariantList(values.cbegin(), values.cend()));
    }
    transaction.commit();
}

bool record_printed_checks(const QList<RegisterRow>& rows) {
    try {
        append_register_rows(rows);
        return true;
    } catch (const sqlite::Error& e) {
        QStringList numbers;
        for (const RegisterRow& row : rows)
            numbers << row.check_number;
        show_app_message("Cannot Save to Database",
                         "Printed but not saved in the register: check " + numbers.join(", ") +
                             "\n" + e.message(),
                         0);
        return false;
    }
}
