#include "LedgerwickOps2.h"

#include "DataUnit.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "SmartCursor.h"
#include "ui_MainUnit.h"

#include "sqlite/Sqlite.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>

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
    Ui::TMainForm* ui = MainForm->ui;
    s.loading = true;
    QComboBox* choosers[] = {ui->SingleTemplateCombo, ui->MultiTemplateCombo,
                             ui->BatchTemplateCombo, ui->EditTemplateCombo};
    const QStringList names = template_file_names(s.data_folder);
    for (QComboBox* combo : choosers) {
        combo->clear();
        combo->addItems(names);
        combo->setCurrentIndex(names.isEmpty() ? -1 : 0);
    }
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

// Tries to connect; a file that cannot be opened (or is no database) counts as not connected.
bool try_connect(sqlite::Connection& connection, const QString& path) {
    connection.set_database(path);
    try {
        connection.connect();
    } catch (const sqlite::Error&) {
        return false;
    }
    return connection.connected();
}

void clear_database_boxes() {
    MainForm->ui->UseSingleDatabaseCheckBox->setChecked(false);
    MainForm->ui->UseBatchDatabaseCheckBox->setChecked(false);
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
    try {
        connection.connect();
        query.open();
        // Files from before accounts were recorded lack the Account column; their rows read
        // empty.
        if (!query.has_field("Account")) {
            query.set_sql("ALTER TABLE Checks ADD Account TEXT");
            query.exec();
        }
    } catch (const sqlite::Error&) {
        // A file that is no register (not a database, no table Checks) must not end the
        // program while it starts: the register stays closed and the status line says so.
        query.close();
        connection.disconnect();
        set_status("Cannot Connect to Database " + path);
        return;
    }
    add_register_indexes(connection);
}

void append_register_rows(const QList<RegisterRow>& rows) {
    LedgerwickState& s = state();
    sqlite::Connection& connection = DataModule1->FDConnection1;
    sqlite::Query& query = DataModule1->SavedChecksQuery;
    const ISmartCursor wait = TSmartCursor::HourGlass();
    s.inserting_record = true;
    const auto done = qScopeGuard([&s] { s.inserting_record = false; });
    // A failed append leaves neither rows in the file nor records in the list that are not there.
    auto drop_list = qScopeGuard([&query] { query.close(); });
    sqlite::Transaction transaction(connection);
    for (const RegisterRow& row : rows) {
        const QStringList values{row.name,         row.amount, row.check_date,
                                 row.check_number, row.memo,   row.account};
        if (query.active()) {
            // The open list takes the new record, so it shows without a reload.
            query.insert();
            for (int i = 0; i < values.size(); ++i)
                query.set_field(kRegisterColumns[i], values[i]);
            query.post();
        } else {
            connection.execute("INSERT INTO Checks (Name, Amount, CheckDate, CheckNumber, Memo, "
                               "Account) VALUES (?, ?, ?, ?, ?, ?)",
                               {}, QVariantList(values.cbegin(), values.cend()));
        }
    }
    transaction.commit();
    drop_list.dismiss();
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
