#pragma once

// The data-access layer of the check register: one connection to an SQLite file and one query
// object whose SQL text is swapped per operation.
//
//   sqlite::Connection db;
//   db.set_database(path);          // the same path again changes nothing
//   db.connect();                   // throws sqlite::Error when the file cannot be opened
//   sqlite::Query q(db);
//   q.set_sql("SELECT * FROM Checks WHERE Account = :account ORDER BY ID DESC");
//   q.bind("account", name);        // every value goes in as a bound parameter
//   q.open();
//   for (q.first(); !q.eof(); q.next()) q.field("Name");
//
// Values are never spliced into SQL text: every value a statement needs is a parameter
// (":name", "@name", "$name" or "?"). Field names match without regard to case; a NULL reads as
// the empty text. Writes (post, exec) run inside a transaction, so a crash of the program in the
// middle of an append leaves the file as it was before it (SQLite's rollback journal stays on).
// A connection and its queries belong to the thread that made them.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "text/TextRows.h"

#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace sqlite {

// A failure of SQLite (cannot open, not a database, no such table, a failing statement). The
// message carries SQLite's own text.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    QString message() const;
};

class Connection {
public:
    // How long a statement waits for another program's lock on the file before it fails.
    static constexpr int kBusyTimeoutMs = 5000;

    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Names the file to open. A different path closes an open connection; the same path leaves
    // the connection (and the queries on it) as they are.
    void set_database(const QString& path);
    QString database() const;

    // Opens the named file for reading and writing. It must exist unless `create_if_missing`:
    // the register is never made by accident. Nothing happens on an open connection. Throws
    // Error when the file cannot be opened or is no SQLite database.
    void connect(bool create_if_missing = false);
    bool connected() const;
    // Closes the connection; queries on it are closed first.
    void disconnect();

    // Runs one statement with bound parameters and no result (inside a transaction of its own
    // unless one is open); returns the number of rows it changed.
    int execute(const QString& sql, const QVariantHash& named = {},
                const QVariantList& positional = {});
    // Runs a script of several statements given by the program itself (never user text); used
    // to build a starter database.
    void execute_script(const QString& sql);

    // The journal mode in force ("delete", "wal", ...).
    QString journal_mode();
    qint64 last_insert_id() const;
    sqlite3* handle() const { return m_db; }

private:
    friend class Query;
    friend class Transaction;
    void require_open() const;
    [[noreturn]] void raise(const QString& what) const;
    // Prepares, binds and runs one statement without a result; a write in a transaction.
    int run(const QString& sql, const QVariantHash& named, const QHash<int, QVariant>& positional);

    QString m_path;
    sqlite3* m_db = nullptr;
    QList<class Query*> m_queries;
};

// Writes as one unit: begun when made, committed by commit(), rolled back when it goes without
// a commit (also when an exception passes). Inside an open transaction it does nothing, so
// callers may nest them.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& m_connection;
    bool m_owner = false;
};

class Query {
public:
    explicit Query(Connection& connection);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Replaces the statement; the query is closed and its parameters forgotten.
    void set_sql(const QString& sql);
    QString sql() const;

    // Parameter values for the next open() or exec(). Names are given without their ":" / "@" /
    // "$"; positions count from 1. A null QVariant binds NULL; integers bind as integers; every
    // other value binds as text.
    void bind(const QString& name, const QVariant& value);
    void bind(int position, const QVariant& value);
    void clear_bindings();

    // Runs the SELECT and holds its whole result with the first record current. Nothing
    // happens when the query is open already.
    void open();
    void close();
    bool active() const { return m_active; }

    // Runs the statement, which returns no result, in a transaction; the query stays closed.
    // Returns the number of rows changed.
    int exec();

    // The result.
    QStringList field_names() const;
    bool has_field(const QString& name) const;
    int record_count() const;
    void first();
    void next();
    bool eof() const;
    // The current record's value of a field as text (empty for NULL). Throws Error for a field
    // the result does not have, or when there is no current record.
    QString field(const QString& name) const;
    // The same by the field's position in the result (see field_index()), for readers of many
    // records that look a name up once. Throws Error as field() does.
    int field_index(const QString& name) const { return column_index(name); }
    QString field_at(int index) const;
    // The same without a copy; valid until the query changes.
    QStringView field_view(int index) const;

    // Makes the first record whose `field` equals `value` current; false (current record kept)
    // when there is none.
    bool locate(const QString& field, qint64 value);

    // Deletes the current record from the result and its row from the table it came from (by
    // that table's ID column). Throws Error when the result has no ID or no current record.
    void delete_current();

    // A new record: insert() starts it (the query must be open), set_field() fills it, post()
    // writes it as a new row of the result's table and adds it to the result with the ID the
    // database gave it. A record left unposted is dropped by first().
    void insert();
    void set_field(const QString& name, const QString& value);
    void post();
    bool inserting() const { return m_inserting; }

private:
    friend class Connection;
    int column_index(const QString& name) const;
    QString source_table() const;
    void detach();

    Connection* m_connection;
    QString m_sql;
    QVariantHash m_named;
    QHash<int, QVariant> m_positional;
    bool m_active = false;
    QStringList m_columns;
    QString m_table;
    TextRows m_rows;
    int m_current = 0;
    bool m_inserting = false;
    QList<QPair<QString, QString>> m_new_record;
};

} // namespace sqlite
