#include "sqlite/Sqlite.h"

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace sqlite {

namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

QString error_text(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// One statement only: a second one after the first would run unseen, so it is refused.
Statement prepare(sqlite3* db, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, &tail) != SQLITE_OK)
        throw Error(error_text(db) + QStringLiteral(" in \"") + sql + QStringLiteral("\""));
    Statement statement(raw);
    if (!statement)
        throw Error(QStringLiteral("No statement in \"") + sql + QStringLiteral("\""));
    const QString rest = QString::fromUtf8(tail).trimmed();
    if (!rest.isEmpty() && rest != QLatin1String(";"))
        throw Error(QStringLiteral("Only one statement may be run at a time: \"") + sql +
                    QStringLiteral("\""));
    return statement;
}

void bind_value(sqlite3* db, sqlite3_stmt* statement, int index, const QVariant& value) {
    int rc = SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        rc = sqlite3_bind_null(statement, index);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        rc = sqlite3_bind_int64(statement, index, value.toLongLong());
        break;
    case QMetaType::Double:
        rc = sqlite3_bind_double(statement, index, value.toDouble());
        break;
    default:
        if (value.isNull() && value.typeId() != QMetaType::QString) {
            rc = sqlite3_bind_null(statement, index);
        } else {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(statement, index, text.constData(), int(text.size()),
                                   SQLITE_TRANSIENT);
        }
    }
    if (rc != SQLITE_OK)
        throw Error(error_text(db));
}

// Every parameter of the statement gets its value: by name for ":name", "@name" and "$name",
// by position otherwise. A parameter without a value is an error, never a silent NULL.
void bind_all(sqlite3* db, sqlite3_stmt* statement, const QVariantHash& named,
              const QHash<int, QVariant>& positional) {
    const int count = sqlite3_bind_parameter_count(statement);
    for (int i = 1; i <= count; ++i) {
        const char* raw_name = sqlite3_bind_parameter_name(statement, i);
        const QString name = raw_name ? QString::fromUtf8(raw_name) : QString();
        const bool by_name = !name.isEmpty() && name[0] != QLatin1Char('?');
        if (by_name) {
            const auto it = named.constFind(name.mid(1));
            if (it == named.cend())
                throw Error(QStringLiteral("No value for parameter ") + name);
            bind_value(db, statement, i, *it);
        } else {
            const auto it = positional.constFind(i);
            if (it == positional.cend())
                throw Error(QStringLiteral("No value for parameter %1").arg(i));
            bind_value(db, statement, i, *it);
        }
    }
}

QString column_text(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return QString();
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

// An identifier taken from the database's own metadata, quoted for SQL text.
QString quoted_identifier(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

const QString kIdField = QStringLiteral("ID");

} // namespace

Error::Error(const QString& message) : std::runtime_error(message.toStdString()) {}

QString Error::message() const {
    return QString::fromStdString(what());
}

// ---------------------------------------------------------------------------------------------
// Connection

Connection::~Connection() {
    disconnect();
    for (Query* query : std::as_const(m_queries))
        query->detach();
}

void Connection::set_database(const QString& path) {
    if (path == m_path)
        return;
    disconnect();
    m_path = path;
}

QString Connection::database() const {
    return m_path;
}

void Connection::connect(bool create_if_missing) {
    if (m_db)
        return;
    if (m_path.isEmpty())
        throw Error(QStringLiteral("No database file named"));
    // A connection and its queries are used by the thread that made them only, so SQLite need
    // not lock the connection around every call (reading a long list makes millions of them).
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create_if_missing ? SQLITE_OPEN_CREATE : 0);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(m_path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = error_text(db);
        sqlite3_close_v2(db);
        throw Error(QStringLiteral("Cannot open ") + m_path + QStringLiteral(": ") + why);
    }
    m_db = db;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    try {
        // Reading the schema tells at once whether the file is a database at all.
        execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        // A crash in the middle of a write must leave the file as it was: keep a journal on
        // disk and sync fully.
        const QString mode = journal_mode();
        if (mode == QLatin1String("off") || mode == QLatin1String("memory"))
            execute_script(QStringLiteral("PRAGMA journal_mode=DELETE"));
        execute_script(QStringLiteral("PRAGMA synchronous=FULL"));
    } catch (const Error& e) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw Error(QStringLiteral("Cannot open ") + m_path + QStringLiteral(": ") + e.message());
    }
}

