#pragma once

#include <QString>
#include <QStringList>

// Template files: the "*.fr3" files of a folder, sorted without regard to case, folders skipped.
QStringList template_file_names(const QString& folder);
// Fills the four template choosers of the main window from the data folder.
void load_template_list();

// ---------------------------------------------------------------------------------------------
// Check register file and opening
//
// The register is one SQLite file with table Checks (ID assigned by the database, then Name,
// Amount, CheckDate, CheckNumber, Memo and Account as text). The program never creates it: every
// register operation first re-opens it with open_database(), which needs the file to exist.

// The register file's name inside its folder.
inline const QString kRegisterFileName = QStringLiteral("Ledgerwick.sqlite");
// The list text the register query starts with: the newest 30 checks of every account.
inline const QString kChecksCreationSql =
    QStringLiteral("SELECT * FROM Checks ORDER BY ID DESC  LIMIT 30");

// The register file: in the folder `database_path` (a "/" added when it lacks one) or, when that
// is empty, in `data_folder`.
QString register_file_path(const QString& database_path, const QString& data_folder);
// The same for the settings read at start-up.
QString database_file_path();
// True when the register file exists; otherwise says "Database file not found" with the path.
bool database_file_ok();
// Makes sure the register is connected; false (after a message or the status line) when not.
bool open_database();
void open_checks_query();
// Remembers the list text in checks_sql and gives it to the register query (closing it).
void set_checks_sql(const QString& sql);
// The start-up open: connects, adds the Account column to an older file and the indexes the
// list's filters use.
void open_database_at_start();
// Leaves the register closed after it failed while the program started, with the status line
// saying that it cannot be used.
void close_unusable_register();

// The six columns a printed check fills, in the order they are set.
inline const QStringList kRegisterColumns{"Name",        "Amount", "CheckDate",
                                          "CheckNumber", "Memo",   "Account"};

// One printed check as the register keeps it.
struct RegisterRow {
    QString name;
    QString amount;       // normalised amount text
    QString check_date;   // "yyyy-mm-dd"
    QString check_number; // as printed
    QString memo;
    QString account;
};
// Appends printed checks to the register, all of them or none, and drops the register list's
// result so that it is read again from its statement. Needs open_database() to have returned
// true.
void append_register_rows(const QList<RegisterRow>& rows);
// The same for checks that are on paper already: a register that refuses them is said with the
// numbers left out of it, and the result is false.
bool record_printed_checks(const QList<RegisterRow>& rows);
