// Accounts as the user switches, adds and deletes them, checked in the settings file.
#include "AddAccountUnit.h"
#include "ExportUnit3.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_AddAccountUnit.h"
#include "ui_ExportUnit3.h"
#include "ui_MainUnit.h"

#include "ini/IniFile.h"

#include <QTimer>
#include <QtTest>

using namespace program_fixture;

namespace {

const char* kThreeAccounts = "[Ledgerwick]\n"
                             "LastAccount=Main\n"
                             "[Main]\n"
                             "Name=Main Holder\n"
                             "AccountCheckNumber=1001\n"
                             "CSVFile=/data/main.csv\n"
                             "[Savings]\n"
                             "Name=Savings Holder\n"
                             "AccountCheckNumber=5001\n"
                             "[Payroll]\n"
                             "Name=Payroll Holder\n";

IniFile settings() {
    return IniFile(settings_path());
}

QStringList items(QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// Presses "Add New Account", types the name into the dialog and presses "Add".
void add_account(const QString& name, bool copy) {
    QTimer::singleShot(0, [name, copy] {
        QTRY_VERIFY(AddAccountForm->isVisible());
        WindowTestAccess::ui(AddAccountForm)->CopyCheckBox->setChecked(copy);
        QTest::keyClicks(WindowTestAccess::ui(AddAccountForm)->NewAccountEdit, name);
        QTest::mouseClick(WindowTestAccess::ui(AddAccountForm)->AddButton, Qt::LeftButton);
        if (AddAccountForm->isVisible()) // refused: leave the dialog as a user would
            WindowTestAccess::ui(AddAccountForm)->CancelButton->click();
    });
    WindowTestAccess::ui(MainForm)->AddAccountButton->click();
}

} // namespace

class TestAccounts : public QObject {
    Q_OBJECT
private slots:
    void init() {
        BoxSeam::clear();
        BoxSeam::arm();
        make_data_folder({{"Ledgerwick.ini", kThreeAccounts}, {"a.fr3", "x"}});
    }
    void cleanup() {
        stop_program();
        BoxSeam::disarm();
    }

    void lists_are_built_from_sections() {
        make_data_folder({{"Ledgerwick.ini", "[Main]\nName=x\n[LEDGERWICK]\nLastAccount=Gone\n"
                                             "[Other]\n"}});
        start_program();
        QCOMPARE(items(WindowTestAccess::ui(MainForm)->AccountCombo),
                 (QStringList{"Main", "Other"}));
        QCOMPARE(items(WindowTestAccess::ui(ExportForm3)->ExportAccountsComboBox),
                 (QStringList{"All", "Main", "Other"}));
        // The last account is gone: nothing chosen, and the "Default" section is shown.
        QCOMPARE(get_current_account(), QString());
        QCOMPARE(get_export_account(), QString());
        QCOMPARE(WindowTestAccess::ui(MainForm)->NameEdit->text(), QString());
    }

    void switching_saves_edits_under_the_previous_account() {
        start_program();
        QCOMPARE(state().current_account, QString("Main"));
        WindowTestAccess::ui(MainForm)->NameEdit->setText("Main Holder Jr");
        WindowTestAccess::ui(MainForm)->AccountCombo->setCurrentIndex(1);
        QCOMPARE(WindowTestAccess::ui(MainForm)->NameEdit->text(), QString("Savings Holder"));
        QCOMPARE(WindowTestAccess::ui(MainForm)->AccountCheckNumEdit->text(), QString("5001"));
        QCOMPARE(state().current_account, QString("Savings"));
        QCOMPARE(settings().read_string("Main", "Name"), QString("Main Holder Jr"));
        // Switching back without edits writes nothing for Savings.
        WindowTestAccess::ui(MainForm)->AccountCombo->setCurrentIndex(0);
        QVERIFY(!settings().value_exists("Savings", "CSVFile"));
        stop_program();
        QCOMPARE(settings().read_string("Ledgerwick", "LastAccount"), QString("Main"));
    }

    void add_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("holder");
        QTest::newRow("trimmed, fields emptied") << "  Business  " << false << "Business"
                                                 << "";
        QTest::newRow("copy from current") << "Business" << true << "Business"
                                           << "Main Holder";
    }
    void add() {
        QFETCH(QString, typed);
        QFETCH(bool, copy);
        QFETCH(QString, added);
        QFETCH(QString, holder);
        start_program();
        add_account(typed, copy);
        QCOMPARE(items(WindowTestAccess::ui(MainForm)->AccountCombo),
                 (QStringList{"Main", "Savings", "Payroll", added}));
        QCOMPARE(items(WindowTestAccess::ui(ExportForm3)->ExportAccountsComboBox).last(), added);
        QCOMPARE(get_current_account(), added);
        QCOMPARE(state().current_account, added);
        const IniFile ini = settings();
        QCOMPARE(ini.read_string(added, "Name"), holder);
        // The printing choices are taken over either way.
        QCOMPARE(ini.read_string(added, "CSVFile"), QString("/data/main.csv"));
        QCOMPARE(ini.read_string(added, "AccountCheckNumber"), copy ? QString("1001") : QString());

        // Edits to the new account are saved under its name at the next switch.
        WindowTestAccess::ui(MainForm)->BankCodeEdit->setText("77");
        WindowTestAccess::ui(MainForm)->AccountCombo->setCurrentIndex(0);
        QCOMPARE(settings().read_string(added, "BankCode"), QString("77"));
        QCOMPARE(settings().read_string("Main", "Name"), QString("Main Holder"));
    }

