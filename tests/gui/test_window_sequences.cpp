// What a user does across the main window's tabs and accounts and in the register window (type,
// choose, switch, delete, close), checked in the files the program writes: what was typed is
// saved under the account it was typed for, never under another one, and what the register
// window deletes or exports is what its filter lists.
#include "AddAccountUnit.h"
#include "BatchFixture.h"
#include "ExportUnit3.h"
#include "LedgerwickOps.h"
#include "LedgerwickOps2.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MyFileOpsFMX.h"
#include "MymessageFMX.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_AddAccountUnit.h"
#include "ui_ExportUnit3.h"
#include "ui_MainUnit.h"

#include "crash/CrashReporter.h"
#include "ini/IniFile.h"
#include "report/DialogSeam.h"
#include "sqlite/Sqlite.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTimer>
#include <QtTest>
#include <cerrno>

using namespace program_fixture;

namespace {

enum Tab { AccountsTab = 0, BlankChecksTab = 1, SingleCheckTab = 2, BatchTab = 3, SettingsTab = 4 };

Ui::TMainForm* ui() {
    return WindowTestAccess::ui(MainForm);
}

QString stored(const QString& section, const char* key) {
    return IniFile(settings_path()).read_string(section, key, "absent");
}

// Clicks into a one-line field, selects what it holds and types over it.
void type_over(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

void click_tab(int index) {
    QTabBar* bar = ui()->TabControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(ui()->TabControl1->currentIndex(), index);
}

void choose_account(const QString& name) {
    choose_from_list(ui()->AccountCombo, ui()->AccountCombo->findText(name));
    QCOMPARE(get_current_account(), name);
}

// Presses "Add New Account", types the name into the dialog and presses "Add"; a name the
// dialog refuses is left with "Cancel", as a user would.
void add_account(const QString& name) {
    QTimer::singleShot(0, [name] {
        QTRY_VERIFY(AddAccountForm->isVisible());
        WindowTestAccess::ui(AddAccountForm)->CopyCheckBox->setChecked(false);
        QTest::keyClicks(WindowTestAccess::ui(AddAccountForm)->NewAccountEdit, name);
        QTest::mouseClick(WindowTestAccess::ui(AddAccountForm)->AddButton, Qt::LeftButton);
        if (AddAccountForm->isVisible())
            WindowTestAccess::ui(AddAccountForm)->CancelButton->click();
    });
    QTest::mouseClick(ui()->AddAccountButton, Qt::LeftButton);
}

// A folder in place of the settings file: every write to it is refused, whatever the user's
// rights; and the file put back as it was.
class SettingsFileBlocked {
public:
    SettingsFileBlocked() : m_kept(read_file("Ledgerwick.ini")) {
        QFile::remove(settings_path());
        QDir().mkpath(settings_path());
    }
    void unblock() {
        QDir(settings_path()).removeRecursively();
        QFile file(settings_path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_kept.toUtf8());
    }

private:
    QString m_kept;
};

// The refused save was told once, in an "Unable to Save" box that gives the file's reason.
void verify_refusal_told_once() {
    QCOMPARE(BoxSeam::shown().size(), 1);
    QCOMPARE(BoxSeam::shown()[0].title, QString("Unable to Save"));
    QVERIFY2(BoxSeam::shown()[0].text.contains("Unable to write to"),
             qPrintable(BoxSeam::shown()[0].text));
}

QByteArray read_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void add_register_row(const QString& number, const QString& name, const QString& account) {
    sqlite::Connection db;
    db.set_database(register_path());
    db.connect();
    db.execute("INSERT INTO Checks (CheckNumber, CheckDate, Name, Amount, Memo, Account) "
               "VALUES (?, ?, ?, '1.00', '', ?)",
               {}, {number, QDate::currentDate().toString("yyyy-MM-dd"), name, account});
}

QStringList register_names() {
    QStringList names;
    for (const QStringList& row : register_rows())
        for (const QString& item : row)
            if (item.startsWith("Name="))
                names << item.mid(5);
    return names;
}

// Two accounts; the program last ran on Savings, so the register list starts on Savings'
// checks. Main prints CSV batches into a PDF and records them in the register.
void start_with_register_and_batch() {
    make_data_folder(
        {{"Ledgerwick.ini", "[Ledgerwick]\nLastPrinter=CheckPDF\nLastTab=3\nLastAccount=Savings\n"
                            "[Main]\nName=Main Holder\nAccountCheckNumber=1000\nCSVFile=batch.csv\n"
                            "BatchTemplate=Batch Test.fr3\nUseBatchDatabase=1\n"
                            "[Savings]\nName=Savings Holder\nAccountCheckNumber=5000\n"},
         {"Payees.ini", "[Ledgerwick]\n"},
         {"batch.csv", "Acme Supply,12.50\n"},
         {"Batch Test.fr3", batch_fixture::fixture_template(1)},
         {"pdf", "<dir>"}});
    add_register_row("5000", "Savings Payee", "Savings");
    start_program();
}

} // namespace

class TestWindowSequences : public QObject {
    Q_OBJECT

