// The register window's plain logic: periods, the list's statements run on a real register file,
// the ID check, cell updates and the CSV writer.
#include "ExportUnit3.h"
#include "LedgerwickOps.h"
#include "TestSupport.h"

#include "sqlite/Sqlite.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

Q_DECLARE_METATYPE(RegisterStatement)

namespace {

QStringList grid_row(const QString& number, const QString& date, const QString& name,
                     const QString& amount, const QString& memo, const QString& account = {},
                     const QString& id = "1") {
    return {number, date, name, amount, memo, account, id};
}

TextRows grid_rows(std::initializer_list<QStringList> rows) {
    TextRows table(register_grid_column_count);
    for (const QStringList& row : rows)
        table.append_row(row);
    return table;
}

// A device that takes `room` bytes and then refuses.
class FullDevice : public QIODevice {
public:
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 len) override {
        if (len > m_room)
            return -1;
        m_room -= len;
        return len;
    }

private:
    qint64 m_room;
};

} // namespace

class TestExportUnit3 : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    sqlite::Connection m_db;

    static void give(sqlite::Query& q, const RegisterStatement& statement) {
        q.set_sql(statement.sql);
        for (auto it = statement.values.cbegin(); it != statement.values.cend(); ++it)
            q.bind(it.key(), it.value());
    }

    // The newest-first check numbers a statement lists from the fixture register.
    QStringList listed(const RegisterStatement& statement) {
        sqlite::Query q(m_db);
        give(q, statement);
        q.open();
        QStringList numbers;
        for (q.first(); !q.eof(); q.next())
            numbers << q.field("CheckNumber");
        return numbers;
    }

    QString stored(const QString& column, qint64 id) {
        sqlite::Query q(m_db);
        q.set_sql("SELECT " + column + " FROM Checks WHERE ID = :id");
        q.bind("id", id);
        q.open();
        return q.field(column);
    }

    void run(const RegisterStatement& statement) {
        sqlite::Query q(m_db);
        give(q, statement);
        q.exec();
    }

