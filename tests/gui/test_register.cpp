// The check register file as the whole program finds, opens, migrates and appends to it.
#include "DataUnit.h"
#include "ExportUnit3.h"
#include "LedgerwickOps2.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_MainUnit.h"

#include "sqlite/Sqlite.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace program_fixture;

namespace {

const char* kSettings = "[Ledgerwick]\nLastAccount=Main\nLastTab=2\n"
                        "[Main]\nName=Ann Smith\nAccountCheckNumber=1000\n";

QStringList box_titles() {
    QStringList titles;
    for (const ShownBox& box : BoxSeam::shown())
        titles << box.title;
    return titles;
}

// A register from before the Account column, with one old check.
void make_old_register(const QString& path) {
    sqlite::Connection db;
    db.set_database(path);
    db.connect(true);
    db.execute_script("CREATE TABLE Checks (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, "
                      "Amount TEXT, CheckDate TEXT, CheckNumber TEXT, Memo TEXT);"
                      "INSERT INTO Checks (Name, Amount, CheckDate, CheckNumber, Memo) "
                      "VALUES ('Old Payee', '10.00', '2024-01-05', '77', 'old');");
}

bool has_column(const QString& path, const QString& column) {
    sqlite::Connection db;
    db.set_database(path);
    db.connect();
    sqlite::Query q(db);
    q.set_sql("SELECT * FROM Checks LIMIT 0");
    q.open();
    return q.has_field(column);
}

// A register of many checks, then damaged as `damage` says: "no memo column" (a table without
// Memo) or "last pages overwritten" (its final pages hold noise, as after a torn copy).
void make_damaged_register(const QString& path, const QString& damage) {
    {
        sqlite::Connection db;
        db.set_database(path);
        db.connect(true);
        const QString memo = damage == "no memo column" ? QString() : QStringLiteral(", Memo TEXT");
        db.execute_script("CREATE TABLE Checks (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, "
                          "Amount TEXT, CheckDate TEXT, CheckNumber TEXT" +
                          memo + ", Account TEXT);");
        sqlite::Transaction transaction(db);
        for (int n = 0; n < 3000; ++n)
            db.execute("INSERT INTO Checks (Name, Amount, CheckDate, CheckNumber, Account) "
                       "VALUES (?, ?, ?, ?, ?)",
                       {},
                       {QString("Payee number %1 with a name long enough to fill pages").arg(n),
                        "10.00", "2026-12-01", QString::number(1000 + n), "Main"});
        transaction.commit();
    }
    if (damage == "last pages overwritten") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 page = 4096;
        QVERIFY(file.size() > 20 * page);
        QVERIFY(file.seek(file.size() - 3 * page));
        QVERIFY(file.write(QByteArray(3 * page, '\x55')) == 3 * page);
    }
}

} // namespace

class TestRegister : public QObject {
    Q_OBJECT
private slots:
    void init() {
        BoxSeam::clear();
        BoxSeam::arm();
    }
    void cleanup() {
        stop_program();
        BoxSeam::disarm();
    }

    void file_path_data() {
        QTest::addColumn<QString>("databasePath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty: the data folder") << ""
                                                << "/data/Ledgerwick.sqlite";
        QTest::newRow("folder without delimiter") << "/srv/books"
                                                  << "/srv/books/Ledgerwick.sqlite";
        QTest::newRow("folder with delimiter") << "/srv/books/"
                                               << "/srv/books/Ledgerwick.sqlite";
    }
    void file_path() {
        QFETCH(QString, databasePath);
        QFETCH(QString, expected);
        QCOMPARE(register_file_path(databasePath, "/data/"), expected);
    }

    // The settings' DatabasePath, with or without its trailing "/", names the file used.
    void database_path_setting_data() {
        QTest::addColumn<bool>("trailingSlash");
        QTest::newRow("without /") << false;
        QTest::newRow("with /") << true;
    }
    void database_path_setting() {
        QFETCH(bool, trailingSlash);
        QTemporaryDir elsewhere;
        const QString folder = elsewhere.path() + (trailingSlash ? "/" : "");
        make_data_folder(
            {{"Ledgerwick.ini", QString(kSettings).replace(
                                    "LastTab=2\n", "LastTab=2\nDatabasePath=" + folder + "\n")},
             {"Ledgerwick.sqlite", "<none>"}});
        make_register(elsewhere.filePath("Ledgerwick.sqlite"));
        start_program();
        QVERIFY2(BoxSeam::shown().isEmpty(), qPrintable(box_titles().join(",")));
        QCOMPARE(database_file_path(), elsewhere.filePath("Ledgerwick.sqlite"));
        QVERIFY(DataModule1->FDConnection1.connected());
        QCOMPARE(DataModule1->FDConnection1.database(), elsewhere.filePath("Ledgerwick.sqlite"));
    }

