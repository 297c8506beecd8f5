// Payees and their custom items through the whole program, checked in Payees.ini.
#include "CustomVars.h"
#include "EditPayee.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_CustomVars.h"
#include "ui_EditPayee.h"
#include "ui_MainUnit.h"

#include "ini/IniFile.h"

#include <QClipboard>
#include <QTimer>
#include <QtTest>

using namespace program_fixture;

namespace {

// Drives the whole program through its main window and two payee dialogs, then checks the outcome
// in the widgets and in Payees.ini. A test first has the data folder filled and the program
// started by start_with, then acts on the widgets as a user would, and reads the file back through
// payees() or compares its raw text. Dialog steps go through with_dialog, which gets the form, an
// action that opens it and an action to run in it. Message boxes are counted through BoxSeam, so
// its record must be cleared and armed before the program starts.
const char* kSettings = "[Ledgerwick]\nLastAccount=Main\nLastTab=2\n[Main]\nName=M\n";

// Many expected values below come from this text. The order of sections gives Smith index 0, Jones
// 1 and Brown 2; Jones is the last payee, lacks Custom1 and has a custom name of its own only for
// item 2; Brown has no keys at all.
const char* kPayees = "[Ledgerwick]\n"
                      "LastPayee=Jones\n"
                      "[Smith]\n"
                      "Amount=10\n"
                      "Memo=Rent;\n"
                      "Custom1=Unit 4\n"
                      "[Jones]\n"
                      "Amount=1234.5\n"
                      "Memo=Invoice 7;March;\n"
                      "Custom2=PO 99\n"
                      "CustomField2=Order No.\n"
                      "[Brown]\n";

// Builds a new object at each call, so a check made after a program step looks at the file and not
// at an object built before that step.
IniFile payees() {
    return IniFile(data_folder() + "Payees.ini");
}

QStringList items(const QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// A null payeeFile means that no Payees.ini is created, while an empty but non-null string would
// create an empty one. The folder has to be filled before start_program, since the tests expect
// the last payee to be loaded by the start itself.
void start_with(const QString& payeeFile, const QString& settings = kSettings) {
    QMap<QString, QString> files{{"Ledgerwick.ini", settings}};
    if (!payeeFile.isNull())
        files.insert("Payees.ini", payeeFile);
    make_data_folder(files);
    start_program();
}

// Chooses item `index` of the payee box from its list, as a user does.
void choose(int index) {
    // The index counts payees only, in file order and without the global section: with kPayees, 0
    // is Smith and 1 is Jones.
    choose_from_list(WindowTestAccess::ui(MainForm)->PayeeCombo, index);
}

void add_payee(const QString& name) {
    // Goes through Button2 of the main window, so the form is opened the way the program opens it.
    // The name is captured by value because the second action runs later, inside the dialog.
    with_dialog(
        EditPayeeForm, [] { WindowTestAccess::ui(MainForm)->Button2->click(); },
        [name] {
            WindowTestAccess::ui(EditPayeeForm)->AddPayeeEdit->setText(name);
            WindowTestAccess::ui(EditPayeeForm)->AddButton->click();
        });
}

} // namespace

// QtTest runs each private slot as a test, apart from init, cleanup and the _data slots, which
// supply rows to the slot of the same name. init and cleanup run around each row, so no row sees
// the program or the messages of another.
class TestPayees : public QObject {
    Q_OBJECT
private slots:
    void init() {
        BoxSeam::clear();
        BoxSeam::arm();
    }
    void cleanup() {
        // Stopping here and not at the end of each test matters because a failed QCOMPARE returns
        // from the test at once, and cleanup still runs after that.
        stop_program();
        BoxSeam::disarm();
    }