    QStringList m_reports;

private slots:
    void init() {
        BoxSeam::clear();
        BoxSeam::arm();
        FileDialogSeam::clear();
        FileDialogSeam::arm();
        report::DialogSeam::disarm();
        report::DialogSeam::arm();
        m_reports.clear();
        CrashReporter::set_test_sink(
            [this](const CrashReporter::Report& r) { m_reports << r.error; });
    }
    void cleanup() {
        stop_program();
        CrashReporter::set_test_sink(nullptr);
        report::DialogSeam::disarm();
        FileDialogSeam::disarm();
        BoxSeam::disarm();
    }

    // The CSV file name typed on the "Batch Printing" tab belongs to the account, as one chosen
    // with the "..." button does: the next save point keeps it.
    void typed_csv_file_is_saved_with_its_account_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("switch account") << "switch";
        QTest::newRow("switch tab") << "tab";
        QTest::newRow("close") << "close";
    }
    void typed_csv_file_is_saved_with_its_account() {
        QFETCH(QString, then);
        make_data_folder({{"Ledgerwick.ini", kTwoAccountSettings}});
        start_program();
        click_tab(BatchTab);
        type_over(ui()->CSVFileEdit, "typed.csv");
        if (then == "switch")
            choose_account("Savings");
        else if (then == "tab")
            click_tab(AccountsTab);
        else
            stop_program();
        QCOMPARE(stored("Main", "CSVFile"), QString("typed.csv"));
        QCOMPARE(stored("Savings", "CSVFile"), QString("savings.csv"));
        if (then == "switch") {
            choose_account("Main");
            QCOMPARE(ui()->CSVFileEdit->text(), QString("typed.csv"));
        }
    }

    // The row count beside the CSV file name is always that file's: at start-up, after an
    // account switch, while a name is typed (none) and once the typing is done.
    void row_count_is_the_named_files() {
        make_data_folder({{"Ledgerwick.ini", kTwoAccountSettings},
                          {"main.csv", "Name,Amount\nAcme,1\nBolt,2\n"},
                          {"savings.csv", "Cable,3\n"},
                          {"typed.csv", "Delta,4\nEcho,5\nFinn,6\n"}});
        start_program();
        click_tab(BatchTab);
        QCOMPARE(ui()->NumRowsLabel->text(), QString("2 rows"));
        choose_account("Savings");
        QCOMPARE(ui()->NumRowsLabel->text(), QString("1 rows"));
        type_over(ui()->CSVFileEdit, "typed.csv");
        QCOMPARE(ui()->NumRowsLabel->text(), QString());
        QTest::keyClick(ui()->CSVFileEdit, Qt::Key_Tab);
        QCOMPARE(ui()->NumRowsLabel->text(), QString("3 rows"));
        choose_account("Main");
        QCOMPARE(ui()->NumRowsLabel->text(), QString("2 rows"));
    }