    void older_register_gains_the_account_column_once() {
        make_data_folder({{"Ledgerwick.ini", kSettings}, {"Ledgerwick.sqlite", "<none>"}});
        make_old_register(register_path());
        start_program();
        QVERIFY(has_column(register_path(), "Account"));
        QCOMPARE(register_rows(),
                 (QList<QStringList>{{"Name=Old Payee", "Amount=10.00", "CheckDate=2024-01-05",
                                      "CheckNumber=77", "Memo=old", "Account="}}));
        // The start-up's list load follows the migration and lists the old check.
        QCOMPARE(state().checks_sql, newest_checks_statement(30, "Main").sql);
        QVERIFY(DataModule1->SavedChecksQuery.active());
        stop_program();

        // The second start finds the column: no ALTER, and the list is read as before.
        start_program();
        QVERIFY(DataModule1->SavedChecksQuery.active());
        QCOMPARE(register_rows().size(), 1);
    }

    void start_up_adds_the_filter_indexes() {
        make_data_folder({{"Ledgerwick.ini", kSettings}});
        start_program();
        sqlite::Connection db;
        db.set_database(register_path());
        db.connect();
        sqlite::Query q(db);
        q.set_sql("SELECT sql FROM sqlite_master WHERE type = 'index' ORDER BY name");
        q.open();
        QStringList indexes;
        for (q.first(); !q.eof(); q.next())
            indexes << q.field("sql");
        QCOMPARE(indexes.size(), 2);
        QVERIFY(indexes.join(" ").contains("(Account)"));
        QVERIFY(indexes.join(" ").contains("(CheckDate)"));
    }

    void missing_register_at_start() {
        make_data_folder({{"Ledgerwick.ini", kSettings}, {"Ledgerwick.sqlite", "<none>"}});
        start_program();
        // The start-up open says so, once: the list load that follows it reads no file.
        QCOMPARE(box_titles(), QStringList{"Database"});
        const ShownBox& box = BoxSeam::shown()[0];
        QCOMPARE(box.text, "Database file not found: " + register_path());
        QCOMPARE(box.caption, QString("Ledgerwick"));
        QVERIFY(!DataModule1->FDConnection1.connected());
        QVERIFY(!QFile::exists(register_path()));
    }

    // Ticking a save box while the file is missing says so and leaves the box ticked.
    void ticking_a_box_with_the_register_missing() {
        make_data_folder({{"Ledgerwick.ini", kSettings}, {"Ledgerwick.sqlite", "<none>"}});
        start_program();
        BoxSeam::clear();
        state().account_changed = false;
        WindowTestAccess::ui(MainForm)->UseSingleDatabaseCheckBox->setChecked(true);
        QCOMPARE(box_titles(), QStringList{"Database file not found"});
        QCOMPARE(BoxSeam::shown()[0].text, register_path());
        QCOMPARE(BoxSeam::shown()[0].caption, QApplication::applicationName());
        QVERIFY(WindowTestAccess::ui(MainForm)->UseSingleDatabaseCheckBox->isChecked());
        QVERIFY(!state().account_changed);
    }

    void ticking_a_box_with_the_register_in_place() {
        make_data_folder({{"Ledgerwick.ini", kSettings}});
        start_program();
        state().account_changed = false;
        WindowTestAccess::ui(MainForm)->UseBatchDatabaseCheckBox->setChecked(true);
        QVERIFY(BoxSeam::shown().isEmpty());
        QVERIFY(state().account_changed);
        // Not while a printed check is being appended.
        state().account_changed = false;
        state().inserting_record = true;
        WindowTestAccess::ui(MainForm)->UseBatchDatabaseCheckBox->setChecked(false);
        state().inserting_record = false;
        QVERIFY(!state().account_changed);
    }