    void last_payee_is_loaded_at_start() {
        start_with(kPayees);
        Ui::TMainForm* ui = WindowTestAccess::ui(MainForm);
        // The extra parentheses keep the commas of the braced list from being taken as separators
        // of macro arguments.
        QCOMPARE(items(ui->PayeeCombo), (QStringList{"Smith", "Jones", "Brown"}));
        QCOMPARE(items(WindowTestAccess::ui(EditPayeeForm)->DeletePayeeCombo),
                 (QStringList{"Smith", "Jones", "Brown"}));
        // The delete list starts with nothing selected, although the main window already shows
        // Jones.
        QCOMPARE(WindowTestAccess::ui(EditPayeeForm)->DeletePayeeCombo->currentIndex(), -1);
        QCOMPARE(ui->PayeeCombo->currentText(), QString("Jones"));
        QCOMPARE(get_current_payee(), QString("Jones"));
        QCOMPARE(ui->AmountEdit->text(), QString("1234.50"));
        // In the file ";" ends a memo line, so "Invoice 7;March;" gives two lines and no empty
        // third one.
        QCOMPARE(ui->PayeeMemoEdit->toPlainText(), QString("Invoice 7\nMarch"));
        // The custom items of the current payee are loaded with the account.
        QCOMPARE(WindowTestAccess::ui(VarForm)->CustomEdit2->text(), QString("PO 99"));
        QCOMPARE(WindowTestAccess::ui(VarForm)->Edit2->text(), QString("Order No."));
        // Jones has no stored name for item 1, so the default name is shown.
        QCOMPARE(WindowTestAccess::ui(VarForm)->Edit1->text(), QString("Custom1"));
        QVERIFY(BoxSeam::shown().isEmpty());
    }

    void odd_payee_files_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("shown");
        // QString() is null, which makes start_with leave the file out; a plain "" here would test
        // an empty file instead.
        QTest::newRow("no file") << QString() << QStringList{} << "";
        QTest::newRow("no section") << "; nothing here\n" << QStringList{} << "";
        QTest::newRow("only the global section, no last payee") << "[Ledgerwick]\n"
                                                                << QStringList{} << "";
        // The name from LastPayee is shown in the box even though no section backs it, and it is
        // not added to the list.
        QTest::newRow("only the global section, a last payee") << "[Ledgerwick]\nLastPayee=Gone\n"
                                                               << QStringList{} << "Gone";
        QTest::newRow("global section in other case is no payee")
            << "[LEDGERWICK]\nLastPayee=A\n[A]\nAmount=1\n[ledgerwick]\n"
            << QStringList{"A"} << "A";
    }
    void odd_payee_files() {
        QFETCH(QString, file);
        QFETCH(QStringList, listed);
        QFETCH(QString, shown);
        start_with(file);
        QCOMPARE(items(WindowTestAccess::ui(MainForm)->PayeeCombo), listed);
        QCOMPARE(WindowTestAccess::ui(MainForm)->PayeeCombo->currentText(), shown);
        // Only the row with payee A has an amount to load: Amount=1 is shown with two decimals as
        // "1.00". For "Gone" the field stays empty.
        QCOMPARE(WindowTestAccess::ui(MainForm)->AmountEdit->text(),
                 shown == "A" ? QString("1.00") : QString());
    }

