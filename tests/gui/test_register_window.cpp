// The register window as a user meets it: the list filled at start-up, the filters, cell and
// memo edits, deletes and the CSV export, on a real register file.
#include "DataUnit.h"
#include "ExportUnit3.h"
#include "IOerror.h"
#include "LedgerwickOps.h"
#include "LedgerwickOps2.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MyFileOpsFMX.h"
#include "MymessageFMX.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_ExportUnit3.h"
#include "ui_MainUnit.h"

#include "crash/CrashReporter.h"
#include "files/SaveFile.h"
#include "sqlite/Sqlite.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <memory>

using namespace program_fixture;

namespace {

const char* kSettings = "[Ledgerwick]\nLastAccount=Main\nLastTab=4\n"
                        "[Main]\nName=Ann Smith\n[Savings]\nName=Ann Smith\n";

// One check of the fixture register; a null account is a row from before accounts were kept.
struct Check {
    QString number;
    QString date;
    QString name;
    QString amount;
    QString memo;
    QString account; // null: no value
};

// IDs 1 to 10 in this order: two accounts and rows without one, around the turns of the year
// and of a leap February.
const QList<Check> kChecks{
    {"1000", "2023-12-31", "Acme", "12.50", "", QString()},
    {"1001", "2024-01-01", "Bob", "5.00", "", "Main"},
    {"1002", "2024-02-01", "Carl", "7.00", "first;second", "Savings"},
    {"1003", "2024-02-29", "Dora", "8.00", "", "Main"},
    {"1004", "2024-03-01", "Eve", "9.00", "", "Savings"},
    {"1005", "2024-12-01", "Finn", "1.00", "", "Main"},
    {"1006", "2024-12-31", "Gus", "2.00", "", QString()},
    {"1007", "2025-01-01", "Hal", "3.00", "", "Main"},
    {"1008", "2025-01-31", "Ivy", "4.00", "", "Savings"},
    {"1009", "2025-01-15", "Say \"Hi\", Inc.", "10.00", "line one\r\nline two", "Main"},
};

void add_checks(const QString& path, const QList<Check>& checks) {
    sqlite::Connection db;
    db.set_database(path);
    db.connect();
    sqlite::Transaction transaction(db);
    for (const Check& c : checks)
        db.execute("INSERT INTO Checks (CheckNumber, CheckDate, Name, Amount, Memo, Account) "
                   "VALUES (?, ?, ?, ?, ?, ?)",
                   {},
                   {c.number, c.date, c.name, c.amount, c.memo,
                    c.account.isNull() ? QVariant() : QVariant(c.account)});
    transaction.commit();
}

// Every row of the register file, by ID, as "column=value" texts.
QMap<int, QStringList> register_rows_by_id() {
    sqlite::Connection db;
    db.set_database(register_path());
    db.connect();
    sqlite::Query q(db);
    q.set_sql("SELECT * FROM Checks ORDER BY ID");
    q.open();
    QMap<int, QStringList> rows;
    for (q.first(); !q.eof(); q.next()) {
        QStringList row;
        for (const QString& name : q.field_names())
            row << name + "=" + q.field(name);
        rows.insert(q.field("ID").toInt(), row);
    }
    return rows;
}

QString stored(int id, const QString& column) {
    for (const QString& item : register_rows_by_id().value(id))
        if (item.startsWith(column + "="))
            return item.mid(column.size() + 1);
    return "<no row>";
}

QStringList box_titles() {
    QStringList titles;
    for (const ShownBox& box : BoxSeam::shown())
        titles << box.title;
    return titles;
}

RegisterGridModel& grid() {
    return *ExportForm3->grid();
}

// The check numbers the grid lists, top to bottom.
QStringList listed() {
    QStringList numbers;
    for (int row = 1; row < grid().row_count(); ++row)
        numbers << grid().cell(CheckNumCol, row);
    return numbers;
}

int grid_row_of(const QString& number) {
    for (int row = 1; row < grid().row_count(); ++row)
        if (grid().cell(CheckNumCol, row) == number)
            return row;
    return 0;
}

QPoint cell_centre(int column, int row) {
    QTableView* view = WindowTestAccess::ui(ExportForm3)->CheckGrid;
    const QModelIndex index = grid().index(RegisterGridModel::model_row(row), column);
    view->scrollTo(index);
    return view->visualRect(index).center();
}

void click_cell(int column, int row, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->CheckGrid->viewport(), Qt::LeftButton,
                      modifiers, cell_centre(column, row));
}

// A double-click as the mouse makes it: a click, then the second press.
void double_click_cell(int column, int row) {
    click_cell(column, row, Qt::NoModifier);
    QTest::mouseDClick(WindowTestAccess::ui(ExportForm3)->CheckGrid->viewport(), Qt::LeftButton,
                       Qt::NoModifier, cell_centre(column, row));
}

void choose_account(const QString& account) {
    QComboBox* combo = WindowTestAccess::ui(ExportForm3)->ExportAccountsComboBox;
    if (account.isNull())
        combo->setCurrentIndex(-1);
    else
        select_combo_item(combo, account);
}

// The one box of a refusal: its title, and its text holding `reason`.
void verify_refusal_said(const QString& title, const QString& reason) {
    QCOMPARE(box_titles().count(title), 1);
    for (const ShownBox& box : BoxSeam::shown())
        if (box.title == title)
            QVERIFY2(box.text.contains(reason), qPrintable(box.text));
}

void refresh(QRadioButton* radio) {
    radio->setChecked(true);
    QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->FilterButton, Qt::LeftButton);
}

QPushButton* button_of(QDialog* box, const QString& text) {
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == text)
            return button;
    return nullptr;
}