    // A register file that is no database: the program starts, the status line names the file
    // and both save boxes go off when the register is asked for.
    void register_that_is_no_database() {
        make_data_folder(
            {{"Ledgerwick.ini", QString(kSettings) + "UseSingleDatabase=1\nUseBatchDatabase=1\n"},
             {"Ledgerwick.sqlite", "Name,Amount\nnot a database\n"}});
        start_program();
        QCOMPARE(WindowTestAccess::ui(MainForm)->StatusLabel->text(),
                 "Cannot Connect to Database " + register_path());
        QVERIFY(!DataModule1->FDConnection1.connected());
        WindowTestAccess::ui(MainForm)->StatusLabel->clear();
        WindowTestAccess::ui(MainForm)->UseSingleDatabaseCheckBox->setChecked(true);
        WindowTestAccess::ui(MainForm)->UseBatchDatabaseCheckBox->setChecked(true);
        QCOMPARE(WindowTestAccess::ui(MainForm)->StatusLabel->text(),
                 "Cannot Connect to Database " + register_path());
        QVERIFY(!WindowTestAccess::ui(MainForm)->UseSingleDatabaseCheckBox->isChecked());
        QVERIFY(!WindowTestAccess::ui(MainForm)->UseBatchDatabaseCheckBox->isChecked());
        QVERIFY(!DataModule1->FDConnection1.connected());
        QVERIFY(BoxSeam::shown().isEmpty());
    }

    // A database without the register's table: the program starts with the register closed.
    void database_without_the_checks_table() {
        make_data_folder({{"Ledgerwick.ini", kSettings}, {"Ledgerwick.sqlite", "<none>"}});
        {
            sqlite::Connection db;
            db.set_database(register_path());
            db.connect(true);
            db.execute_script("CREATE TABLE Other (ID INTEGER PRIMARY KEY);");
        }
        start_program();
        QCOMPARE(WindowTestAccess::ui(MainForm)->StatusLabel->text(),
                 "Cannot Connect to Database " + register_path());
        QVERIFY(!DataModule1->FDConnection1.connected());
        QVERIFY(!DataModule1->SavedChecksQuery.active());
    }