bool Connection::connected() const {
    return m_db != nullptr;
}

void Connection::disconnect() {
    for (Query* query : std::as_const(m_queries))
        query->close();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Connection::require_open() const {
    if (!m_db)
        throw Error(QStringLiteral("The database is not connected"));
}

void Connection::raise(const QString& what) const {
    throw Error(what + QStringLiteral(": ") + error_text(m_db));
}

int Connection::execute(const QString& sql, const QVariantHash& named,
                        const QVariantList& positional) {
    QHash<int, QVariant> positions;
    for (int i = 0; i < positional.size(); ++i)
        positions.insert(i + 1, positional[i]);
    return run(sql, named, positions);
}

int Connection::run(const QString& sql, const QVariantHash& named,
                    const QHash<int, QVariant>& positional) {
    require_open();
    Statement statement = prepare(m_db, sql);
    bind_all(m_db, statement.get(), named, positional);
    // Reading needs no write lock; a write (a delete of many rows too) changes all or nothing.
    const bool reads = sqlite3_stmt_readonly(statement.get());
    std::optional<Transaction> transaction;
    if (!reads)
        transaction.emplace(*this);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        raise(sql);
    if (transaction)
        transaction->commit();
    return reads ? 0 : sqlite3_changes(m_db);
}

void Connection::execute_script(const QString& sql) {
    require_open();
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString why = message ? QString::fromUtf8(message) : error_text(m_db);
        sqlite3_free(message);
        throw Error(why);
    }
}

QString Connection::journal_mode() {
    require_open();
    Statement statement = prepare(m_db, QStringLiteral("PRAGMA journal_mode"));
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        raise(QStringLiteral("PRAGMA journal_mode"));
    return column_text(statement.get(), 0).toLower();
}

qint64 Connection::last_insert_id() const {
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

// ---------------------------------------------------------------------------------------------
// Transaction

Transaction::Transaction(Connection& connection) : m_connection(connection) {
    m_connection.require_open();
    if (sqlite3_get_autocommit(m_connection.m_db)) {
        // IMMEDIATE takes the write lock now, so a busy file fails here and not half-way.
        m_connection.execute_script(QStringLiteral("BEGIN IMMEDIATE"));
        m_owner = true;
    }
}

Transaction::~Transaction() {
    if (m_owner && m_connection.m_db && !sqlite3_get_autocommit(m_connection.m_db))
        sqlite3_exec(m_connection.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    if (!m_owner)
        return;
    m_connection.execute_script(QStringLiteral("COMMIT"));
    m_owner = false;
}

// ---------------------------------------------------------------------------------------------
// Query

Query::Query(Connection& connection) : m_connection(&connection) {
    m_connection->m_queries.append(this);
}

Query::~Query() {
    if (m_connection)
        m_connection->m_queries.removeAll(this);
}

void Query::detach() {
    close();
    m_connection = nullptr;
}

void Query::set_sql(const QString& sql) {
    close();
    m_sql = sql;
    clear_bindings();
}

QString Query::sql() const {
    return m_sql;
}

void Query::bind(const QString& name, const QVariant& value) {
    m_named.insert(name, value);
}

void Query::bind(int position, const QVariant& value) {
    m_positional.insert(position, value);
}

void Query::clear_bindings() {
    m_named.clear();
    m_positional.clear();
}

void Query::open() {
    if (m_active)
        return;
    if (!m_connection)
        throw Error(QStringLiteral("The database is not connected"));
    m_connection->require_open();
    sqlite3* db = m_connection->m_db;
    Statement statement = prepare(db, m_sql);
    bind_all(db, statement.get(), m_named, m_positional);
    const int columns = sqlite3_column_count(statement.get());
    QStringList names;
    QString table;
    for (int c = 0; c < columns; ++c) {
        names << QString::fromUtf8(sqlite3_column_name(statement.get(), c));
        // The table a row can be written back to is the one its ID column comes from.
        if (names.last().compare(kIdField, Qt::CaseInsensitive) == 0)
            if (const char* t = sqlite3_column_table_name(statement.get(), c))
                table = QString::fromUtf8(t);
    }
    // The result's text goes into one buffer, so a long list is cheap to read and to release.
    TextRows rows(columns);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c) {
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), c));
            rows.append_utf8_cell(text, text ? sqlite3_column_bytes(statement.get(), c) : 0);
        }
    if (rc != SQLITE_DONE)
        m_connection->raise(m_sql);
    m_columns = names;
    m_table = table;
    m_rows = std::move(rows);
    m_current = 0;
    m_inserting = false;
    m_active = true;
}