    // Tab moves through the Accounts tab as it is laid out: the left column top to bottom, then
    // the right one, then the buttons below.
    void tab_order_follows_the_accounts_layout() {
        make_data_folder({{"Ledgerwick.ini", kTwoAccountSettings}});
        start_program();
        click_tab(AccountsTab);
        QTest::mouseClick(ui()->NameEdit, Qt::LeftButton);
        QStringList order{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{"NameEdit", "NameMemo", "BankCodeEdit", "RoutingNumberEdit",
                                     "BankAccountNumberEdit", "BankMemo", "AccountCheckNumEdit",
                                     "AddAccountButton", "DeleteAccountButton"}));
    }

    // The Blank Checks tab: the page count is the box its label names (what a screen reader
    // reads for it), and Tab follows the layout: the count, the checks on a page beside it, the
    // template below, then Print; Shift+Tab walks back.
    void blank_checks_tab_keyboard() {
        make_data_folder({{"Ledgerwick.ini", kTwoAccountSettings}});
        start_program();
        click_tab(BlankChecksTab);
        QCOMPARE(ui()->NumberOfPagesLabel->buddy(), ui()->NumberOfPagesEdit);
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(ui()->NumberOfPagesEdit);
        QVERIFY(box);
        bool labelled = false;
        for (const auto& [other, relation] : box->relations(QAccessible::Label))
            labelled = labelled || other->object() == ui()->NumberOfPagesLabel;
        QVERIFY(labelled);

        QTest::mouseClick(ui()->NumberOfPagesEdit, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), ui()->NumberOfPagesEdit);
        const QStringList forward{"NumberOfPagesEdit", "NumBlankChecksSpinBox",
                                  "MultiTemplateCombo", "PrintButton"};
        QStringList order{QApplication::focusWidget()->objectName()};
        for (int i = 1; i < forward.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, forward);
        QStringList back{order.last()};
        for (int i = 1; i < forward.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            back.prepend(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(back, forward);
    }

    // Deleting the only account leaves its values shown; edits made to them before the delete
    // belong to the deleted account and must not come back as an account "Default".
    void edits_of_the_deleted_only_account_leave_no_trace() {
        make_data_folder({{"Ledgerwick.ini", "[Ledgerwick]\nLastAccount=Solo\n[Solo]\nName=S\n"
                                             "RoutingNumber=071923459\n"}});
        start_program();
        type_over(ui()->NameEdit, "Solo Renamed");
        BoxSeam::push(mrYes);
        QTest::mouseClick(ui()->DeleteAccountButton, Qt::LeftButton);
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(ui()->AccountCombo->count(), 0);
        click_tab(BlankChecksTab);
        stop_program();
        const QString file = read_file("Ledgerwick.ini");
        QVERIFY(!IniFile(settings_path()).section_exists("Solo"));
        QVERIFY2(!file.contains("Solo Renamed") && !file.contains("071923459"), qPrintable(file));
    }

    // The settings file refuses the save of the account left at a switch (the user is told).
    // The fields still hold that account's values: whatever is saved later must not write them
    // over the account chosen, and the edit is not lost once the file takes writes again.
    void failed_save_at_a_switch_never_writes_into_the_account_chosen() {
        make_data_folder({{"Ledgerwick.ini", kTwoAccountSettings}});
        start_program();
        type_over(ui()->NameEdit, "Main Changed");
        SettingsFileBlocked blocked;
        choose_from_list(ui()->AccountCombo, ui()->AccountCombo->findText("Savings"));
        // Refused: the window stays on the account whose fields it shows.
        QCOMPARE(get_current_account(), QString("Main"));
        QVERIFY(m_reports.isEmpty());
        verify_refusal_told_once();
        blocked.unblock();
        // One more edit, on what the window shows, then the window is closed.
        type_over(ui()->BankCodeEdit, "70-2345/719");
        stop_program();
        QCOMPARE(stored("Savings", "Name"), QString("Savings Holder"));
        QCOMPARE(stored("Savings", "AccountCheckNumber"), QString("5001"));
        QCOMPARE(stored("Savings", "CSVFile"), QString("savings.csv"));
        QCOMPARE(stored("Main", "Name"), QString("Main Changed"));
    }

    // The same refusal at a tab switch: the user is told, and the edit stays marked as changed,
    // so the close after the cause is mended saves it (as a refused save at close does).
    void failed_save_at_a_tab_switch_is_saved_at_close() {
        make_data_folder({{"Ledgerwick.ini", kTwoAccountSettings}});
        start_program();
        type_over(ui()->NameEdit, "Main Changed");
        SettingsFileBlocked blocked;
        click_tab(BatchTab);
        QVERIFY(m_reports.isEmpty());
        verify_refusal_told_once();
        blocked.unblock();
        stop_program();
        QCOMPARE(stored("Main", "Name"), QString("Main Changed"));
    }

    // An account edited on a full disk: each save point says why it could not save and leaves
    // the settings file byte for byte (every account in it); closing is refused until there is
    // room, and then the edit is saved.
    void full_disk_keeps_the_settings_file_data() {
        QTest::addColumn<Disk>("disk");
        QTest::addColumn<QString>("then");
        for (const auto& [name, disk] : {std::pair{"full file system", Disk::FileSystem},
                                         std::pair{"write seam", Disk::Seam}}) {
            QTest::addRow("%s, switch tab", name) << disk << "tab";
            QTest::addRow("%s, switch account", name) << disk << "switch";
            QTest::addRow("%s, close", name) << disk << "close";
        }
    }
    void full_disk_keeps_the_settings_file() {
        QFETCH(Disk, disk);
        QFETCH(QString, then);
        make_data_folder({{"Ledgerwick.ini", kTwoAccountSettings}});
        start_program();
        const QByteArray kept = read_bytes(settings_path());
        DataFolderFull full(disk);
        if (!full.why_not().isEmpty())
            QSKIP(qPrintable(full.why_not()));
        QCOMPARE(read_bytes(settings_path()), kept);
        type_over(ui()->NameEdit, "Main Changed");
        if (then == "tab" || then == "switch") {
            if (then == "tab")
                click_tab(BatchTab);
            else
                choose_from_list(ui()->AccountCombo, ui()->AccountCombo->findText("Savings"));
            verify_refusal_told_once();
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(BoxSeam::shown()[0].text.contains(qt_error_string(ENOSPC)),
                     qPrintable(BoxSeam::shown()[0].text));
            QCOMPARE(read_bytes(settings_path()), kept);
            QCOMPARE(get_current_account(), QString("Main"));
            BoxSeam::clear();
        }
        // Closing on the full disk: told, and the window stays open.
        BoxSeam::push(mrNo);
        QVERIFY(!MainForm->close());
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Unable to Save"));
        QVERIFY2(BoxSeam::shown()[0].text.contains(qt_error_string(ENOSPC)),
                 qPrintable(BoxSeam::shown()[0].text));
        QCOMPARE(read_bytes(settings_path()), kept);
        QVERIFY(m_reports.isEmpty());
        // Room again: the next close saves the edit, and the other account as it was.
        full.free_space();
        BoxSeam::clear();
        QVERIFY(MainForm->close());
        QVERIFY(BoxSeam::shown().isEmpty());
        QCOMPARE(stored("Main", "Name"), QString("Main Changed"));
        QCOMPARE(stored("Savings", "Name"), QString("Savings Holder"));
        QCOMPARE(stored("Savings", "AccountCheckNumber"), QString("5001"));
        stop_program();
    }

    // A check recorded while the register list is open on another account (here the batch of
    // Main, the list on Savings' checks) is not one of the listed records: "Delete" and "Export"
    // in the register window keep to what the list's filter selects.
    void register_window_keeps_to_its_filter_after_a_print_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("delete shown records") << "delete";
        QTest::newRow("export") << "export";
    }
    void register_window_keeps_to_its_filter_after_a_print() {
        QFETCH(QString, action);
        start_with_register_and_batch();
        QCOMPARE(get_export_account(), QString("Savings"));
        choose_account("Main");
        report::DialogSeam::push_answer({true, {}, {}});
        QTest::mouseClick(ui()->Button1, Qt::LeftButton);
        QCOMPARE(register_names(), (QStringList{"Savings Payee", "Acme Supply"}));

        click_tab(SettingsTab);
        with_dialog(ExportForm3, ui()->DatabaseButton, [&action] {
            BoxSeam::clear();
            if (action == "delete") {
                BoxSeam::push(mrYes);
                QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->DeleteButton, Qt::LeftButton);
            } else {
                FileDialogSeam::push("listed.csv");
                QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->ExportButton, Qt::LeftButton);
            }
        });
        if (action == "delete") {
            QCOMPARE(BoxSeam::shown().size(), 1);
            QCOMPARE(BoxSeam::shown()[0].title, QString("1 records"));
            QCOMPARE(register_names(), QStringList{"Acme Supply"});
        } else {
            const QList<QStringList> records = test_support::read_csv(read_file("listed.csv"));
            QCOMPARE(records.size(), 2);
            QCOMPARE(records[1][0], QString("Savings Payee"));
        }
    }

    // The register list offers "All" before the account names. An account of that name must
    // not make "Delete Shown Records" take every account's checks: either the name is refused
    // or its entry lists its own checks only.
    void an_account_named_all_never_lists_other_accounts() {
        make_data_folder({{"Ledgerwick.ini", kTwoAccountSettings}});
        add_register_row("1001", "Main Payee", "Main");
        add_register_row("7001", "All Payee", "All");
        start_program();
        add_account("All");
        if (get_current_account() != "All")
            return; // refused, with the reason said
        QComboBox* filter = WindowTestAccess::ui(ExportForm3)->ExportAccountsComboBox;
        QCOMPARE(filter->itemText(filter->count() - 1), QString("All"));
        click_tab(SettingsTab);
        with_dialog(ExportForm3, ui()->DatabaseButton, [filter] {
            filter->setCurrentIndex(filter->count() - 1);
            QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->FilterButton, Qt::LeftButton);
            BoxSeam::clear();
            BoxSeam::push(mrYes);
            QTest::mouseClick(WindowTestAccess::ui(ExportForm3)->DeleteButton, Qt::LeftButton);
        });
        QCOMPARE(register_names(), QStringList{"Main Payee"});
    }
};

LEDGERWICK_TEST_MAIN_APP(TestWindowSequences, CrashReportingApplication)
#include "test_window_sequences.moc"