private slots:
    void initTestCase() {
        m_db.set_database(m_dir.filePath("Ledgerwick.sqlite"));
        m_db.connect(true);
        m_db.execute_script(
            "CREATE TABLE Checks (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Amount TEXT, "
            "CheckDate TEXT, CheckNumber TEXT, Memo TEXT, Account TEXT);"
            "INSERT INTO Checks (Name, Amount, CheckDate, CheckNumber, Memo, Account) VALUES "
            "('Acme', '12.50', '2024-01-31', '100', '', NULL),"
            "('Bob', '5.00', '2024-02-01', '101', '', 'Main'),"
            "('Carl', '7.00', '2024-02-29', '102', '', 'O''Brien''s'),"
            "('Dora', '8.00', '2024-03-01', '103', '', 'Main'),"
            "('Eve', '9.00', '2024-02-15', '104', '', ''),"
            "('Finn', '1.00', '2024-02-10', '105', '', 'All');");
    }

    void periods_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("lastStart");
        QTest::addColumn<QDate>("lastEnd");
        QTest::addColumn<QDate>("thisStart");
        QTest::addColumn<QDate>("thisEnd");
        QTest::newRow("January: last month is December of the year before")
            << QDate(2025, 1, 15) << QDate(2024, 12, 1) << QDate(2024, 12, 31) << QDate(2025, 1, 1)
            << QDate(2025, 1, 31);
        QTest::newRow("March 31st of a leap year")
            << QDate(2024, 3, 31) << QDate(2024, 2, 1) << QDate(2024, 2, 29) << QDate(2024, 3, 1)
            << QDate(2024, 3, 31);
        QTest::newRow("March of a common year")
            << QDate(2025, 3, 1) << QDate(2025, 2, 1) << QDate(2025, 2, 28) << QDate(2025, 3, 1)
            << QDate(2025, 3, 31);
        QTest::newRow("leap February ends on the 29th")
            << QDate(2024, 2, 10) << QDate(2024, 1, 1) << QDate(2024, 1, 31) << QDate(2024, 2, 1)
            << QDate(2024, 2, 29);
        QTest::newRow("December") << QDate(2024, 12, 31) << QDate(2024, 11, 1)
                                  << QDate(2024, 11, 30) << QDate(2024, 12, 1)
                                  << QDate(2024, 12, 31);
    }
    void periods() {
        QFETCH(QDate, today);
        QFETCH(QDate, lastStart);
        QFETCH(QDate, lastEnd);
        QFETCH(QDate, thisStart);
        QFETCH(QDate, thisEnd);
        const DateRange last = last_month_range(today);
        const DateRange current = this_month_range(today);
        QCOMPARE(last.start, lastStart);
        QCOMPARE(last.end, lastEnd);
        QCOMPARE(current.start, thisStart);
        QCOMPARE(current.end, thisEnd);
    }

    void fixed_today() {
        set_register_today(QDate(2024, 2, 29));
        QCOMPARE(register_today(), QDate(2024, 2, 29));
        set_register_today(QDate());
        QCOMPARE(register_today(), QDate::currentDate());
    }

    // The statements on a real register: accounts and dates are values, never SQL.
    void list_statements_data() {
        QTest::addColumn<RegisterStatement>("statement");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("newest 30 of all") << newest_checks_statement(30, "All")
                                          << QStringList{"105", "104", "103", "102", "101", "100"};
        QTest::newRow("newest 2 with no account chosen")
            << newest_checks_statement(2, "") << QStringList{"105", "104"};
        QTest::newRow("newest of one account")
            << newest_checks_statement(30, "Main") << QStringList{"103", "101"};
        QTest::newRow("an account with single quotes")
            << newest_checks_statement(30, "O'Brien's") << QStringList{"102"};
        QTest::newRow("an account named like a condition")
            << newest_checks_statement(30, "x' OR '1'='1") << QStringList{};
        QTest::newRow("February, both ends included")
            << date_range_statement("2024-02-01", "2024-02-29", "All")
            << QStringList{"105", "104", "102", "101"};
        QTest::newRow("February of one account")
            << date_range_statement("2024-02-01", "2024-02-29", "Main") << QStringList{"101"};
        QTest::newRow("start after end")
            << date_range_statement("2024-03-01", "2024-02-01", "") << QStringList{};
        QTest::newRow("a date that is no date")
            << date_range_statement("9999') OR ('1'='1", "2024-12-31", "") << QStringList{};
    }
    void list_statements() {
        QFETCH(RegisterStatement, statement);
        QFETCH(QStringList, numbers);
        QCOMPARE(listed(statement), numbers);
    }

    void all_accounts() {
        QVERIFY(is_all_accounts("All"));
        QVERIFY(is_all_accounts(""));
        QVERIFY(!is_all_accounts("all"));
        QVERIFY(!is_all_accounts("Main"));
    }

    void ids_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("digits") << "42" << qint64(42) << true;
        QTest::newRow("leading zeros") << "007" << qint64(7) << true;
        QTest::newRow("largest") << "9223372036854775807" << qint64(9223372036854775807LL) << true;
        QTest::newRow("empty") << "" << qint64(0) << false;
        QTest::newRow("blank after") << "42 " << qint64(0) << false;
        QTest::newRow("sign") << "-1" << qint64(0) << false;
        QTest::newRow("plus") << "+1" << qint64(0) << false;
        QTest::newRow("a condition") << "1 OR 1=1" << qint64(0) << false;
        QTest::newRow("exponent") << "1e3" << qint64(0) << false;
        QTest::newRow("other script digits")
            << QString::fromUtf8("\u0661\u0662") << qint64(0) << false;
        QTest::newRow("too large") << "9223372036854775808" << qint64(0) << false;
    }
    void ids() {
        QFETCH(QString, cell);
        QFETCH(qint64, id);
        QFETCH(bool, valid);
        const std::optional<qint64> got = register_id(cell);
        QCOMPARE(got.has_value(), valid);
        if (valid)
            QCOMPARE(*got, id);
    }

    void grid_columns() {
        QCOMPARE(register_grid_headers(),
                 (QStringList{"Check#", "Date", "Name", "Amount", "Memo", "Account", "ID"}));
        const QStringList fields{"CheckNumber", "CheckDate", "Name", "Amount",
                                 "Memo",        "Account",   "ID"};
        for (int c = 0; c < register_grid_column_count; ++c)
            QCOMPARE(register_field_of_column(c), fields[c]);
        QCOMPARE(register_field_of_column(7), QString());
        QCOMPARE(register_field_of_column(-1), QString());
    }

    // Each editable column takes any text exactly as typed, quotes included; the ID does not.
    void cell_updates() {
        const QString typed = "O'Brien \"Bob\"; -- '); DROP TABLE Checks;--";
        for (int column = CheckNumCol; column <= AccountCol; ++column) {
            const std::optional<RegisterStatement> update = update_cell_statement(column, typed, 1);
            QVERIFY(update);
            run(*update);
            QCOMPARE(stored(register_field_of_column(column), 1), typed);
        }
        QVERIFY(!update_cell_statement(IdCol, "7", 1));
        QVERIFY(!update_cell_statement(-1, "7", 1));
        // Only the row of that ID changed.
        QCOMPARE(stored("Name", 2), QString("Bob"));
    }

    void delete_one_row() {
        run(delete_check_statement(6));
        QCOMPARE(listed(newest_checks_statement(1, "All")), QStringList{"104"});
    }

    void memo_lines_end_in_cr_lf() {
        QCOMPARE(memo_from_lines({"first", "second"}), QString("first\r\nsecond\r\n"));
        QCOMPARE(memo_from_lines({}), QString());
        QCOMPARE(memo_from_lines({""}), QString("\r\n"));
    }

    void grid_rows_and_cells() {
        RegisterGridModel grid;
        QCOMPARE(grid.row_count(), 1);
        QCOMPARE(grid.cell(IdCol, 0), QString("ID"));
        QCOMPARE(grid.cell(IdCol, 1), QString());
        grid.set_rows(
            grid_rows({grid_row("1001", "2025-03-15", "Acme", "12.50", "", "Main", "9")}));
        QCOMPARE(grid.row_count(), 2);
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(grid.cell(NameCol, 1), QString("Acme"));
        QCOMPARE(grid.data(grid.index(0, AccountCol)).toString(), QString("Main"));
        QCOMPARE(grid.headerData(CheckNumCol, Qt::Horizontal).toString(), QString("Check#"));
        grid.set_cell(NameCol, 1, "Bea");
        QCOMPARE(grid.cell(NameCol, 1), QString("Bea"));
        grid.set_cell(NameCol, 2, "outside");
        QCOMPARE(grid.row_count(), 2);
    }

    void csv_values() {
        QCOMPARE(csv_quoted("Acme"), QString("\"Acme\""));
        QCOMPARE(csv_quoted(""), QString("\"\""));
        QCOMPARE(csv_quoted("Say \"Hi\""), QString("\"Say \"\"Hi\"\"\""));
    }

    void csv_reads_back_data() {
        QTest::addColumn<int>("dateFormat");
        QTest::addColumn<QString>("date");
        QTest::newRow("month first") << 2 << "03-15-2025";
        QTest::newRow("day first") << 1 << "15-03-2025";
        QTest::newRow("year first") << 3 << "2025-03-15";
    }
    // What a spreadsheet reads is what the grid held, in UTF-8, line breaks and quotes included.
    void csv_reads_back() {
        QFETCH(int, dateFormat);
        QFETCH(QString, date);
        RegisterGridModel grid;
        grid.set_rows(
            grid_rows({grid_row("1001", "2025-03-15", "Acme", "12.50", ""),
                       grid_row("1002", "2025-3-5", "Say \"Hi\", Inc.", "1.00",
                                "line one\r\nline two", "Main"),
                       grid_row("1003", "", QString::fromUtf8("Zoë Müller €"), "", "a;b")}));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        write_register_csv(grid, dateFormat, out);
        const QByteArray bytes = out.data();
        QVERIFY(bytes.startsWith("Name,Amount,Date,Memo,CheckNo\r\n"));
        QVERIFY(bytes.endsWith("\r\n"));
        const QList<QStringList> records = test_support::read_csv(QString::fromUtf8(bytes));
        const QString march5 = dateFormat == 1   ? "05-03-2025"
                               : dateFormat == 2 ? "03-05-2025"
                                                 : "2025-03-05";
        QCOMPARE(records, (QList<QStringList>{
                              {"Name", "Amount", "Date", "Memo", "CheckNo"},
                              {"Acme", "12.50", date, "", "1001"},
                              {"Say \"Hi\", Inc.", "1.00", march5, "line one\r\nline two", "1002"},
                              {QString::fromUtf8("Zoë Müller €"), "", "", "a;b", "1003"}}));
    }

    // Checks of the same day follow one another in a list; each line still gets its own row's
    // date, also when the day changes back, and an empty one in between.
    void csv_dates_of_neighbouring_rows() {
        RegisterGridModel grid;
        grid.set_rows(grid_rows({grid_row("1", "2025-03-15", "A", "1.00", ""),
                                 grid_row("2", "2025-03-15", "B", "1.00", ""),
                                 grid_row("3", "2025-03-16", "C", "1.00", ""),
                                 grid_row("4", "", "D", "1.00", ""),
                                 grid_row("5", "2025-03-15", "E", "1.00", "")}));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        write_register_csv(grid, 1, out);
        QStringList dates;
        for (const QStringList& record : test_support::read_csv(QString::fromUtf8(out.data())))
            dates << record.value(2);
        QCOMPARE(dates,
                 (QStringList{"Date", "15-03-2025", "15-03-2025", "16-03-2025", "", "15-03-2025"}));
    }

    // A Date cell that is no register date (stored so by an older version) is written as it is
    // stored; the rows around it are written as usual.
    void csv_writes_a_date_that_is_no_date_as_stored() {
        RegisterGridModel grid;
        grid.set_rows(grid_rows({grid_row("1001", "2025-03-15", "Acme", "1.00", ""),
                                 grid_row("1002", "03/15/2025", "Bea", "2.00", ""),
                                 grid_row("1003", "someday", "Cy", "3.00", ""),
                                 grid_row("1004", "2025-03-15", "Di", "4.00", "")}));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        write_register_csv(grid, 2, out);
        QStringList dates;
        for (const QStringList& record : test_support::read_csv(QString::fromUtf8(out.data())))
            dates << record.value(2);
        QCOMPARE(dates, (QStringList{"Date", "03-15-2025", "03/15/2025", "someday", "03-15-2025"}));
    }

    void csv_write_refused() {
        RegisterGridModel grid;
        grid.set_rows(grid_rows({grid_row("1001", "2025-03-15", "Acme", "1.00", "")}));
        FullDevice full(10);
        QVERIFY_THROWS_EXCEPTION(LedgerwickError, write_register_csv(grid, 2, full));
    }

    void open_error_codes() {
        QCOMPARE(export_open_error_code(ENOENT, m_dir.filePath("none/x.csv")), 2);
        QCOMPARE(export_open_error_code(EACCES, m_dir.filePath("x.csv")), 5);
        QCOMPARE(export_open_error_code(ENOSPC, m_dir.filePath("x.csv")), 101);
        QCOMPARE(export_open_error_code(0, m_dir.filePath("x.csv")), 0);
        QFile locked(m_dir.filePath("locked.csv"));
        QVERIFY(locked.open(QIODevice::WriteOnly));
        locked.close();
        locked.setPermissions(QFile::ReadOwner);
        // Whoever may still write it (root may), the code follows what the file allows.
        const int expected = QFileInfo(locked.fileName()).isWritable() ? 0 : 5;
        QCOMPARE(export_open_error_code(0, locked.fileName()), expected);
    }
};

LEDGERWICK_TEST_MAIN(TestExportUnit3)
#include "test_ExportUnit3.moc"