void Query::close() {
    m_active = false;
    m_columns.clear();
    m_table.clear();
    m_rows.clear(0);
    m_current = 0;
    m_inserting = false;
    m_new_record.clear();
}

int Query::exec() {
    close();
    if (!m_connection)
        throw Error(QStringLiteral("The database is not connected"));
    return m_connection->run(m_sql, m_named, m_positional);
}

QStringList Query::field_names() const {
    return m_columns;
}

int Query::column_index(const QString& name) const {
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

bool Query::has_field(const QString& name) const {
    return column_index(name) >= 0;
}

int Query::record_count() const {
    return int(m_rows.size());
}

void Query::first() {
    // A record that was started but never posted is dropped unwritten.
    m_inserting = false;
    m_new_record.clear();
    m_current = 0;
}

void Query::next() {
    if (m_current < m_rows.size())
        ++m_current;
}

bool Query::eof() const {
    return m_current >= m_rows.size();
}

QString Query::field(const QString& name) const {
    const int c = column_index(name);
    if (c < 0)
        throw Error(QStringLiteral("Field '") + name + QStringLiteral("' not found"));
    if (eof())
        throw Error(QStringLiteral("No current record"));
    return m_rows.text(m_current, c);
}

QString Query::field_at(int index) const {
    return field_view(index).toString();
}

QStringView Query::field_view(int index) const {
    if (index < 0 || index >= m_columns.size())
        throw Error(QStringLiteral("Field ") + QString::number(index) +
                    QStringLiteral(" not found"));
    if (eof())
        throw Error(QStringLiteral("No current record"));
    return m_rows.view(m_current, index);
}

bool Query::locate(const QString& field, qint64 value) {
    const int c = column_index(field);
    if (c < 0)
        throw Error(QStringLiteral("Field '") + field + QStringLiteral("' not found"));
    const QString wanted = QString::number(value);
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows.view(r, c) == wanted) {
            m_current = r;
            return true;
        }
    return false;
}

QString Query::source_table() const {
    if (m_table.isEmpty())
        throw Error(QStringLiteral("The result has no ID column of a table to write to"));
    return m_table;
}

void Query::delete_current() {
    if (!m_active || eof())
        throw Error(QStringLiteral("No current record to delete"));
    const QString table = source_table();
    const int id_column = column_index(kIdField);
    m_connection->execute(QStringLiteral("DELETE FROM ") + quoted_identifier(table) +
                              QStringLiteral(" WHERE ID = ?"),
                          {}, {QVariant(m_rows.view(m_current, id_column).toLongLong())});
    m_rows.remove_row(m_current);
}

void Query::insert() {
    if (!m_active)
        throw Error(QStringLiteral("The query is not open"));
    source_table();
    m_inserting = true;
    m_new_record.clear();
}

void Query::set_field(const QString& name, const QString& value) {
    if (!m_inserting)
        throw Error(QStringLiteral("The query is not in insert mode"));
    const int c = column_index(name);
    if (c < 0)
        throw Error(QStringLiteral("Field '") + name + QStringLiteral("' not found"));
    m_new_record.append({m_columns[c], value});
}

void Query::post() {
    if (!m_inserting)
        throw Error(QStringLiteral("The query is not in insert mode"));
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (const auto& [name, value] : std::as_const(m_new_record)) {
        columns << quoted_identifier(name);
        marks << QStringLiteral("?");
        values << QVariant(value);
    }
    const QString sql = columns.isEmpty()
                            ? QStringLiteral("INSERT INTO ") + quoted_identifier(source_table()) +
                                  QStringLiteral(" DEFAULT VALUES")
                            : QStringLiteral("INSERT INTO ") + quoted_identifier(source_table()) +
                                  QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
                                  QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) +
                                  QLatin1Char(')');
    m_connection->execute(sql, {}, values);

    QStringList row(m_columns.size());
    for (const auto& [name, value] : std::as_const(m_new_record))
        row[column_index(name)] = value;
    if (const int id = column_index(kIdField); id >= 0)
        row[id] = QString::number(m_connection->last_insert_id());
    m_rows.append_row(row);
    m_current = int(m_rows.size()) - 1;
    m_inserting = false;
    m_new_record.clear();
}

} // namespace sqlite