    void add_payee_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("listed");
        QTest::newRow("new") << "Acme Supply"
                             << "Acme Supply" << 4;
        // Section names match without regard to case, so "smith" finds Smith and the list keeps
        // its 3 entries instead of growing to 4.
        QTest::newRow("existing in other case") << "smith"
                                                << "Smith" << 3;
    }
    void add_payee() {
        QFETCH(QString, typed);
        QFETCH(QString, section);
        QFETCH(int, listed);
        start_with(kPayees);
        ::add_payee(typed);
        const IniFile ini = payees();
        // The default "absent" tells a key that is there but empty from one that is missing. For
        // "smith" this also shows that adding an existing payee blanks its stored amount of 10.
        QCOMPARE(ini.read_string(section, "Amount", "absent"), QString());
        QCOMPARE(ini.read_string(section, "Memo", "absent"), QString());
        QCOMPARE(ini.read_string("Ledgerwick", "LastPayee"), typed);
        QCOMPARE(WindowTestAccess::ui(MainForm)->PayeeCombo->count(), listed);
        // The two boxes differ for an existing payee: the delete list shows the section's own
        // spelling, "Smith", while the main window shows "smith" as typed.
        QCOMPARE(get_combo_text(WindowTestAccess::ui(EditPayeeForm)->DeletePayeeCombo), section);
        QCOMPARE(WindowTestAccess::ui(MainForm)->PayeeCombo->currentText(), typed);
        if (section == "Smith") // custom items are kept
            QCOMPARE(ini.read_string("Smith", "Custom1"), QString("Unit 4"));
    }

    // Adding several payees in a row, as a user does: type a name, click "Add", type the next
    // name, click "Add". The typing after a click goes into the name field again.
    void names_typed_after_a_click_on_add_are_added_too() {
        start_with(kPayees);
        with_dialog(
            EditPayeeForm, [] { WindowTestAccess::ui(MainForm)->Button2->click(); },
            [] {
                for (const QString& name :
                     {QStringLiteral("First Co"), QStringLiteral("Second Co")}) {
                    // The keys go to whatever widget has the focus, not straight to the name
                    // field. That way the second name is only added if the form has put the focus
                    // back after the click on the button.
                    QTest::keyClicks(QApplication::focusWidget(), name);
                    QTest::mouseClick(WindowTestAccess::ui(EditPayeeForm)->AddButton,
                                      Qt::LeftButton);
                }
            });
        const QStringList sections = payees().section_names();
        QVERIFY(sections.contains("First Co"));
        QVERIFY(sections.contains("Second Co"));
    }

    void add_refused_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("messages");
        // An empty name is ignored without a message, unlike the two names below.
        QTest::newRow("empty") << "" << 0;
        // The spelling differs from the "Ledgerwick" of the file on purpose: the reserved name is
        // refused in any case, as sections are matched that way.
        QTest::newRow("global section name") << "LedgerWick" << 1;
        QTest::newRow("bracket") << "Smith [old]" << 1;
    }
    void add_refused() {
        QFETCH(QString, typed);
        QFETCH(int, messages);
        start_with(kPayees);
        const QString before = read_file("Payees.ini");
        // Drops anything recorded during the start, so the count below covers the attempt to add
        // alone.
        BoxSeam::clear();
        ::add_payee(typed);
        QCOMPARE(read_file("Payees.ini"), before);
        QCOMPARE(BoxSeam::shown().size(), messages);
        if (messages)
            QCOMPARE(BoxSeam::shown()[0].title, QString("Invalid Payee Name"));
    }

    void delete_payee_data() {
        QTest::addColumn<QString>("payees");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("last_payee");
        QTest::newRow("first still listed is loaded") << kPayees << "Jones"
                                                      << "Smith"
                                                      << "";
        // Smith gets loaded here as well, although Jones was current and still exists: after a
        // delete the first payee left in the list is taken, while LastPayee keeps Jones.
        QTest::newRow("another than the last payee") << kPayees << "Brown"
                                                     << "Smith"
                                                     << "Jones";
        QTest::newRow("only payee") << "[Ledgerwick]\nLastPayee=Solo\n[Solo]\nAmount=5\n"
                                    << "Solo"
                                    << ""
                                    << "";
    }
    void delete_payee() {
        QFETCH(QString, payees);
        QFETCH(QString, deleted);
        QFETCH(QString, loaded);
        QFETCH(QString, last_payee);
        start_with(payees);
        with_dialog(
            EditPayeeForm, [] { WindowTestAccess::ui(MainForm)->Button2->click(); },
            [deleted] {
                select_combo_item(WindowTestAccess::ui(EditPayeeForm)->DeletePayeeCombo, deleted);
                WindowTestAccess::ui(EditPayeeForm)->DeleteButton->click();
            });
        // The leading :: is needed because the fetched variable payees hides the helper function
        // of that name.
        QVERIFY(!::payees().section_exists(deleted));
        QVERIFY(!items(WindowTestAccess::ui(MainForm)->PayeeCombo).contains(deleted));
        QVERIFY(!items(WindowTestAccess::ui(EditPayeeForm)->DeletePayeeCombo).contains(deleted));
        QCOMPARE(WindowTestAccess::ui(MainForm)->PayeeCombo->currentText(), loaded);
        // With no payee left the box is empty, and get_current_payee answers "Default" instead of
        // an empty name.
        QCOMPARE(get_current_payee(), loaded.isEmpty() ? QString("Default") : loaded);
        if (loaded.isEmpty())
            QCOMPARE(WindowTestAccess::ui(MainForm)->AmountEdit->text(), QString());
        // The last payee is forgotten with its section, so the next start does not bring the
        // deleted name back; a last payee that was not deleted stays.
        QCOMPARE(::payees().read_string("Ledgerwick", "LastPayee", "absent"), last_payee);
    }

    void choosing_a_payee_saves_the_shown_values_under_the_previous_one() {
        start_with(kPayees);
        Ui::TMainForm* ui = WindowTestAccess::ui(MainForm);
        ui->AmountEdit->setText("99.95");
        ui->PayeeMemoEdit->setPlainText("Paid; thanks");
        choose(0); // Smith
        QCOMPARE(payees().read_string("Jones", "Amount"), QString("99.95"));
        // The memo is stored as its lines, each ended by ";", and a typed ";" is not escaped. The
        // single line "Paid; thanks" thus becomes "Paid; thanks;", which reads back as two lines.
        QCOMPARE(payees().read_string("Jones", "Memo"), QString("Paid; thanks;"));
        QCOMPARE(ui->AmountEdit->text(), QString("10.00"));
        QCOMPARE(ui->PayeeMemoEdit->toPlainText(), QString("Rent"));
        // A ";" typed in a memo line comes back as a line break.
        choose(1);
        // The blank after the typed ";" survives as the start of the second line.
        QCOMPARE(ui->PayeeMemoEdit->toPlainText(), QString("Paid\n thanks"));
    }

    void typed_payee_is_saved_at_tab_change() {
        start_with(kPayees);
        Ui::TMainForm* ui = WindowTestAccess::ui(MainForm);
        ui->PayeeCombo->setEditText("Walk-in Customer");
        // A name that is only typed does not count as the current payee yet, but the save at the
        // tab change still uses the text of the box.
        QCOMPARE(get_current_payee(), QString("Default"));
        ui->AmountEdit->setText("7.25");
        ui->TabControl1->setCurrentIndex(0);
        QCOMPARE(payees().read_string("Walk-in Customer", "Amount"), QString("7.25"));
        QCOMPARE(payees().read_string("Ledgerwick", "LastPayee"), QString("Walk-in Customer"));
        stop_program();
        // The argument is evaluated before start_with fills the data folder again, so the text the
        // program just saved carries over to the second run.
        start_with(read_file("Payees.ini"));
        QCOMPARE(WindowTestAccess::ui(MainForm)->PayeeCombo->currentText(),
                 QString("Walk-in Customer"));
        QCOMPARE(WindowTestAccess::ui(MainForm)->AmountEdit->text(), QString("7.25"));
    }

    void custom_items_saved_with_ok() {
        // Adds a global name for item 3 to the settings, which takes precedence over the payee's
        // own name for that item.
        start_with(kPayees, QString(kSettings).replace(
                                "[Ledgerwick]\n", "[Ledgerwick]\nGlobalCustomFieldname3=Job\n"));
        with_dialog(
            VarForm, [] { WindowTestAccess::ui(MainForm)->CustomButton->click(); },
            [] {
                QCOMPARE(WindowTestAccess::ui(VarForm)->Label1->text(),
                         QString("Custom Items For\nJones"));
                QCOMPARE(VarForm->focusWidget(), WindowTestAccess::ui(VarForm)->CustomEdit1);
                QCOMPARE(WindowTestAccess::ui(VarForm)->Edit3->text(), QString("Job"));
                WindowTestAccess::ui(VarForm)->Edit3->setText(
                    "Mine"); // a global name cannot be changed
                // A ";" in a custom item is ordinary text, unlike in a memo, and is stored
                // unchanged.
                QTest::keyClicks(WindowTestAccess::ui(VarForm)->CustomEdit1, "Lot 12;Bay 3");
                WindowTestAccess::ui(VarForm)->SaveCustomButton->click();
            });
        QVERIFY(!VarForm->isVisible());
        const IniFile ini = payees();
        QCOMPARE(ini.read_string("Jones", "Custom1"), QString("Lot 12;Bay 3"));
        QCOMPARE(ini.read_string("Jones", "Custom2"), QString("PO 99"));
        QCOMPARE(ini.read_string("Jones", "Customfield3"), QString("Job"));
        QCOMPARE(ini.read_string("Jones", "Customfield1"), QString("Custom1"));
        // Saving writes all eight values and then all eight names, empty ones included. Custom2
        // and CustomField2 are missing from this tail because they were in the section before:
        // they keep their place ahead of Custom1, and CustomField2 is matched despite its capital
        // F.
        QCOMPARE(ini.section_keys("Jones").mid(ini.section_keys("Jones").indexOf("Custom1")),
                 (QStringList{"Custom1", "Custom3", "Custom4", "Custom5", "Custom6", "Custom7",
                              "Custom8", "Customfield1", "Customfield3", "Customfield4",
                              "Customfield5", "Customfield6", "Customfield7", "Customfield8"}));

        // The names reach row 1 of the page as report-variable names.
        refresh_custom_field_names();
        // To serve as a variable name, "Order No." has its blank turned into an underscore and its
        // full stop dropped.
        QCOMPARE(state().batch_rows[1].Customfieldname(2), QString("Order_No"));
        QCOMPARE(state().batch_rows[1].Customfieldname(3), QString("Job"));
        QCOMPARE(state().batch_rows[1].Customfieldname(1), QString("Custom1"));

        // After a restart the items come back.
        stop_program();
        start_with(read_file("Payees.ini"));
        QCOMPARE(WindowTestAccess::ui(VarForm)->CustomEdit1->text(), QString("Lot 12;Bay 3"));
    }

    // Values and names of custom items stay one-line: a pasted line break becomes a blank.
    void custom_items_keep_pasted_text_on_one_line() {
        start_with(kPayees);
        QApplication::clipboard()->setText("Lot 12\nBay 3");
        with_dialog(
            VarForm, [] { WindowTestAccess::ui(MainForm)->CustomButton->click(); },
            [] {
                for (QLineEdit* edit : {WindowTestAccess::ui(VarForm)->CustomEdit1,
                                        WindowTestAccess::ui(VarForm)->Edit1}) {
                    QTest::mouseClick(edit, Qt::LeftButton);
                    // Selects the old text so that the paste replaces it; Edit1 already holds the
                    // default name "Custom1", which would otherwise stay next to the pasted text.
                    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
                }
                WindowTestAccess::ui(VarForm)->SaveCustomButton->click();
            });
        QCOMPARE(payees().read_string("Jones", "Custom1"), QString("Lot 12 Bay 3"));
        QCOMPARE(payees().read_string("Jones", "Customfield1"), QString("Lot 12 Bay 3"));
    }

    void ok_without_payee_name_saves_nothing() {
        start_with(kPayees);
        WindowTestAccess::ui(MainForm)->PayeeCombo->setEditText("");
        // Read after the box has been emptied, so the comparison at the end covers only what the
        // dialog does.
        const QString before = read_file("Payees.ini");
        with_dialog(
            VarForm, [] { WindowTestAccess::ui(MainForm)->CustomButton->click(); },
            [] {
                QCOMPARE(WindowTestAccess::ui(VarForm)->Label1->text(),
                         QString("Custom Items For\nDefault"));
                WindowTestAccess::ui(VarForm)->CustomEdit4->setText("x");
                WindowTestAccess::ui(VarForm)->SaveCustomButton->click();
            });
        QVERIFY(!VarForm->isVisible());
        // The dialog closes on OK, yet the items still count as changed because nothing was
        // written for them.
        QVERIFY(state().custom_items_changed);
        QCOMPARE(read_file("Payees.ini"), before);
    }
};

LEDGERWICK_TEST_MAIN(TestPayees)
#include "test_payees.moc"
