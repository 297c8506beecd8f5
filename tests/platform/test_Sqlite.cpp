// The register's data-access layer on real SQLite files: opening, bound values, the query's
// result walk, locate, delete, insert/post, transactions and a crash in the middle of a write.
#include "TestSupport.h"

#include "sqlite/Sqlite.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs the connection, query and transaction classes against a fresh database file for each test.
// init() picks the path and removes what an earlier data row left, make_register() creates the
// table and closes its connection again, and the test then opens its own. row_count() reads
// through a further connection, so it sees committed rows only and checks the file rather than the
// tested query's own idea of it. Refusals are expected as sqlite::Error. Two tests add a second
// party: a raw SQLite handle that holds a lock, and a forked child that dies inside a transaction.
const char* kSchema = "CREATE TABLE Checks (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, "
                      "Amount TEXT, CheckDate TEXT, CheckNumber TEXT, Memo TEXT, Account TEXT);";

// A register file with the given rows (Name, CheckNumber).
void make_register(const QString& path, const QList<QPair<QString, QString>>& rows = {}) {
    // The connection is local, so it is gone on return and holds no lock on the file when the test
    // opens it.
    sqlite::Connection db;
    db.set_database(path);
    // The argument allows the file to be created; a plain connect() refuses a missing one.
    db.connect(true);
    db.execute_script(kSchema);
    // The table is new, so the rows get the IDs 1, 2, 3 in list order, and tests look them up by
    // those numbers.
    for (const auto& [name, number] : rows)
        db.execute("INSERT INTO Checks (Name, CheckNumber) VALUES (:name, :number)",
                   {{"name", name}, {"number", number}});
}

void open(sqlite::Connection& db, const QString& path) {
    db.set_database(path);
    db.connect();
}

// Waits until the thread sleeps, as SQLite does between tries of a lock another connection
// holds (nothing else the thread does here sleeps). False when it did not within timeoutMs.
bool wait_until_sleeping(pid_t thread, int timeoutMs) {
    const QString file = QStringLiteral("/proc/self/task/%1/syscall").arg(thread);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // Opened afresh on each turn, because one read gives only the state of that moment.
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            // The first word is the number of the system call the thread is blocked in. For a
            // thread that is not blocked the word is "running", which toLong() turns into 0, and
            // that matches neither sleep call.
            const long call = f.readAll().split(' ').value(0).toLong();
            // Which of the two calls a sleep ends up as depends on the C library, so both count.
            if (call == SYS_nanosleep || call == SYS_clock_nanosleep)
                return true;
        }
        std::this_thread::yield();
    }
    return false;
}

int row_count(const QString& path) {
    sqlite::Connection db;
    open(db, path);
    // Declared after db, so the query is destroyed before the connection it uses.
    sqlite::Query q(db);
    q.set_sql("SELECT count(*) AS n FROM Checks");
    q.open();
    return q.field("n").toInt();
}

} // namespace