    void add_refused_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("message");
        QTest::newRow("empty") << "   " << false;
        QTest::newRow("duplicate in other case") << "savings" << false;
        QTest::newRow("global section name") << "LEDGERWICK" << true;
        QTest::newRow("bracket") << "Old [2]" << true;
    }
    void add_refused() {
        QFETCH(QString, typed);
        QFETCH(bool, message);
        start_program();
        const QString before = read_file("Ledgerwick.ini");
        BoxSeam::clear();
        add_account(typed, false);
        QCOMPARE(items(WindowTestAccess::ui(MainForm)->AccountCombo),
                 (QStringList{"Main", "Savings", "Payroll"}));
        QCOMPARE(get_current_account(), QString("Main"));
        QCOMPARE(read_file("Ledgerwick.ini"), before);
        QCOMPARE(BoxSeam::shown().size(), message ? 1 : 0);
        if (message)
            QCOMPARE(BoxSeam::shown()[0].title, QString("Invalid Account Name"));
    }

    void delete_account_data() {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("next");
        QTest::newRow("first chooses the one after") << 0 << "Main"
                                                     << "Savings";
        QTest::newRow("last chooses the one before") << 2 << "Payroll"
                                                     << "Savings";
    }
    void delete_account() {
        QFETCH(int, chosen);
        QFETCH(QString, deleted);
        QFETCH(QString, next);
        start_program();
        WindowTestAccess::ui(MainForm)->AccountCombo->setCurrentIndex(chosen);
        // Unsaved edits of the deleted account leave no trace.
        WindowTestAccess::ui(MainForm)->NameEdit->setText("edited");
        BoxSeam::clear();
        BoxSeam::push(mrYes);
        WindowTestAccess::ui(MainForm)->DeleteAccountButton->click();
        const ShownBox& box = BoxSeam::shown().first();
        QCOMPARE(box.title, QString("Delete This Account?"));
        QCOMPARE(box.text, deleted);
        QCOMPARE(box.caption, QString("Ledgerwick"));
        QCOMPARE(get_current_account(), next);
        QCOMPARE(state().current_account, next);
        QVERIFY(!items(WindowTestAccess::ui(MainForm)->AccountCombo).contains(deleted));
        QVERIFY(
            !items(WindowTestAccess::ui(ExportForm3)->ExportAccountsComboBox).contains(deleted));
        QVERIFY(!settings().section_exists(deleted));
        QVERIFY(!read_file("Ledgerwick.ini").contains("edited"));
    }

    void delete_only_account_and_answer_no() {
        make_data_folder({{"Ledgerwick.ini", "[Ledgerwick]\nLastAccount=Solo\n[Solo]\nName=S\n"}});
        start_program();
        QCOMPARE(WindowTestAccess::ui(MainForm)->NameEdit->text(), QString("S"));
        BoxSeam::push(mrNo);
        WindowTestAccess::ui(MainForm)->DeleteAccountButton->click();
        QVERIFY(settings().section_exists("Solo"));
        QCOMPARE(get_current_account(), QString("Solo"));

        BoxSeam::push(mrYes);
        WindowTestAccess::ui(MainForm)->DeleteAccountButton->click();
        QCOMPARE(WindowTestAccess::ui(MainForm)->AccountCombo->count(), 0);
        QCOMPARE(get_current_account(), QString());
        QCOMPARE(WindowTestAccess::ui(MainForm)->NameEdit->text(),
                 QString("S")); // fields as they were
        QVERIFY(!settings().section_exists("Solo"));
    }

    void restart_brings_accounts_back() {
        start_program();
        add_account("Travel", false);
        WindowTestAccess::ui(MainForm)->RoutingNumberEdit->setText("021000021");
        stop_program();
        start_program();
        QCOMPARE(get_current_account(), QString("Travel"));
        QCOMPARE(WindowTestAccess::ui(MainForm)->RoutingNumberEdit->text(), QString("021000021"));
        QCOMPARE(items(WindowTestAccess::ui(MainForm)->AccountCombo).last(), QString("Travel"));
    }
};

LEDGERWICK_TEST_MAIN(TestAccounts)
#include "test_accounts.moc"
