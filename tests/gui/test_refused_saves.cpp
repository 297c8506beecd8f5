// User actions that save, pressed while the settings or payee file refuses every write (a folder
// in its place, or a read-only data folder): each says "Unable to Save" with the reason, never
// reaches the crash reporter, and leaves the windows showing what the files hold, with nothing
// the user typed lost once the cause is mended.
#include "AddAccountUnit.h"
#include "CustomVars.h"
#include "EditPayee.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_AddAccountUnit.h"
#include "ui_CustomVars.h"
#include "ui_EditPayee.h"
#include "ui_MainUnit.h"

#include "crash/CrashReporter.h"
#include "ini/IniFile.h"
#include "report/DialogSeam.h"

#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTimer>
#include <QtTest>

#include <sys/fsuid.h>
#include <unistd.h>

using namespace program_fixture;

namespace {

const char* kPayees = "[Ledgerwick]\n"
                      "LastPayee=Acme Supply\n"
                      "[Acme Supply]\n"
                      "Amount=12.50\n"
                      "Memo=Order 7;\n"
                      "[Beta Labs]\n"
                      "Amount=3.00\n"
                      "Memo=\n";

enum Tab { AccountsTab = 0, SingleCheckTab = 2, BatchTab = 3 };

Ui::TMainForm* ui() {
    return WindowTestAccess::ui(MainForm);
}

QString stored(const QString& file, const QString& section, const char* key) {
    return IniFile(data_folder() + file).read_string(section, key, "absent");
}

QStringList items(const QComboBox* combo) {
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    return names;
}

void click_tab(int index) {
    QTabBar* bar = ui()->TabControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(ui()->TabControl1->currentIndex(), index);
}

// Clicks into a one-line field, selects what it holds and types over it.
void type_over(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// How a file comes to refuse writes.
enum class Refusal {
    FolderInPlace,  // a folder where the file should be
    ReadOnlyFolder, // the data folder without the right to write in it
};

// Blocks writes to `file` of the data folder until unblock(). A read-only folder blocks every
// file in it. The build machines run tests as root, whom rights do not stop: while the folder
// is blocked the test thread's file-system user is "nobody" (setfsuid drops the rights to
// override and gives them back when set to root again), and the files are made readable to all
// so the program still reads them.
class Blocked {
public:
    Blocked(Refusal how, const QString& file) : m_how(how), m_path(data_folder() + file) {
        if (how == Refusal::FolderInPlace) {
            m_kept = read_file(file).toUtf8();
            QFile::remove(m_path);
            QDir().mkpath(m_path);
            return;
        }
        m_folder_permissions = QFileInfo(data_folder()).permissions();
        const auto readable =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        for (const QFileInfo& entry : QDir(data_folder()).entryInfoList(QDir::Files))
            QFile::setPermissions(entry.filePath(), readable);
        QFile::setPermissions(data_folder(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                 QFile::ExeGroup | QFile::ReadOther |
                                                 QFile::ExeOther);
        if (geteuid() == 0)
            setfsuid(65534);
    }
    ~Blocked() { unblock(); }
    void unblock() {
        if (m_unblocked)
            return;
        m_unblocked = true;
        if (m_how == Refusal::FolderInPlace) {
            QDir(m_path).removeRecursively();
            QFile file(m_path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(m_kept);
            return;
        }
        if (geteuid() == 0)
            setfsuid(0);
        QFile::setPermissions(data_folder(), m_folder_permissions);
    }

private:
    Refusal m_how;
    QString m_path;
    QByteArray m_kept;
    QFile::Permissions m_folder_permissions;
    bool m_unblocked = false;
};

// A file of the data folder the program may see but not read, as one saved by another user
// without rights for others. Root is stopped the same way as above.
class Unreadable {
public:
    explicit Unreadable(const QString& path) : m_path(path) {
        QFile::setPermissions(data_folder(), QFile::ReadOwner | QFile::WriteOwner |
                                                 QFile::ExeOwner | QFile::ExeGroup |
                                                 QFile::ExeOther);
        QFile::setPermissions(m_path, {});
        if (geteuid() == 0)
            setfsuid(65534);
    }
    ~Unreadable() {
        if (geteuid() == 0)
            setfsuid(0);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }

private:
    QString m_path;
};

QStringList box_titles() {
    QStringList titles;
    for (const ShownBox& box : BoxSeam::shown())
        titles << box.title;
    return titles;
}

// The refusal was told once, in an "Unable to Save" box that gives the file and the reason.
void verify_told_unable_to_save() {
    QCOMPARE(box_titles().count("Unable to Save"), 1);
    for (const ShownBox& box : BoxSeam::shown())
        if (box.title == "Unable to Save")
            QVERIFY2(box.text.contains("Unable to write to") && box.text.contains(".ini"),
                     qPrintable(box.text));
}

// The actions whose press follows an amount typed for the payee shown.
bool types_an_amount(const QString& action) {
    return action == "print single check" || action == "payee button" || action == "choose payee";
}

} // namespace

class TestRefusedSaves : public QObject {
    Q_OBJECT

    QStringList m_reports;

private slots:
    void init() {
        BoxSeam::clear();
        BoxSeam::arm();
        report::DialogSeam::arm();
        m_reports.clear();
        CrashReporter::set_test_sink(
            [this](const CrashReporter::Report& r) { m_reports << r.error; });
        make_data_folder({{"Ledgerwick.ini", kTwoAccountSettings}, {"Payees.ini", kPayees}});
        start_program();
        BoxSeam::clear();
    }
    void cleanup() {
        stop_program();
        CrashReporter::set_test_sink(nullptr);
        report::DialogSeam::disarm();
        BoxSeam::disarm();
    }

    // Every action that saves, with each way of refusing: the user is told the reason, the
    // crash reporter is not called, and what the windows show is what the files hold.
    void refused_save_is_told_and_the_windows_keep_to_the_files_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("how");
        for (const char* action :
             {"add account", "delete account", "print single check", "payee button", "add payee",
              "delete payee", "custom items ok", "choose payee"}) {
            QTest::newRow(qPrintable(QString(action) + ", folder in place"))
                << QString(action) << int(Refusal::FolderInPlace);
            QTest::newRow(qPrintable(QString(action) + ", read-only folder"))
                << QString(action) << int(Refusal::ReadOnlyFolder);
        }
    }
    void refused_save_is_told_and_the_windows_keep_to_the_files() {
        QFETCH(QString, action);
        QFETCH(int, how);
        const bool accounts = action.contains("account");
        const QString file = accounts ? "Ledgerwick.ini" : "Payees.ini";
        click_tab(accounts ? AccountsTab : SingleCheckTab);
        if (types_an_amount(action))
            type_over(ui()->AmountEdit, "45.00");
        const QString settings_before = read_file("Ledgerwick.ini");
        const QString payees_before = read_file("Payees.ini");

        Blocked blocked(Refusal(how), file);
        if (action == "add account") {
            with_dialog(AddAccountForm, ui()->AddAccountButton, [] {
                WindowTestAccess::ui(AddAccountForm)->CopyCheckBox->setChecked(false);
                QTest::keyClicks(WindowTestAccess::ui(AddAccountForm)->NewAccountEdit, "Brokerage");
                QTest::mouseClick(WindowTestAccess::ui(AddAccountForm)->AddButton, Qt::LeftButton);
                // The dialog keeps the name for another try; the user gives up.
                QVERIFY(AddAccountForm->isVisible());
                QCOMPARE(WindowTestAccess::ui(AddAccountForm)->NewAccountEdit->text(),
                         QString("Brokerage"));
                QTest::mouseClick(WindowTestAccess::ui(AddAccountForm)->CancelButton,
                                  Qt::LeftButton);
            });
            QCOMPARE(items(ui()->AccountCombo), (QStringList{"Main", "Savings"}));
            QCOMPARE(get_current_account(), QString("Main"));
            QCOMPARE(ui()->NameEdit->text(), QString("Main Holder"));
            QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1001"));
            QCOMPARE(ui()->PayeeCombo->currentText(), QString("Acme Supply"));
            QCOMPARE(ui()->AmountEdit->text(), QString("12.50"));
            QVERIFY(!state().loading);
            QVERIFY(!state().account_changed);
        } else if (action == "delete account") {
            BoxSeam::push(mrYes);
            QTest::mouseClick(ui()->DeleteAccountButton, Qt::LeftButton);
            QCOMPARE(box_titles().first(), QString("Delete This Account?"));
            QCOMPARE(items(ui()->AccountCombo), (QStringList{"Main", "Savings"}));
            QCOMPARE(get_current_account(), QString("Main"));
            QCOMPARE(ui()->NameEdit->text(), QString("Main Holder"));
        } else if (action == "print single check") {
            QTest::mouseClick(ui()->PrintSingleButton, Qt::LeftButton);
            // Nothing was printed or numbered: the press stopped at the refusal.
            QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1001"));
            QVERIFY(report::DialogSeam::shown().isEmpty());
        } else if (action == "payee button") {
            QTest::mouseClick(ui()->Button2, Qt::LeftButton);
            // The dialog, whose Add and Delete empty the payee fields, did not open.
            QVERIFY(!EditPayeeForm->isVisible());
        } else if (action == "add payee") {
            with_dialog(EditPayeeForm, ui()->Button2, [] {
                QTest::keyClicks(WindowTestAccess::ui(EditPayeeForm)->AddPayeeEdit, "Gamma Co");
                QTest::mouseClick(WindowTestAccess::ui(EditPayeeForm)->AddButton, Qt::LeftButton);
                QCOMPARE(WindowTestAccess::ui(EditPayeeForm)->AddPayeeEdit->text(),
                         QString("Gamma Co"));
                QCOMPARE(items(WindowTestAccess::ui(EditPayeeForm)->DeletePayeeCombo),
                         (QStringList{"Acme Supply", "Beta Labs"}));
            });
        } else if (action == "delete payee") {
            with_dialog(EditPayeeForm, ui()->Button2, [] {
                choose_from_list(WindowTestAccess::ui(EditPayeeForm)->DeletePayeeCombo, 1);
                QTest::mouseClick(WindowTestAccess::ui(EditPayeeForm)->DeleteButton,
                                  Qt::LeftButton);
                QCOMPARE(items(WindowTestAccess::ui(EditPayeeForm)->DeletePayeeCombo),
                         (QStringList{"Acme Supply", "Beta Labs"}));
            });
        } else if (action == "custom items ok") {
            with_dialog(VarForm, ui()->CustomButton, [] {
                QTest::keyClicks(VarForm->focusWidget(), "PO 12");
                QTest::mouseClick(WindowTestAccess::ui(VarForm)->SaveCustomButton, Qt::LeftButton);
                // Kept open with what was typed, to be saved once the cause is mended.
                QVERIFY(VarForm->isVisible());
                QCOMPARE(WindowTestAccess::ui(VarForm)->CustomEdit1->text(), QString("PO 12"));
            });
        } else if (action == "choose payee") {
            choose_from_list(ui()->PayeeCombo, ui()->PayeeCombo->findText("Beta Labs"));
            // Not saved, so not left: the amount typed stays with the payee it was typed for.
            QCOMPARE(ui()->PayeeCombo->currentText(), QString("Acme Supply"));
            QCOMPARE(ui()->AmountEdit->text(), QString("45.00"));
        }
        QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join('\n')));
        verify_told_unable_to_save();
        if (!accounts)
            QCOMPARE(items(ui()->PayeeCombo), (QStringList{"Acme Supply", "Beta Labs"}));

        blocked.unblock();
        QCOMPARE(read_file("Ledgerwick.ini"), settings_before);
        QCOMPARE(read_file("Payees.ini"), payees_before);
        // Once the cause is mended, closing saves what was typed and nothing else.
        stop_program();
        QCOMPARE(IniFile(settings_path()).section_names(),
                 (QStringList{"Ledgerwick", "Main", "Savings"}));
        QCOMPARE(stored("Ledgerwick.ini", "Main", "Name"), QString("Main Holder"));
        QCOMPARE(stored("Ledgerwick.ini", "Savings", "AccountCheckNumber"), QString("5001"));
        QCOMPARE(IniFile(data_folder() + "Payees.ini").section_names(),
                 (QStringList{"Ledgerwick", "Acme Supply", "Beta Labs"}));
        QCOMPARE(stored("Payees.ini", "Acme Supply", "Amount"),
                 QString(types_an_amount(action) ? "45.00" : "12.50"));
        QCOMPARE(stored("Payees.ini", "Beta Labs", "Amount"), QString("3.00"));
    }