class TestSqlite : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    // QtTest calls this before each data row too. Rows of one function share a path, so without
    // the removal the second row's CREATE TABLE would fail on the existing table.
    void init() {
        m_path = m_dir.filePath(QString("register-%1.sqlite").arg(QTest::currentTestFunction()));
        QFile::remove(m_path);
    }

    // SQLite by default creates a missing file on open, and a wrong path would then look like an
    // empty register.
    void missing_file_is_never_created() {
        sqlite::Connection db;
        db.set_database(m_path);
        QVERIFY_THROWS_EXCEPTION(sqlite::Error, db.connect());
        QVERIFY(!db.connected());
        QVERIFY(!QFile::exists(m_path));
    }

    // SQLite does not read a file's header until something needs it, so connect() must touch the
    // content for the error to appear here and not at the first query.
    void file_that_is_no_database_fails_at_connect() {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Name,Amount\nPrairie Flour Mills,12.00\n");
        f.close();
        sqlite::Connection db;
        db.set_database(m_path);
        try {
            db.connect();
            // QFAIL returns from the function, so it is not mistaken for the expected exception.
            QFAIL("a text file opened as a database");
        } catch (const sqlite::Error& e) {
            QVERIFY2(e.message().contains("not a database"), qPrintable(e.message()));
        }
        QVERIFY(!db.connected());
    }

    // In "delete" mode SQLite keeps a rollback journal during a write and removes it afterwards.
    // With the journal off, neither a rollback nor recovery after a crash would have anything to
    // restore from. The waiting is tested in busy_file_is_waited_for().
    void connection_keeps_a_journal_and_waits_for_locks() {
        make_register(m_path);
        sqlite::Connection db;
        open(db, m_path);
        QCOMPARE(db.journal_mode(), QString("delete"));
        // A journal switched off in the file is switched back on.
        db.execute_script("PRAGMA journal_mode=OFF");
        db.disconnect();
        db.connect();
        QCOMPARE(db.journal_mode(), QString("delete"));
    }

    // Another program holds the write lock; our append waits for it instead of failing. The
    // lock is let go only once the append has met it and is waiting.
    void busy_file_is_waited_for() {
        make_register(m_path);
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(m_path.toUtf8().constData(), &other), SQLITE_OK);
        // IMMEDIATE takes the write lock at once, without a write. Readers are still let in, so
        // the connection below can open while the lock is held.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite::Connection db;
        open(db, m_path);
        // The append runs on this thread, so its id has to be taken here and not inside the
        // releaser.
        const pid_t appender = pid_t(::syscall(SYS_gettid));
        std::atomic<bool> met_the_lock = false;
        std::thread releaser([other, appender, &met_the_lock] {
            met_the_lock = wait_until_sleeping(appender, 60000);
            // Sent even when the wait timed out; otherwise the lock would stay held while the
            // append is still trying.
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        });
        QCOMPARE(db.execute("INSERT INTO Checks (Name) VALUES (?)", {}, {"Waited"}), 1);
        // The releaser still uses the other handle until it ends, so the join has to come before
        // the close.
        releaser.join();
        sqlite3_close(other);
        // Without this check the test would also pass if the lock had been released before the
        // append reached it.
        QVERIFY2(met_the_lock, "the append never waited for the lock");
        QCOMPARE(row_count(m_path), 1);
    }

    void same_path_keeps_the_open_query_another_closes_it() {
        make_register(m_path, {{"A", "1"}});
        sqlite::Connection db;
        open(db, m_path);
        sqlite::Query q(db);
        q.set_sql("SELECT * FROM Checks");
        q.open();
        // Setting the path already in use must not disturb the open query, while a different path
        // drops the connection and closes its queries at once, even though other.sqlite does not
        // exist.
        db.set_database(m_path);
        QVERIFY(db.connected());
        QVERIFY(q.active());
        db.set_database(m_dir.filePath("other.sqlite"));
        QVERIFY(!db.connected());
        QVERIFY(!q.active());
    }

    void values_are_stored_exactly_as_given_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("apostrophe") << "O'Brien";
        // Pasted into the SQL text, this would close the string and drop the table, and the row
        // count at the end of the test would then throw.
        QTest::newRow("injection") << "Robert'); DROP TABLE Checks;--";
        QTest::newRow("quotes and percent") << "\"50%\" off; ' OR '1'='1";
        QTest::newRow("several lines") << "Line one\r\nLine two\nLine three";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Zoë Müller – €5");
        QTest::newRow("blanks kept") << "  padded  ";
    }
    void values_are_stored_exactly_as_given() {
        QFETCH(QString, value);
        make_register(m_path);
        sqlite::Connection db;
        open(db, m_path);
        sqlite::Query q(db);
        q.set_sql("SELECT * FROM Checks ORDER BY ID DESC");
        q.open();
        q.insert();
        q.set_field("Name", value);
        q.set_field("Memo", value);
        q.post();

        q.set_sql("SELECT * FROM Checks WHERE Name = :name");
        // Binding comes after set_sql(), which forgets earlier values. Searching by the bound
        // value also shows that it reaches a WHERE clause unchanged, not only an INSERT.
        q.bind("name", value);
        q.open();
        QCOMPARE(q.record_count(), 1);
        QCOMPARE(q.field("Name"), value);
        QCOMPARE(q.field("memo"), value);
        QCOMPARE(row_count(m_path), 1);
    }

    void one_statement_at_a_time() {
        make_register(m_path, {{"A", "1"}});
        sqlite::Connection db;
        open(db, m_path);
        sqlite::Query q(db);
        // SQLite compiles only the first statement of a text and hands back the rest, so a layer
        // that ignored the rest would run the SELECT and silently skip the DROP.
        q.set_sql("SELECT * FROM Checks; DROP TABLE Checks");
        QVERIFY_THROWS_EXCEPTION(sqlite::Error, q.open());
        QCOMPARE(row_count(m_path), 1);
        // A trailing semicolon alone is fine.
        q.set_sql("SELECT * FROM Checks;");
        q.open();
        QCOMPARE(q.record_count(), 1);
    }

    void parameter_without_value_is_refused() {
        make_register(m_path, {{"A", "1"}});
        sqlite::Connection db;
        open(db, m_path);
        sqlite::Query q(db);
        q.set_sql("DELETE FROM Checks WHERE Name = :name");
        // SQLite treats an unbound parameter as NULL, and Name = NULL matches no row, so without
        // the refusal a forgotten value would look like a delete that found nothing.
        QVERIFY_THROWS_EXCEPTION(sqlite::Error, q.exec());
        q.set_sql("DELETE FROM Checks WHERE Name = ?");
        QVERIFY_THROWS_EXCEPTION(sqlite::Error, q.exec());
        QCOMPARE(row_count(m_path), 1);
        // Changing the statement forgets the values bound to the one before.
        q.set_sql("DELETE FROM Checks WHERE Name = :name");
        q.bind("name", "A");
        q.set_sql("DELETE FROM Checks WHERE Name = :name");
        QVERIFY_THROWS_EXCEPTION(sqlite::Error, q.exec());
    }

    void result_walk_fields_by_name_and_null_as_empty() {
        make_register(m_path, {{"First", "1000"}, {"Second", "1001"}, {"Third", "1002"}});
        sqlite::Connection db;
        open(db, m_path);
        sqlite::Query q(db);
        q.set_sql("SELECT * FROM Checks ORDER BY ID DESC");
        q.open();
        QCOMPARE(q.field_names(), QStringList({"ID", "Name", "Amount", "CheckDate", "CheckNumber",
                                               "Memo", "Account"}));
        QVERIFY(q.has_field("account"));
        QVERIFY(!q.has_field("Payee"));
        QStringList names;
        // Amount was never filled in, so its NULL reads as empty text and each entry ends in a
        // slash, as in "Third/1002/".
        for (q.first(); !q.eof(); q.next())
            names << q.field("name") + "/" + q.field("CHECKNUMBER") + "/" + q.field("Amount");
        QCOMPARE(names, QStringList({"Third/1002/", "Second/1001/", "First/1000/"}));
        // The loop has left the query past its last row, so there is no current row to read from.
        QVERIFY_THROWS_EXCEPTION(sqlite::Error, q.field("Name"));
        // Back on a real row, so the next throw can only come from the unknown column name.
        q.first();
        QVERIFY_THROWS_EXCEPTION(sqlite::Error, q.field("Payee"));
        QCOMPARE(q.field("ID"), QString("3"));
    }

    void locate_and_delete_current() {
        make_register(m_path, {{"First", "1000"}, {"Second", "1001"}, {"Third", "1002"}});
        sqlite::Connection db;
        open(db, m_path);
        sqlite::Query q(db);
        q.set_sql("SELECT * FROM Checks ORDER BY ID");
        q.open();
        q.next();
        // A search that finds nothing leaves the current row where it was, here on Second.
        QVERIFY(!q.locate("ID", 99));
        QCOMPARE(q.field("Name"), QString("Second"));
        QVERIFY(q.locate("id", 3));
        QCOMPARE(q.field("Name"), QString("Third"));
        QVERIFY(q.locate("ID", 1));
        // Removes the row from the table and from the open result. The row after it moves into its
        // place, so Second becomes current and two rows remain.
        q.delete_current();
        QCOMPARE(q.record_count(), 2);
        QCOMPARE(q.field("Name"), QString("Second"));
        QCOMPARE(row_count(m_path), 2);
        // Opening again reads the table itself, so the deleted row is looked for in the file and
        // not in the result kept in memory.
        q.close();
        q.open();
        QVERIFY(!q.locate("ID", 1));
    }

    void post_writes_a_row_with_a_new_id_unposted_is_dropped() {
        make_register(m_path, {{"First", "1000"}});
        sqlite::Connection db;
        open(db, m_path);
        sqlite::Query q(db);
        // The odd case of "From checks" is part of the test: insert() must still find the table.
        // The filter id=1 does not match the new row, yet that row has to be the current one after
        // post().
        q.set_sql("SELECT * From checks WHERE id=1");
        q.open();
        q.insert();
        q.set_field("Name", "Prairie Flour Mills");
        q.set_field("CheckNumber", "1001");
        q.post();
        // First took ID 1, so the posted row gets 2, and the query must show that number without
        // being opened again.
        QCOMPARE(q.field("ID"), QString("2"));
        QCOMPARE(q.field("Name"), QString("Prairie Flour Mills"));

        q.insert();
        q.set_field("Name", "Never posted");
        QVERIFY_THROWS_EXCEPTION(sqlite::Error, q.set_field("Payee", "x"));
        // Moving to another row drops the row being inserted, so post() has nothing left to write
        // and throws. The file keeps First and the one posted row.
        q.first();
        QVERIFY(!q.inserting());
        QVERIFY_THROWS_EXCEPTION(sqlite::Error, q.post());
        QCOMPARE(row_count(m_path), 2);
    }

    void insert_needs_an_open_query_of_a_table() {
        make_register(m_path);
        sqlite::Connection db;
        open(db, m_path);
        sqlite::Query q(db);
        q.set_sql("SELECT * FROM Checks");
        QVERIFY_THROWS_EXCEPTION(sqlite::Error, q.insert());
        // The column is called ID but comes from no table, so there is nowhere to insert a row.
        q.set_sql("SELECT 1 AS ID");
        q.open();
        QVERIFY_THROWS_EXCEPTION(sqlite::Error, q.insert());
    }

    void transaction_without_commit_leaves_nothing() {
        make_register(m_path);
        sqlite::Connection db;
        open(db, m_path);
        {
            // Without the transaction each INSERT would be committed by itself. Leaving the block
            // without commit() rolls both back.
            sqlite::Transaction t(db);
            // The empty braces are the named values; those for the ? marks come in the list after
            // them.
            db.execute("INSERT INTO Checks (Name) VALUES (?)", {}, {"A"});
            db.execute("INSERT INTO Checks (Name) VALUES (?)", {}, {"B"});
        }
        QCOMPARE(row_count(m_path), 0);
        {
            sqlite::Transaction t(db);
            db.execute("INSERT INTO Checks (Name) VALUES (?)", {}, {"A"});
            db.execute("INSERT INTO Checks (Name) VALUES (?)", {}, {"B"});
            t.commit();
        }
        QCOMPARE(row_count(m_path), 2);
    }

    // A delete of many rows that fails on one of them deletes none.
    void multi_row_delete_is_all_or_nothing() {
        make_register(m_path, {{"A", "1"}, {"B", "2"}, {"Keep", "3"}, {"C", "4"}});
        sqlite::Connection db;
        open(db, m_path);
        // The trigger makes the delete fail at the row named Keep. RAISE(ABORT) undoes what the
        // statement had already deleted, so the count must still be 4.
        db.execute_script("CREATE TRIGGER keep BEFORE DELETE ON Checks WHEN old.Name = 'Keep' "
                          "BEGIN SELECT RAISE(ABORT, 'kept'); END;");
        sqlite::Query q(db);
        q.set_sql("DELETE FROM Checks WHERE CheckNumber >= :low");
        q.bind("low", "1");
        QVERIFY_THROWS_EXCEPTION(sqlite::Error, q.exec());
        QCOMPARE(row_count(m_path), 4);
        // CheckNumber is text, but single digits sort as numbers do: "1" and "2" match, Keep and C
        // stay, and the trigger does not fire.
        q.set_sql("DELETE FROM Checks WHERE CheckNumber <= :high");
        q.bind("high", "2");
        QCOMPARE(q.exec(), 2);
        QCOMPARE(row_count(m_path), 2);
    }

    // The program dies between the first and the last row of an append: the file opens again
    // with none of that append's rows and everything from before.
    void crash_in_the_middle_of_an_append_loses_nothing_before_it() {
        make_register(m_path, {{"Before", "999"}});
        // make_register() has closed its connection by now, which matters because an SQLite
        // connection must not be carried across a fork. Child and parent each open their own.
        const pid_t child = fork();
        if (child == 0) {
            sqlite::Connection db;
            open(db, m_path);
            sqlite::Transaction t(db);
            db.execute("INSERT INTO Checks (Name) VALUES (?)", {}, {"Half 1"});
            db.execute("INSERT INTO Checks (Name) VALUES (?)", {}, {"Half 2"});
            // _exit() runs no destructors, so the Transaction cannot roll back and the journal
            // stays on disk.
            _exit(0); // no commit, no close: as a crash leaves it
        }
        int status = 0;
        // Once the child has ended, the system has released its file locks and the parent can open
        // the database.
        QCOMPARE(waitpid(child, &status, 0), child);
        // The leftover journal proves that the child died inside a write; without it the checks
        // below would show nothing about recovery.
        QVERIFY(QFile::exists(m_path + "-journal"));
        sqlite::Connection db;
        open(db, m_path);
        sqlite::Query q(db);
        q.set_sql("SELECT * FROM Checks");
        q.open();
        QCOMPARE(q.record_count(), 1);
        QCOMPARE(q.field("Name"), QString("Before"));
    }

    void query_outliving_its_connection_fails_cleanly() {
        make_register(m_path);
        // Held by pointer so that the connection can be destroyed before the query, which the
        // order of plain locals would not allow.
        auto db = std::make_unique<sqlite::Connection>();
        db->set_database(m_path);
        db->connect();
        sqlite::Query q(*db);
        q.set_sql("SELECT * FROM Checks");
        q.open();
        db.reset();
        QVERIFY(!q.active());
        // The query must notice that its connection is gone and throw, not reach into the
        // destroyed object.
        QVERIFY_THROWS_EXCEPTION(sqlite::Error, q.open());
    }
};

LEDGERWICK_TEST_MAIN(TestSqlite)
#include "test_Sqlite.moc"