// Edits a cell as a user does: a double-click opens the line box, the typing goes into its
// focused edit over the text shown (Ctrl+A, Backspace first), and a click on "Save" stores it. A
// box that follows is answered with a click on "OK". The seam's boxes are put aside meanwhile,
// since every box here is answered by the mouse and keyboard; the titles of the boxes that followed
// the line box are returned.
QStringList type_into_cell(int column, int row, const QString& text) {
    BoxSeam::disarm();
    QStringList later;
    bool typed = false;
    QString focus;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<TMy*>(QApplication::activeModalWidget());
        if (!box || !box->isActiveWindow())
            return;
        if (!typed) {
            typed = true;
            QWidget* edit = QApplication::focusWidget();
            focus = edit ? edit->objectName() : QString();
            if (!edit)
                return;
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, text);
            QTest::mouseClick(button_of(box, "Save"), Qt::LeftButton);
        } else if (QPushButton* ok = button_of(box, "OK")) {
            later << box->findChild<QLabel*>("TitleLabel")->text();
            QTest::mouseClick(ok, Qt::LeftButton);
        }
    });
    poll.start();
    double_click_cell(column, row);
    poll.stop();
    BoxSeam::arm();
    if (focus != "Edit1")
        qWarning("the line box's focus was on '%s'", qPrintable(focus));
    return later;
}

// Another program (or a second connection) adding checks while the window is open.
void add_checks_elsewhere(const QList<Check>& checks) {
    add_checks(register_path(), checks);
}

// The IDs the grid lists, top to bottom.
QStringList listed_ids() {
    QStringList ids;
    for (int row = 1; row < grid().row_count(); ++row)
        ids << grid().cell(IdCol, row);
    return ids;
}

} // namespace

class TestRegisterWindow : public QObject {
    Q_OBJECT

    QStringList m_reports;