    // A CSV file the run may not read stops the run with the system's reason, before any
    // check is printed or numbered.
    void unreadable_csv_file_is_said_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("print batch") << "RunBatchButton";
        QTest::newRow("print to PDF") << "Button1";
    }
    void unreadable_csv_file_is_said() {
        QFETCH(QString, button);
        const QString csv = test_support::write_file(data_folder(), "main.csv", "Acme,1.00\n");
        click_tab(BatchTab);
        {
            Unreadable unreadable(csv);
            QTest::mouseClick(MainForm->findChild<QPushButton*>(button), Qt::LeftButton);
        }
        QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join('\n')));
        QCOMPARE(box_titles(), QStringList{"Batch Stopped"});
        const QString text = BoxSeam::shown()[0].text;
        QVERIFY2(text.contains("Cannot read " + csv) && text.contains("Permission denied"),
                 qPrintable(text));
        QVERIFY(report::DialogSeam::shown().isEmpty());
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("1001"));
        QVERIFY(!MainForm->batch_running());
    }

    // The sequence of a new user: "Add New Account" refused, then another account chosen and
    // the program closed once the file takes writes again. The account chosen loads, and its
    // values are never written over with the emptied fields of the account that was not added.
    void refused_new_account_then_switch_and_close() {
        {
            Blocked blocked(Refusal::ReadOnlyFolder, "Ledgerwick.ini");
            with_dialog(AddAccountForm, ui()->AddAccountButton, [] {
                WindowTestAccess::ui(AddAccountForm)->CopyCheckBox->setChecked(false);
                QTest::keyClicks(WindowTestAccess::ui(AddAccountForm)->NewAccountEdit, "Brokerage");
                QTest::keyClick(WindowTestAccess::ui(AddAccountForm)->NewAccountEdit, Qt::Key_Tab);
                QTest::mouseClick(WindowTestAccess::ui(AddAccountForm)->AddButton, Qt::LeftButton);
                QTest::mouseClick(WindowTestAccess::ui(AddAccountForm)->CancelButton,
                                  Qt::LeftButton);
            });
            QVERIFY(m_reports.isEmpty());
            verify_told_unable_to_save();
        }
        choose_from_list(ui()->AccountCombo, ui()->AccountCombo->findText("Savings"));
        QCOMPARE(get_current_account(), QString("Savings"));
        QCOMPARE(ui()->NameEdit->text(), QString("Savings Holder"));
        QCOMPARE(ui()->AccountCheckNumEdit->text(), QString("5001"));
        stop_program();
        QCOMPARE(stored("Ledgerwick.ini", "Savings", "Name"), QString("Savings Holder"));
        QCOMPARE(stored("Ledgerwick.ini", "Savings", "AccountCheckNumber"), QString("5001"));
        QCOMPARE(stored("Ledgerwick.ini", "Main", "Name"), QString("Main Holder"));
        QCOMPARE(stored("Ledgerwick.ini", "Brokerage", "Name"), QString("absent"));
    }
};

LEDGERWICK_TEST_MAIN_APP(TestRefusedSaves, CrashReportingApplication)
#include "test_refused_saves.moc"