    void damaged_register_at_start_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("no memo column") << "no memo column";
        QTest::newRow("last pages overwritten") << "last pages overwritten";
    }
    // A register that opens but cannot be read whole: the program starts all the same, the
    // status line says the register cannot be used, asking for it again says so again, and no
    // register window opens on it.
    void damaged_register_at_start() {
        QFETCH(QString, damage);
        make_data_folder(
            {{"Ledgerwick.ini", QString(kSettings) + "UseSingleDatabase=1\nUseBatchDatabase=1\n"},
             {"Ledgerwick.sqlite", "<none>"}});
        make_damaged_register(register_path(), damage);
        const QByteArray before = [] {
            QFile f(register_path());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        start_program();
        QVERIFY(MainForm->isVisible());
        const QString cannot = "Cannot Connect to Database " + register_path();
        QCOMPARE(WindowTestAccess::ui(MainForm)->StatusLabel->text(), cannot);
        QVERIFY(!DataModule1->FDConnection1.connected());
        QCOMPARE(ExportForm3->grid()->row_count(), 1);
        // The boxes, being account settings, went off when the account loaded them.
        QVERIFY(!WindowTestAccess::ui(MainForm)->UseSingleDatabaseCheckBox->isChecked());

        WindowTestAccess::ui(MainForm)->StatusLabel->clear();
        WindowTestAccess::ui(MainForm)->TabControl1->setCurrentIndex(4);
        // The timer fires inside the window's modal loop, if one opens; it goes with this
        // test's scope otherwise, so it never runs into the next test.
        bool shown = false;
        QObject scope;
        QTimer::singleShot(0, &scope, [&shown] {
            shown = ExportForm3->isVisible();
            ExportForm3->reject();
        });
        QTest::mouseClick(WindowTestAccess::ui(MainForm)->DatabaseButton, Qt::LeftButton);
        QVERIFY(!shown);
        QCOMPARE(WindowTestAccess::ui(MainForm)->StatusLabel->text(), cannot);

        WindowTestAccess::ui(MainForm)->TabControl1->setCurrentIndex(2);
        QTest::mouseClick(WindowTestAccess::ui(MainForm)->UseSingleDatabaseCheckBox,
                          Qt::LeftButton);
        QVERIFY(!WindowTestAccess::ui(MainForm)->UseSingleDatabaseCheckBox->isChecked());
        QVERIFY(BoxSeam::shown().isEmpty());
        stop_program();
        // Nothing was written into the damaged file.
        QFile after(register_path());
        QVERIFY(after.open(QIODevice::ReadOnly));
        QVERIFY(after.readAll() == before);
    }

    void database_button() {
        make_data_folder({{"Ledgerwick.ini", kSettings}});
        start_program();
        bool shown = false;
        QTimer::singleShot(0, [&shown] {
            shown = ExportForm3->isVisible();
            ExportForm3->reject();
        });
        WindowTestAccess::ui(MainForm)->DatabaseButton->click();
        QVERIFY(shown);

        QFile::remove(register_path());
        shown = false;
        QTimer::singleShot(0, [&shown] {
            shown = ExportForm3->isVisible();
            ExportForm3->reject();
        });
        WindowTestAccess::ui(MainForm)->DatabaseButton->click();
        QVERIFY(!shown);
        QCOMPARE(box_titles(), QStringList{"Database file not found"});
    }

    // Appending with the list open (as start-up leaves it) and after its text changed (closed):
    // the values reach the file exactly as given.
    void append_contract_data() {
        QTest::addColumn<bool>("listOpen");
        QTest::newRow("list open") << true;
        QTest::newRow("list closed") << false;
    }
    void append_contract() {
        QFETCH(bool, listOpen);
        make_data_folder({{"Ledgerwick.ini", kSettings}});
        start_program();
        if (!listOpen)
            set_checks_sql(kChecksCreationSql);
        QCOMPARE(DataModule1->SavedChecksQuery.active(), listOpen);
        QVERIFY(open_database());
        append_register_rows(
            {{"O'Brien", "12.50", "2026-12-17", "1000", "Rent\r\nDecember", "Main"},
             {"Robert'); DROP TABLE Checks;--", "1.00", "2026-12-18", "1001", "", "Main"}});
        QVERIFY(!state().inserting_record);
        // The list's result is dropped, so that its next reading runs its own statement and
        // lists the new records only where its filter selects them.
        QVERIFY(!DataModule1->SavedChecksQuery.active());
        QCOMPARE(state().checks_sql,
                 listOpen ? newest_checks_statement(30, "Main").sql : kChecksCreationSql);
        QCOMPARE(register_rows(),
                 (QList<QStringList>{{"Name=O'Brien", "Amount=12.50", "CheckDate=2026-12-17",
                                      "CheckNumber=1000", "Memo=Rent\r\nDecember", "Account=Main"},
                                     {"Name=Robert'); DROP TABLE Checks;--", "Amount=1.00",
                                      "CheckDate=2026-12-18", "CheckNumber=1001",
                                      "Memo=", "Account=Main"}}));
    }

    // The list text is kept in checks_sql; opening runs it once, newest checks first.
    void list_query_opens_with_its_text() {
        make_data_folder({{"Ledgerwick.ini", kSettings}});
        start_program();
        QVERIFY(open_database());
        append_register_rows({{"First", "1.00", "2026-12-01", "1000", "", "Main"},
                              {"Second", "2.00", "2026-12-02", "1001", "", "Main"}});
        set_checks_sql(kChecksCreationSql);
        QCOMPARE(state().checks_sql, kChecksCreationSql);
        QVERIFY(!DataModule1->SavedChecksQuery.active());
        open_checks_query();
        sqlite::Query& q = DataModule1->SavedChecksQuery;
        QVERIFY(q.active());
        q.next();
        open_checks_query(); // open already: the current record stays
        QCOMPARE(q.field("Name"), QString("First"));
        q.first();
        QCOMPARE(q.field("Name"), QString("Second"));
    }

    void data_module_dates_and_disconnect() {
        make_data_folder({{"Ledgerwick.ini", kSettings}});
        start_program();
        const QDate today = QDate::currentDate();
        QCOMPARE(state().filter_start_date,
                 QDate(today.year(), today.month(), 1).toString("yyyy-MM-dd"));
        QCOMPARE(state().filter_end_date,
                 QDate(today.year(), today.month(), today.daysInMonth()).toString("yyyy-MM-dd"));
        QVERIFY(DataModule1->FDConnection1.connected());
        DataModule1->DataModuleDestroy();
        QVERIFY(!DataModule1->FDConnection1.connected());
    }
};

LEDGERWICK_TEST_MAIN(TestRegister)
#include "test_register.moc"