    void start_window(const QList<Check>& checks = kChecks) {
        make_data_folder({{"Ledgerwick.ini", kSettings}});
        add_checks(register_path(), checks);
        start_program();
        ExportForm3->show();
        ExportForm3->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ExportForm3));
        BoxSeam::clear();
        FileDialogSeam::clear();
    }

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        BoxSeam::arm();
        FileDialogSeam::arm();
    }
    void init() {
        set_register_today(QDate(2025, 1, 15));
        m_reports.clear();
        CrashReporter::set_test_sink(
            [this](const CrashReporter::Report& r) { m_reports << r.error; });
    }
    void cleanup() {
        if (ExportForm3)
            ExportForm3->hide();
        stop_program();
        BoxSeam::clear();
        FileDialogSeam::clear();
        CrashReporter::set_test_sink(nullptr);
        files::SaveFaultSeam::clear();
        set_register_today(QDate());
    }

    // The last start-up step sizes the columns and fills the list with the newest 30 checks of
    // the last account; showing the window narrows the ID column (there, not shown).
    void filled_at_start_up() {
        make_data_folder({{"Ledgerwick.ini", kSettings}});
        add_checks(register_path(), kChecks);
        start_program();
        QVERIFY(WindowTestAccess::ui(ExportForm3)->Last30Radio->isChecked());
        QCOMPARE(get_export_account(), QString("Main"));
        QCOMPARE(listed(), (QStringList{"1009", "1007", "1005", "1003", "1001"}));
        QTableView* view = WindowTestAccess::ui(ExportForm3)->CheckGrid;
        QCOMPARE(view->columnWidth(IdCol), 4);
        QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), QString("Check#"));
        QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(), QString("Date"));
        // Read straight from the register, nothing converted.
        const int row = grid_row_of("1009");
        QCOMPARE(grid().cell(NameCol, row), QString("Say \"Hi\", Inc."));
        QCOMPARE(grid().cell(MemoCol, row), QString("line one\r\nline two"));
        QCOMPARE(grid().cell(AccountCol, row), QString("Main"));
        QCOMPARE(grid().cell(IdCol, row), QString("10"));

        ExportForm3->show();
        ExportForm3->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ExportForm3));
        QCOMPARE(view->columnWidth(IdCol), 3);
    }

    // The columns are as wide as the widest value each shows in the fonts the grid paints with
    // (Qt's own measure of the cells and headers shown), and the window holds them all: the
    // largest check number, a date, an amount of twelve digits, and every header.
    void columns_show_their_widest_values() {
        start_window({{"2147483647", "2026-12-28", "Dora", "999999999999.99", "", "Main"},
                      {"1000", "2026-12-30", "Ed", "888888888888.88", "", "Main"}});
        QTableView* view = WindowTestAccess::ui(ExportForm3)->CheckGrid;
        QCOMPARE(listed(), (QStringList{"1000", "2147483647"}));
        // The view's measure of the cells it shows (public in the item view).
        const QAbstractItemView* cells = view;
        for (int column : {CheckNumCol, CheckDateCol, AmountCol})
            QVERIFY2(view->columnWidth(column) >= cells->sizeHintForColumn(column),
                     qPrintable(QString("%1: %2 px for values needing %3")
                                    .arg(register_grid_headers()[column])
                                    .arg(view->columnWidth(column))
                                    .arg(cells->sizeHintForColumn(column))));
        for (int column = 0; column < IdCol; ++column)
            QVERIFY2(view->columnWidth(column) >= view->horizontalHeader()->sectionSizeHint(column),
                     qPrintable(register_grid_headers()[column]));
        // Every column in view, none behind a sideways scroll.
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    }

    // The window opens at its designed size where its columns fit, and the user may make it
    // larger: the grid takes the room.
    void window_can_be_made_larger() {
        start_window();
        const QSize start = ExportForm3->size();
        QVERIFY2(start.width() >= 651 && start.height() >= 440,
                 qPrintable(QString("%1x%2").arg(start.width()).arg(start.height())));
        QVERIFY(ExportForm3->maximumWidth() > start.width());
        QVERIFY(ExportForm3->maximumHeight() > start.height());
        const int grid_width = WindowTestAccess::ui(ExportForm3)->CheckGrid->width();
        ExportForm3->resize(start + QSize(120, 80));
        QTRY_COMPARE(ExportForm3->size(), start + QSize(120, 80));
        QTRY_VERIFY(WindowTestAccess::ui(ExportForm3)->CheckGrid->width() >= grid_width + 120);
    }

    void periods_data() {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("numbers");
        const QDate none;
        const QStringList everything{"1009", "1008", "1007", "1006", "1005",
                                     "1004", "1003", "1002", "1001", "1000"};
        QTest::newRow("Last 30, All")
            << "Last30" << QDate(2025, 1, 15) << "All" << none << none << everything;
        QTest::newRow("Last 30, no account chosen")
            << "Last30" << QDate(2025, 1, 15) << QString() << none << none << everything;
        QTest::newRow("Last 30, one account") << "Last30" << QDate(2025, 1, 15) << "Savings" << none
                                              << none << QStringList{"1008", "1004", "1002"};
        QTest::newRow("Last Month in January: December before")
            << "LastMonth" << QDate(2025, 1, 15) << "All" << none << none
            << QStringList{"1006", "1005"};
        QTest::newRow("Last Month in January, one account")
            << "LastMonth" << QDate(2025, 1, 15) << "Main" << none << none << QStringList{"1005"};
        QTest::newRow("Last Month in March: a leap February")
            << "LastMonth" << QDate(2024, 3, 31) << "All" << none << none
            << QStringList{"1003", "1002"};
        QTest::newRow("This Month in a leap February")
            << "ThisMonth" << QDate(2024, 2, 10) << "All" << none << none
            << QStringList{"1003", "1002"};
        QTest::newRow("This Month, January") << "ThisMonth" << QDate(2025, 1, 15) << QString()
                                             << none << none << QStringList{"1009", "1008", "1007"};
        QTest::newRow("Custom") << "Custom" << QDate(2025, 1, 15) << "All" << QDate(2024, 1, 1)
                                << QDate(2024, 3, 1) << QStringList{"1004", "1003", "1002", "1001"};
        QTest::newRow("Custom, start after end")
            << "Custom" << QDate(2025, 1, 15) << "All" << QDate(2024, 3, 1) << QDate(2024, 1, 1)
            << QStringList{};
        QTest::newRow("Custom, one day")
            << "Custom" << QDate(2025, 1, 15) << "Main" << QDate(2024, 2, 29) << QDate(2024, 2, 29)
            << QStringList{"1003"};
    }
    void periods() {
        QFETCH(QString, radio);
        QFETCH(QDate, today);
        QFETCH(QString, account);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, numbers);
        start_window();
        set_register_today(today);
        choose_account(account);
        if (start.isValid()) {
            WindowTestAccess::ui(ExportForm3)->DateEdit1->setDate(start);
            WindowTestAccess::ui(ExportForm3)->DateEdit2->setDate(end);
        }
        refresh(ExportForm3->findChild<QRadioButton*>(radio + "Radio"));
        QCOMPARE(listed(), numbers);
        QVERIFY(BoxSeam::shown().isEmpty());
        if (radio == "LastMonth" || radio == "ThisMonth") {
            const DateRange range =
                radio == "LastMonth" ? last_month_range(today) : this_month_range(today);
            QCOMPARE(state().filter_start_date, range.start.toString("yyyy-MM-dd"));
            QCOMPARE(state().filter_end_date, range.end.toString("yyyy-MM-dd"));
        }
        // The grid's chosen row: the register's row 1 when it is listed, else the last one.
        if (!numbers.isEmpty())
            QCOMPARE(ExportForm3->selected_row(), int(numbers.size()));
        // A period's choice keeps the Last 30 of its account apart.
        refresh(WindowTestAccess::ui(ExportForm3)->Last30Radio);
        int of_account = 0;
        for (const Check& c : kChecks)
            of_account += is_all_accounts(account) || c.account == account;
        QCOMPARE(listed().size(), of_account);
    }

    void changed_account_waits_for_refresh() {
        start_window();
        choose_account("Savings");
        QCOMPARE(listed(), (QStringList{"1009", "1007", "1005", "1003", "1001"}));
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->FilterButton, Qt::LeftButton);
        QCOMPARE(listed(), (QStringList{"1008", "1004", "1002"}));
    }

    void cell_edits_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("name with a single quote") << int(NameCol) << "Name"
                                                  << "Name"
                                                  << "O'Brien's Garage";
        QTest::newRow("a statement as a name") << int(NameCol) << "Name"
                                               << "Name"
                                               << "Robert'); DROP TABLE Checks;--";
        QTest::newRow("date") << int(CheckDateCol) << "Date"
                              << "CheckDate"
                              << "2025-03-15";
        QTest::newRow("amount") << int(AmountCol) << "Amount"
                                << "Amount"
                                << "12.50";
        QTest::newRow("check number") << int(CheckNumCol) << "Check#"
                                      << "CheckNumber"
                                      << "2000";
        QTest::newRow("account, though read-only in the grid") << int(AccountCol) << "Account"
                                                               << "Account"
                                                               << "Savings";
        QTest::newRow("emptied") << int(NameCol) << "Name"
                                 << "Name"
                                 << "";
    }
    // A double-click asks in a line box titled by the column header; "Save" stores a text the
    // column can hold exactly as typed and the list shows it on the same row, still chosen.
    void cell_edits() {
        QFETCH(int, column);
        QFETCH(QString, title);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        start_window();
        const int row = grid_row_of("1003");
        const QString before = grid().cell(column, row);
        QMap<int, QStringList> expected = register_rows_by_id();
        for (QString& item : expected[4])
            if (item.startsWith(field + "="))
                item = field + "=" + typed;
        BoxSeam::push(BoxAnswer{mrSave, typed, false});
        double_click_cell(column, row);
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].kind, QString("line"));
        QCOMPARE(BoxSeam::shown()[0].title, title);
        QCOMPARE(BoxSeam::shown()[0].text, before);
        QCOMPARE(stored(4, field), typed);
        // Every other row and column as it was.
        QCOMPARE(register_rows_by_id(), expected);
        if (column != AccountCol) {
            const int after = grid_row_of(column == CheckNumCol ? typed : "1003");
            QCOMPARE(grid().cell(column, after), typed);
            QCOMPARE(ExportForm3->selected_row(), after);
        } else {
            // The row left the Main list it was edited in.
            QCOMPARE(grid_row_of("1003"), 0);
        }
    }

    void refused_cell_edits_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::newRow("a word as a date") << int(CheckDateCol) << "someday"
                                          << "Invalid Date";
        QTest::newRow("a date with slashes") << int(CheckDateCol) << "12/18/2026"
                                             << "Invalid Date";
        QTest::newRow("no such day") << int(CheckDateCol) << "2026-02-30"
                                     << "Invalid Date";
        QTest::newRow("one-digit month") << int(CheckDateCol) << "2026-2-03"
                                         << "Invalid Date";
        QTest::newRow("emptied date") << int(CheckDateCol) << ""
                                      << "Invalid Date";
        QTest::newRow("decimal comma") << int(AmountCol) << "12,50"
                                       << "Invalid Amount";
        QTest::newRow("three cent digits") << int(AmountCol) << "1.234"
                                           << "Invalid Amount";
        QTest::newRow("negative") << int(AmountCol) << "-5.00"
                                  << "Invalid Amount";
        QTest::newRow("a word as an amount") << int(AmountCol) << "ten"
                                             << "Invalid Amount";
        QTest::newRow("letters in a check number") << int(CheckNumCol) << "A-1"
                                                   << "Invalid Check Number";
        QTest::newRow("emptied check number") << int(CheckNumCol) << ""
                                              << "Invalid Check Number";
    }
    // A date, amount or check number the register could not use is refused with a message when
    // "Save" is pressed: the file and the list keep the old value.
    void refused_cell_edits() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, title);
        start_window();
        const QMap<int, QStringList> before = register_rows_by_id();
        const int row = grid_row_of("1003");
        const QString shown = grid().cell(column, row);
        QCOMPARE(type_into_cell(column, row, typed), QStringList{title});
        QCOMPARE(register_rows_by_id(), before);
        QCOMPARE(grid().cell(column, grid_row_of("1003")), shown);
        QVERIFY(m_reports.isEmpty());
    }

    void cell_edits_in_the_register_form_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("date with a blank before it") << int(CheckDateCol) << "CheckDate"
                                                     << " 2026-12-18"
                                                     << "2026-12-18";
        QTest::newRow("leap day") << int(CheckDateCol) << "CheckDate"
                                  << "2024-02-29"
                                  << "2024-02-29";
        QTest::newRow("one cent digit") << int(AmountCol) << "Amount"
                                        << "12.5"
                                        << "12.50";
        QTest::newRow("whole dollars") << int(AmountCol) << "Amount"
                                       << "7"
                                       << "7.00";
        QTest::newRow("leading zeros") << int(AmountCol) << "Amount"
                                       << "0012.05"
                                       << "12.05";
        QTest::newRow("cents only") << int(AmountCol) << "Amount"
                                    << "0.99"
                                    << "0.99";
        QTest::newRow("check number with zeros") << int(CheckNumCol) << "CheckNumber"
                                                 << "0042"
                                                 << "42";
    }
    // Typed texts the register can hold are kept in its own form.
    void cell_edits_in_the_register_form() {
        QFETCH(int, column);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        start_window();
        QCOMPARE(type_into_cell(column, grid_row_of("1003"), typed), QStringList{});
        QCOMPARE(stored(4, field), kept);
        const int row = grid_row_of(column == CheckNumCol ? kept : "1003");
        QCOMPARE(grid().cell(column, row), kept);
    }

    void list_shows_the_checks_printed_since_data() {
        QTest::addColumn<bool>("shownBefore");
        QTest::newRow("empty register, window never shown") << false;
        QTest::newRow("window shown before") << true;
    }
    // Checks recorded after the list was read (by printing) appear when the window opens again,
    // as its filter selects them: the newest 30 of the account, newest first. "Delete" then asks
    // for and removes exactly those 30.
    void list_shows_the_checks_printed_since() {
        QFETCH(bool, shownBefore);
        make_data_folder({{"Ledgerwick.ini", kSettings}});
        if (shownBefore)
            add_checks(register_path(), kChecks);
        start_program();
        if (shownBefore)
            with_dialog(ExportForm3, WindowTestAccess::ui(MainForm)->DatabaseButton, [] {
                QCOMPARE(listed(), (QStringList{"1009", "1007", "1005", "1003", "1001"}));
            });
        QList<RegisterRow> printed;
        for (int n = 0; n < 40; ++n)
            printed << RegisterRow{"Payee",      "1.00",
                                   "2026-12-18", QString::number(2000 + n),
                                   "",           n % 4 == 3 ? "Savings" : "Main"};
        QVERIFY(open_database());
        QVERIFY(record_printed_checks(printed));
        QStringList expected;
        for (int n = 39; n >= 0 && expected.size() < 30; --n)
            if (n % 4 != 3)
                expected << QString::number(2000 + n);
        BoxSeam::push(mrYes);
        QStringList seen;
        with_dialog(ExportForm3, WindowTestAccess::ui(MainForm)->DatabaseButton, [&seen] {
            seen = listed();
            QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->DeleteButton, Qt::LeftButton);
        });
        QCOMPARE(seen, expected);
        QCOMPARE(box_titles(), QStringList{"30 records"});
        // The checks listed are gone; every other one is still there.
        QStringList left;
        for (const QStringList& row : register_rows())
            left << row[3].mid(QString("CheckNumber=").size());
        for (const QString& number : expected)
            QVERIFY2(!left.contains(number), qPrintable(number));
        QCOMPARE(left.size(), (shownBefore ? 10 : 0) + 40 - 30);
    }

    // Checks another program adds while the window is open are not among those "Delete"
    // removes or "Export" writes: both take exactly the rows shown. The next activation lists
    // the new checks.
    void delete_and_export_take_the_rows_shown() {
        start_window();
        const QStringList shown_ids = listed_ids();
        add_checks_elsewhere({{"3000", "2025-01-20", "New One", "1.00", "", "Main"},
                              {"3001", "2025-01-21", "New Two", "2.00", "", "Main"}});
        FileDialogSeam::push("shown.csv");
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->ExportButton, Qt::LeftButton);
        QStringList exported;
        for (const QStringList& record : test_support::read_csv(read_file("shown.csv")))
            exported << record.value(4);
        QCOMPARE(exported, (QStringList{"CheckNo", "1009", "1007", "1005", "1003", "1001"}));

        BoxSeam::push(mrYes);
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->DeleteButton, Qt::LeftButton);
        QCOMPARE(box_titles(), QStringList{"5 records"});
        const QMap<int, QStringList> left = register_rows_by_id();
        for (const QString& id : shown_ids)
            QVERIFY2(!left.contains(id.toInt()), qPrintable(id));
        QCOMPARE(left.size(), 10 - 5 + 2);
        QCOMPARE(listed(), (QStringList{"3001", "3000"}));

        // Another change from elsewhere shows at the next activation.
        add_checks_elsewhere({{"3002", "2025-01-22", "New Three", "3.00", "", "Main"}});
        ExportForm3->hide();
        ExportForm3->show();
        ExportForm3->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ExportForm3));
        QCOMPARE(listed(), (QStringList{"3002", "3001", "3000"}));
        QVERIFY(m_reports.isEmpty());
    }

    // A register put in place after start-up lists the newest 30 when the window first shows,
    // and an edit there restores that list.
    void register_that_appears_after_start_up() {
        make_data_folder({{"Ledgerwick.ini", kSettings}, {"Ledgerwick.sqlite", "<none>"}});
        start_program();
        QCOMPARE(box_titles(), QStringList{"Database"});
        make_register(register_path());
        add_checks(register_path(), kChecks);
        BoxSeam::clear();
        QVERIFY(open_database());
        ExportForm3->show();
        ExportForm3->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ExportForm3));
        QCOMPARE(listed().size(), 10);
        BoxSeam::push(BoxAnswer{mrSave, QString("Renamed"), false});
        double_click_cell(NameCol, grid_row_of("1005"));
        QCOMPARE(stored(6, "Name"), QString("Renamed"));
        QCOMPARE(listed().size(), 10);
        QCOMPARE(grid().cell(NameCol, grid_row_of("1005")), QString("Renamed"));
        QVERIFY(m_reports.isEmpty());
    }

    void cancelled_edit_changes_nothing() {
        start_window();
        const QMap<int, QStringList> before = register_rows_by_id();
        BoxSeam::push(BoxAnswer{mrCancel, QString("Changed"), false});
        double_click_cell(NameCol, 1);
        BoxSeam::push(BoxAnswer{mrCancel, QString(), true});
        double_click_cell(MemoCol, 1);
        // The ID column opens nothing.
        double_click_cell(IdCol, 1);
        QCOMPARE(box_titles(), (QStringList{"Name", "Memo"}));
        QCOMPARE(register_rows_by_id(), before);
    }

    // The memo box shows the ";" parts on lines of their own; "Save" stores each line followed
    // by CR LF.
    void memo_edits() {
        start_window();
        choose_account("Savings");
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->FilterButton, Qt::LeftButton);
        BoxSeam::push(BoxAnswer{mrSave, std::nullopt, false});
        double_click_cell(MemoCol, grid_row_of("1002"));
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].kind, QString("memo"));
        QCOMPARE(BoxSeam::shown()[0].title, QString("Memo"));
        QCOMPARE(BoxSeam::shown()[0].text.split('\n'), (QStringList{"first", "second"}));
        QCOMPARE(stored(3, "Memo"), QString("first\r\nsecond\r\n"));
        QCOMPARE(grid().cell(MemoCol, grid_row_of("1002")), QString("first\r\nsecond\r\n"));

        BoxSeam::push(BoxAnswer{mrSave, QString("It's paid\nin full"), false});
        double_click_cell(MemoCol, grid_row_of("1004"));
        QCOMPARE(stored(5, "Memo"), QString("It's paid\r\nin full\r\n"));
    }

    // An ID cell that is not all digits names no row: nothing is changed or deleted.
    void id_cell_not_digits_changes_nothing() {
        start_window();
        const QMap<int, QStringList> before = register_rows_by_id();
        const int row = grid_row_of("1003");
        grid().set_cell(IdCol, row, "4 OR 1=1");
        BoxSeam::push(BoxAnswer{mrSave, QString("Changed"), false});
        double_click_cell(NameCol, row);
        BoxSeam::push(BoxAnswer{mrSave, QString("Changed"), false});
        double_click_cell(MemoCol, row);
        BoxSeam::push(mrYes);
        click_cell(NameCol, row, Qt::ControlModifier);
        QCOMPARE(box_titles(), (QStringList{"Name", "Memo", "Delete this check? #1003"}));
        QCOMPARE(register_rows_by_id(), before);
    }

    void ctrl_click_deletes_after_yes() {
        start_window();
        const int row = grid_row_of("1005");
        BoxSeam::push(mrNo);
        click_cell(AmountCol, row, Qt::ControlModifier);
        QCOMPARE(BoxSeam::shown().size(), 1);
        const ShownBox& box = BoxSeam::shown()[0];
        QCOMPARE(box.title, QString("Delete this check? #1005"));
        QCOMPARE(box.messageType, 1);
        QCOMPARE(box.caption, QString("Ledgerwick"));
        QCOMPARE(box.buttons, (QStringList{"Yes", "No"}));
        QCOMPARE(register_rows_by_id().size(), 10);

        BoxSeam::push(mrYes);
        click_cell(AmountCol, row, Qt::ControlModifier);
        QVERIFY(!register_rows_by_id().contains(6));
        QCOMPARE(register_rows_by_id().size(), 9);
        QCOMPARE(listed(), (QStringList{"1009", "1007", "1003", "1001"}));
    }

    void other_clicks_delete_nothing_data() {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift + Ctrl") << int(Qt::ShiftModifier | Qt::ControlModifier);
        QTest::newRow("Alt + Ctrl") << int(Qt::AltModifier | Qt::ControlModifier);
        QTest::newRow("plain") << int(Qt::NoModifier);
        QTest::newRow("Shift") << int(Qt::ShiftModifier);
    }
    void other_clicks_delete_nothing() {
        QFETCH(int, modifiers);
        start_window();
        click_cell(NameCol, grid_row_of("1005"), Qt::KeyboardModifiers(modifiers));
        QVERIFY2(BoxSeam::shown().isEmpty(), qPrintable(box_titles().join(",")));
        QCOMPARE(register_rows_by_id().size(), 10);
    }

    // The Delete key leaves the list and the register alone; Insert writes nothing.
    void keys_change_nothing() {
        start_window();
        QTableView* view = WindowTestAccess::ui(ExportForm3)->CheckGrid;
        view->setFocus();
        click_cell(NameCol, 1, Qt::NoModifier);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(listed().size(), 5);
        QTest::keyClick(view, Qt::Key_Insert);
        QVERIFY(DataModule1->SavedChecksQuery.inserting());
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->FilterButton, Qt::LeftButton);
        QVERIFY(!DataModule1->SavedChecksQuery.inserting());
        QCOMPARE(register_rows_by_id().size(), 10);
        QVERIFY(BoxSeam::shown().isEmpty());
    }

    void delete_listed_rows_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<int>("left");
        QTest::newRow("Yes") << int(mrYes) << false << 5;
        QTest::newRow("No") << int(mrNo) << false << 10;
        QTest::newRow("close box") << int(mrCancel) << true << 10;
    }
    // "Delete" asks with the number of listed rows and removes exactly those.
    void delete_listed_rows() {
        QFETCH(int, answer);
        QFETCH(bool, closeBox);
        QFETCH(int, left);
        start_window();
        BoxSeam::push(BoxAnswer{answer, std::nullopt, closeBox});
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->DeleteButton, Qt::LeftButton);
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("5 records"));
        QCOMPARE(BoxSeam::shown()[0].text, QString("Do you want to delete?"));
        QCOMPARE(BoxSeam::shown()[0].caption, QString("Ledgerwick"));
        QCOMPARE(register_rows_by_id().size(), left);
        if (answer == mrYes) {
            QCOMPARE(listed(), QStringList{});
            // Only the Main rows went.
            for (const QStringList& row : register_rows_by_id())
                QVERIFY2(!row.contains("Account=Main"), qPrintable(row.join(",")));
        } else {
            QCOMPARE(listed().size(), 5);
        }
    }

    void delete_with_an_empty_list_asks_nothing() {
        start_window();
        WindowTestAccess::ui(ExportForm3)->DateEdit1->setDate(QDate(2030, 1, 1));
        refresh(WindowTestAccess::ui(ExportForm3)->CustomRadio);
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->DeleteButton, Qt::LeftButton);
        QVERIFY(BoxSeam::shown().isEmpty());
        QCOMPARE(register_rows_by_id().size(), 10);
    }

    // When one row cannot be deleted, none is: the register and the list keep every row, and
    // the user is told why.
    void delete_is_all_or_nothing() {
        start_window();
        {
            sqlite::Connection db;
            db.set_database(register_path());
            db.connect();
            db.execute_script("CREATE TRIGGER keep_1003 BEFORE DELETE ON Checks WHEN old.ID = 4 "
                              "BEGIN SELECT RAISE(ABORT, 'row 1003 is kept'); END;");
        }
        BoxSeam::push(mrYes);
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->DeleteButton, Qt::LeftButton);
        QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join('\n')));
        verify_refusal_said("Unable to Save", "row 1003 is kept");
        QCOMPARE(register_rows_by_id().size(), 10);
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->FilterButton, Qt::LeftButton);
        QCOMPARE(listed(), (QStringList{"1009", "1007", "1005", "1003", "1001"}));
    }

    // The proposed file, the dialog's settings, and the file written: header, the listed rows in
    // the check date format of the main window, read back as they are in the grid.
    void export_reads_back() {
        start_window();
        WindowTestAccess::ui(MainForm)->DayFirstRadio->setChecked(true);
        FileDialogSeam::push("checks.csv");
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->ExportButton, Qt::LeftButton);
        QCOMPARE(FileDialogSeam::shown().size(), 1);
        const ShownFileDialog& dialog = FileDialogSeam::shown()[0];
        QCOMPARE(dialog.kind, QString("save"));
        QCOMPARE(dialog.title, QString("Data Files"));
        QCOMPARE(dialog.file_name, QString("Check Data 2025-01-15"));
        QCOMPARE(QDir(dialog.folder).absolutePath(), QDir(data_folder()).absolutePath());
        QCOMPARE(dialog.default_suffix, QString("csv"));
        QVERIFY(dialog.overwrite_prompt);
        QVERIFY(BoxSeam::shown().isEmpty());
        const QByteArray bytes = read_file("checks.csv").toUtf8();
        QVERIFY(bytes.startsWith("Name,Amount,Date,Memo,CheckNo\r\n"));
        QCOMPARE(test_support::read_csv(QString::fromUtf8(bytes)),
                 (QList<QStringList>{
                     {"Name", "Amount", "Date", "Memo", "CheckNo"},
                     {"Say \"Hi\", Inc.", "10.00", "15-01-2025", "line one\r\nline two", "1009"},
                     {"Hal", "3.00", "01-01-2025", "", "1007"},
                     {"Finn", "1.00", "01-12-2024", "", "1005"},
                     {"Dora", "8.00", "29-02-2024", "", "1003"},
                     {"Bob", "5.00", "01-01-2024", "", "1001"}}));
    }

    // A value typed into a cell, quotes and non-ASCII letters included, leaves as UTF-8.
    void export_after_an_edit() {
        start_window();
        BoxSeam::push(BoxAnswer{mrSave, QString::fromUtf8("Zoë \"Z\" Müller"), false});
        double_click_cell(NameCol, grid_row_of("1001"));
        FileDialogSeam::push("edited.csv");
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->ExportButton, Qt::LeftButton);
        const QList<QStringList> records = test_support::read_csv(read_file("edited.csv"));
        QCOMPARE(records.size(), 6);
        QCOMPARE(records.last()[0], QString::fromUtf8("Zoë \"Z\" Müller"));
    }

    void export_of_an_empty_list() {
        start_window();
        WindowTestAccess::ui(ExportForm3)->DateEdit1->setDate(QDate(2030, 1, 1));
        refresh(WindowTestAccess::ui(ExportForm3)->CustomRadio);
        FileDialogSeam::push("empty.csv");
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->ExportButton, Qt::LeftButton);
        QCOMPARE(FileDialogSeam::shown().size(), 1);
        QVERIFY(!QFile::exists(data_folder() + "empty.csv"));
        QVERIFY(BoxSeam::shown().isEmpty());
    }

    void export_cancelled() {
        start_window();
        FileDialogSeam::push_cancel();
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->ExportButton, Qt::LeftButton);
        QCOMPARE(FileDialogSeam::shown().size(), 1);
        QVERIFY(QDir(data_folder()).entryList({"*.csv"}).isEmpty());
        QVERIFY(BoxSeam::shown().isEmpty());
    }

    void export_name_without_extension() {
        start_window();
        FileDialogSeam::push("march");
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->ExportButton, Qt::LeftButton);
        QVERIFY(QFile::exists(data_folder() + "march.csv"));
        QVERIFY(!QFile::exists(data_folder() + "march"));
        QCOMPARE(test_support::read_csv(read_file("march.csv")).size(), 6);
    }

    void export_replaces_after_the_question_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replaced") << true;
        QTest::newRow("kept") << false;
    }
    void export_replaces_after_the_question() {
        QFETCH(bool, replace);
        start_window();
        make_file_in_data_folder("old.csv", "old contents\r\n");
        FileDialogSeam::push(FileDialogAnswer{QString("old"), replace});
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->ExportButton, Qt::LeftButton);
        QCOMPARE(FileDialogSeam::shown().size(), 1);
        QCOMPARE(FileDialogSeam::shown()[0].questions.size(), 1);
        QVERIFY(FileDialogSeam::shown()[0].questions[0].contains("old.csv"));
        if (replace)
            QCOMPARE(test_support::read_csv(read_file("old.csv")).size(), 6);
        else
            QCOMPARE(read_file("old.csv"), QString("old contents\r\n"));
    }

    // A Date cell that an older version stored as typed is written as it is stored; the
    // export holds every listed check and nothing reaches the crash reporter.
    void export_writes_a_stored_date_that_is_no_date() {
        start_window();
        {
            sqlite::Connection db;
            db.set_database(register_path());
            db.connect();
            db.execute("UPDATE Checks SET CheckDate = 'someday' WHERE ID = 6");
            db.execute("UPDATE Checks SET CheckDate = '03/15/2025' WHERE ID = 4");
        }
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->FilterButton, Qt::LeftButton);
        WindowTestAccess::ui(MainForm)->DayFirstRadio->setChecked(true);
        make_file_in_data_folder("out.csv", "kept\r\n");
        FileDialogSeam::push(FileDialogAnswer{QString("out.csv"), true});
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->ExportButton, Qt::LeftButton);
        QTRY_COMPARE(FileDialogSeam::shown().size(), 1);
        QTRY_VERIFY(read_file("out.csv") != "kept\r\n");
        QStringList dates;
        for (const QStringList& record : test_support::read_csv(read_file("out.csv")))
            dates << record.value(2);
        QCOMPARE(dates, (QStringList{"Date", "15-01-2025", "01-01-2025", "someday", "03/15/2025",
                                     "01-01-2024"}));
        QVERIFY(m_reports.isEmpty());
    }

    // A change the register refuses (here a rule of the file's own) is said with SQLite's
    // reason, never reported as a crash; the row stays in the file and in the list, and the
    // next list load runs the list's statement, not the refused change.
    void refused_change_is_said_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("delete a row") << "delete";
        QTest::newRow("edit a cell") << "edit";
    }
    void refused_change_is_said() {
        QFETCH(QString, change);
        start_window();
        {
            sqlite::Connection db;
            db.set_database(register_path());
            db.connect();
            db.execute_script("CREATE TRIGGER keep_delete BEFORE DELETE ON Checks "
                              "BEGIN SELECT RAISE(ABORT, 'kept by the bank'); END;"
                              "CREATE TRIGGER keep_update BEFORE UPDATE ON Checks "
                              "BEGIN SELECT RAISE(ABORT, 'kept by the bank'); END;");
        }
        const int row = grid_row_of("1005");
        if (change == "delete") {
            BoxSeam::push(mrYes);
            click_cell(NameCol, row, Qt::ControlModifier);
        } else {
            BoxSeam::push(BoxAnswer{mrSave, QString("Renamed"), false});
            double_click_cell(NameCol, row);
        }
        QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join('\n')));
        QCOMPARE(box_titles().size(), 2);
        verify_refusal_said("Unable to Save", "kept by the bank");
        QCOMPARE(stored(6, "Name"), QString("Finn"));
        QCOMPARE(grid().cell(NameCol, grid_row_of("1005")), QString("Finn"));
        // The cause mended, the export reads the list afresh: the listed checks as they are.
        {
            sqlite::Connection db;
            db.set_database(register_path());
            db.connect();
            db.execute_script("DROP TRIGGER keep_delete; DROP TRIGGER keep_update;");
        }
        BoxSeam::clear();
        FileDialogSeam::push("listed.csv");
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->ExportButton, Qt::LeftButton);
        QVERIFY(BoxSeam::shown().isEmpty());
        QCOMPARE(listed(), (QStringList{"1009", "1007", "1005", "1003", "1001"}));
        QCOMPARE(test_support::read_csv(read_file("listed.csv")).size(), 6);
        QCOMPARE(register_rows_by_id().size(), 10);
        QCOMPARE(stored(6, "Name"), QString("Finn"));
    }

    // A register that can no longer be read (its journal cannot be made, so SQLite takes the
    // file for damaged): the list's refresh says so instead of calling the crash reporter.
    void unreadable_register_is_said_at_a_refresh() {
        start_window();
        QVERIFY(QDir().mkpath(register_path() + "-journal"));
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->FilterButton, Qt::LeftButton);
        QDir(register_path() + "-journal").removeRecursively();
        QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join('\n')));
        verify_refusal_said("Cannot Read Register", "I/O error");
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->FilterButton, Qt::LeftButton);
        QCOMPARE(listed(), (QStringList{"1009", "1007", "1005", "1003", "1001"}));
    }

    // An export over an older file on a full disk: the user learns why, and the older file
    // stays as it was (an export of a few rows is what the disk's buffer used to hide).
    void export_on_a_full_disk_keeps_the_old_file_data() {
        QTest::addColumn<bool>("real_disk");
        QTest::newRow("full file system") << true;
        QTest::newRow("write seam") << false;
    }
    void export_on_a_full_disk_keeps_the_old_file() {
        QFETCH(bool, real_disk);
        start_window();
        const QString folder = data_folder() + "exports";
        QVERIFY(QDir().mkpath(folder));
        const QByteArray old = "kept\r\n";
        test_support::write_file(folder, "out.csv", old);
        std::unique_ptr<test_support::FullDisk> disk;
        if (real_disk) {
            disk = std::make_unique<test_support::FullDisk>(folder);
            if (!disk->mounted())
                QSKIP(qPrintable(disk->why_not()));
        } else {
            files::SaveFaultSeam::fail_saves_under(folder, ENOSPC);
        }
        FileDialogSeam::push(FileDialogAnswer{folder + "/out.csv", true});
        QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->ExportButton, Qt::LeftButton);
        // Told in a box, never as a crash.
        auto told = [this] {
            QStringList texts = m_reports;
            for (const ShownBox& box : BoxSeam::shown())
                texts << box.title + "\n" + box.text;
            return texts;
        };
        QTRY_VERIFY(!told().isEmpty());
        files::SaveFaultSeam::clear();
        QCOMPARE(told().size(), 1);
        QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join('\n')));
        QVERIFY2(told()[0].contains(qt_error_string(ENOSPC)), qPrintable(told()[0]));
        QFile kept(folder + "/out.csv");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), old);
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(test_support::FullDisk::filler_name());
        QCOMPARE(left, QStringList{"out.csv"});
    }

    // A file that cannot be created: the I/O error text in the plain message dialog.
    void export_file_that_cannot_be_created() {
        start_window();
        export_grid_to_csv(grid(), data_folder() + "no such folder/out.csv");
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].kind, QString("plain"));
        QCOMPARE(BoxSeam::shown()[0].title, io_error_text(io_error_code_from_errno(ENOENT)));
        QVERIFY(!BoxSeam::shown()[0].title.isEmpty());

        BoxSeam::clear();
        export_grid_to_csv(grid(), QString());
        QCOMPARE(box_titles(), QStringList{"Need Filename"});
        QCOMPARE(BoxSeam::shown()[0].caption, QString("Ledgerwick"));
    }

    void close_button() {
        start_window();
        ExportForm3->hide();
        int result = -1;
        QTimer::singleShot(0, [] {
            QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->CloseButton, Qt::LeftButton);
        });
        result = ExportForm3->exec();
        QCOMPARE(result, 8);
        QVERIFY(!ExportForm3->isVisible());
    }

private:
    static void make_file_in_data_folder(const QString& name, const QByteArray& contents) {
        QFile f(data_folder() + name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contents);
    }
};

LEDGERWICK_TEST_MAIN_APP(TestRegisterWindow, CrashReportingApplication)
#include "test_register_window.moc"
