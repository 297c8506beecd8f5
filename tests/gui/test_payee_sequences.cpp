// What a user does with the payee fields of the real main window (type, choose, switch tabs,
// open the dialogs, close), checked in Payees.ini: the amount and memo shown are only ever saved
// under the name they are shown with, and only at a save point.
#include "AddAccountUnit.h"
#include "CustomVars.h"
#include "EditPayee.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "ui_AddAccountUnit.h"
#include "ui_CustomVars.h"
#include "ui_EditPayee.h"
#include "ui_MainUnit.h"

#include "ini/IniFile.h"

#include <QTabBar>
#include <QTimer>
#include <QtTest>
#include <cerrno>

using namespace program_fixture;

namespace {

const char* kSettings = "[Ledgerwick]\nLastAccount=Main\nLastTab=2\n[Main]\nName=M\n";

const char* kPayees = "[Ledgerwick]\n"
                      "LastPayee=Jones\n"
                      "[Smith]\n"
                      "Amount=10\n"
                      "Memo=Rent;\n"
                      "[Jones]\n"
                      "Amount=1234.5\n"
                      "Memo=Invoice 7;March;\n"
                      "[Brown]\n"
                      "Amount=3\n";

Ui::TMainForm* ui() {
    return MainForm->ui;
}

QString stored(const QString& payee, const char* key) {
    return IniFile(data_folder() + "Payees.ini").read_string(payee, key, "absent");
}

bool section_exists(const QString& payee) {
    return IniFile(data_folder() + "Payees.ini").section_exists(payee);
}

// Clicks into a one-line field, selects what it holds and types over it.
void type_over(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

QLineEdit* payee_text() {
    return ui()->PayeeCombo->lineEdit();
}

// Clicks at the end of the payee box's text and types more.
void type_on(const QString& text) {
    QTest::mouseClick(payee_text(), Qt::LeftButton);
    QTest::keyClick(payee_text(), Qt::Key_End);
    QTest::keyClicks(payee_text(), text);
}

void type_memo(const QString& text) {
    QPlainTextEdit* memo = ui()->PayeeMemoEdit;
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(memo, text);
}

// Opens the payee box's list and chooses the entry with the keyboard, as a user does.
void choose_payee(const QString& name) {
    choose_from_list(ui()->PayeeCombo, ui()->PayeeCombo->findText(name));
}

void click_tab(int index) {
    QTabBar* bar = ui()->TabControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(ui()->TabControl1->currentIndex(), index);
}

} // namespace

class TestPayeeSequences : public QObject {
    Q_OBJECT
private slots:
    void init() {
        BoxSeam::clear();
        BoxSeam::arm();
        make_data_folder({{"Ledgerwick.ini", kSettings}, {"Payees.ini", kPayees}});
        start_program();
        QCOMPARE(ui()->PayeeCombo->currentText(), QString("Jones"));
    }
    void cleanup() {
        stop_program();
        BoxSeam::disarm();
    }

    // A new name typed over a loaded payee owns the amount and memo typed with it; changing the
    // name once more moves them along. Nothing reaches the file until a save point.
    void typed_name_keeps_its_values_until_a_save_point() {
        const QString before = read_file("Payees.ini");
        type_over(payee_text(), "Walker");
        type_over(ui()->AmountEdit, "50");
        type_memo("Fence");
        type_on("s");
        QCOMPARE(read_file("Payees.ini"), before); // no keystroke writes the file
        click_tab(0);
        QCOMPARE(stored("Walkers", "Amount"), QString("50.00"));
        QCOMPARE(stored("Walkers", "Memo"), QString("Fence;"));
        QVERIFY(!section_exists("Walker"));
        QCOMPARE(stored("Jones", "Amount"), QString("1234.5"));
        QCOMPARE(stored("Jones", "Memo"), QString("Invoice 7;March;"));
        QCOMPARE(stored("Ledgerwick", "LastPayee"), QString("Walkers"));
    }

    void typed_name_then_a_choice_saves_under_the_typed_name() {
        type_over(payee_text(), "Walker");
        type_over(ui()->AmountEdit, "50");
        choose_payee("Smith");
        QCOMPARE(stored("Walker", "Amount"), QString("50.00"));
        QCOMPARE(stored("Jones", "Amount"), QString("1234.5"));
        QCOMPARE(stored("Smith", "Amount"), QString("10"));
        QCOMPARE(ui()->AmountEdit->text(), QString("10.00"));
        QCOMPARE(ui()->PayeeMemoEdit->toPlainText(), QString("Rent"));
        QCOMPARE(get_current_payee(), QString("Smith"));
    }

    // A payee's amount edited on a full disk: the save point says why, the payee file keeps
    // every byte, and the edit is saved at the next save point once there is room.
    void full_disk_keeps_the_payee_file_data() {
        QTest::addColumn<Disk>("disk");
        QTest::newRow("full file system") << Disk::FileSystem;
        QTest::newRow("write seam") << Disk::Seam;
    }
    void full_disk_keeps_the_payee_file() {
        QFETCH(Disk, disk);
        const QString kept = read_file("Payees.ini");
        DataFolderFull full(disk);
        if (!full.why_not().isEmpty())
            QSKIP(qPrintable(full.why_not()));
        type_over(ui()->AmountEdit, "99.95");
        click_tab(0);
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Unable to Save"));
        QVERIFY2(BoxSeam::shown()[0].text.contains(qt_error_string(ENOSPC)),
                 qPrintable(BoxSeam::shown()[0].text));
        QCOMPARE(read_file("Payees.ini"), kept);
        full.free_space();
        BoxSeam::clear();
        click_tab(2);
        QVERIFY(BoxSeam::shown().isEmpty());
        QCOMPARE(stored("Jones", "Amount"), QString("99.95"));
        QCOMPARE(stored("Smith", "Amount"), QString("10"));
        stop_program();
    }

    void edited_values_of_a_chosen_payee_are_saved_under_it() {
        type_over(ui()->AmountEdit, "99.95");
        choose_payee("Smith");
        QCOMPARE(stored("Jones", "Amount"), QString("99.95"));
        QCOMPARE(stored("Smith", "Amount"), QString("10"));
        // Choosing and loading alone writes nothing.
        const QString before = read_file("Payees.ini");
        choose_payee("Brown");
        choose_payee("Jones");
        click_tab(0);
        QCOMPARE(read_file("Payees.ini"), before);
    }

    // A choice that shows the text the box already holds loads that payee: Enter on a typed
    // name (in any letter case), leaving the box, or picking the name typed from the list.
    void choosing_the_name_already_typed_loads_it_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("enter") << "enter";
        QTest::newRow("leave the box") << "leave";
        QTest::newRow("pick from the list") << "pick";
    }
    void choosing_the_name_already_typed_loads_it() {
        QFETCH(QString, how);
        const QString before = read_file("Payees.ini");
        type_over(payee_text(), "smith");
        if (how == "enter")
            QTest::keyClick(payee_text(), Qt::Key_Return);
        else if (how == "leave")
            QTest::mouseClick(ui()->AmountEdit, Qt::LeftButton);
        else
            choose_payee("Smith");
        QCOMPARE(ui()->PayeeCombo->currentText(), QString("Smith"));
        QCOMPARE(ui()->AmountEdit->text(), QString("10.00"));
        QCOMPARE(ui()->PayeeMemoEdit->toPlainText(), QString("Rent"));
        QCOMPARE(get_current_payee(), QString("Smith"));
        QCOMPARE(read_file("Payees.ini"), before);
    }

    // Values edited for the payee loaded stay that payee's when the user then types another
    // name: they are saved under the loaded payee at the next save point, never over the
    // stored values of a listed payee whose name is typed, while a new name typed takes the
    // values shown along.
    void values_edited_before_the_name_stay_the_loaded_payees_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("shown_amount");
        QTest::addColumn<QString>("new_payee_amount");
        QTest::newRow("listed name, Enter") << "Smith"
                                            << "enter"
                                            << "10.00"
                                            << "";
        QTest::newRow("listed name, leave the box") << "smith"
                                                    << "leave"
                                                    << "10.00"
                                                    << "";
        QTest::newRow("listed name, pick it") << "Smith"
                                              << "pick"
                                              << "10.00"
                                              << "";
        QTest::newRow("the same name again") << "Jones"
                                             << "enter"
                                             << "12.00"
                                             << "";
        QTest::newRow("new name, switch tabs") << "Walker"
                                               << "tab"
                                               << "12"
                                               << "12.00";
        QTest::newRow("new name, close") << "Walker"
                                         << "close"
                                         << ""
                                         << "12.00";
    }
    void values_edited_before_the_name_stay_the_loaded_payees() {
        QFETCH(QString, typed);
        QFETCH(QString, then);
        QFETCH(QString, shown_amount);
        QFETCH(QString, new_payee_amount);
        type_over(ui()->AmountEdit, "12");
        type_over(payee_text(), typed);
        if (then == "enter")
            QTest::keyClick(payee_text(), Qt::Key_Return);
        else if (then == "leave")
            QTest::mouseClick(ui()->AmountEdit, Qt::LeftButton);
        else if (then == "pick")
            choose_payee("Smith");
        else if (then == "tab")
            click_tab(0);
        else
            stop_program();
        QCOMPARE(stored("Jones", "Amount"), QString("12.00"));
        QCOMPARE(stored("Jones", "Memo"), QString("Invoice 7;March;"));
        QCOMPARE(stored("Smith", "Amount"), QString("10"));
        QCOMPARE(stored("Smith", "Memo"), QString("Rent;"));
        if (!new_payee_amount.isEmpty()) {
            QCOMPARE(stored("Walker", "Amount"), new_payee_amount);
            QCOMPARE(stored("Walker", "Memo"), QString("Invoice 7;March;"));
        }
        if (MainForm)
            QCOMPARE(ui()->AmountEdit->text(), shown_amount);
    }

    // The custom-items dialog opened right after a listed name was typed shows that payee's
    // items (leaving the box chose it), so its OK writes them back and nobody's are lost.
    void custom_items_after_typing_a_listed_name_are_its_own() {
        stop_program();
        IniFile payees(data_folder() + "Payees.ini");
        payees.write_string("Jones", "Custom1", "jones item");
        payees.write_string("Smith", "Custom1", "smith item");
        start_program();
        type_over(payee_text(), "Smith");
        QString shown;
        with_dialog(VarForm, ui()->CustomButton, [&shown] {
            shown = VarForm->value_edit(1)->text();
            QTest::mouseClick(VarForm->ui->SaveCustomButton, Qt::LeftButton);
        });
        QCOMPARE(shown, QString("smith item"));
        QCOMPARE(stored("Smith", "Custom1"), QString("smith item"));
        QCOMPARE(stored("Jones", "Custom1"), QString("jones item"));
    }

    // Typing the name writes nothing, even with values edited before.
    void values_edited_before_the_name_wait_for_a_save_point() {
        type_over(ui()->AmountEdit, "12");
        const QString before = read_file("Payees.ini");
        type_over(payee_text(), "Smith");
        type_on("x");
        QCOMPARE(read_file("Payees.ini"), before);
    }

    // Emptying the fields is the program's, not the user's: the next choice writes nothing,
    // and what the user had typed is saved before the fields are emptied.
    void new_account_without_copy_loses_no_payee() {
        type_over(ui()->AmountEdit, "77");
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(AddAccountForm->isVisible());
            AddAccountForm->ui->CopyCheckBox->setChecked(false);
            QTest::keyClicks(AddAccountForm->ui->NewAccountEdit, "Savings");
            QTest::mouseClick(AddAccountForm->ui->AddButton, Qt::LeftButton);
        });
        click_tab(0);
        QTest::mouseClick(ui()->AddAccountButton, Qt::LeftButton);
        QCOMPARE(get_current_account(), QString("Savings"));
        QCOMPARE(stored("Jones", "Amount"), QString("77.00"));
        QCOMPARE(ui()->PayeeCombo->currentText(), QString());
        QCOMPARE(ui()->AmountEdit->text(), QString());
        click_tab(2);
        choose_payee("Smith");
        QCOMPARE(stored("Jones", "Amount"), QString("77.00"));
        QCOMPARE(stored("Jones", "Memo"), QString("Invoice 7;March;"));
    }

    void payee_dialog_loses_no_payee_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("add") << "add";
        QTest::newRow("delete another") << "delete";
    }
    void payee_dialog_loses_no_payee() {
        QFETCH(QString, action);
        type_over(ui()->AmountEdit, "77");
        with_dialog(EditPayeeForm, ui()->Button2, [action] {
            if (action == "add") {
                QTest::keyClicks(EditPayeeForm->ui->AddPayeeEdit, "Acme");
                QTest::mouseClick(EditPayeeForm->ui->AddButton, Qt::LeftButton);
            } else {
                select_combo_item(EditPayeeForm->ui->DeletePayeeCombo, "Brown");
                QTest::mouseClick(EditPayeeForm->ui->DeleteButton, Qt::LeftButton);
            }
        });
        QCOMPARE(stored("Jones", "Amount"), QString("77.00"));
        // Whatever the dialog loaded, a later choice keeps every payee's values.
        choose_payee("Jones");
        choose_payee("Smith");
        QCOMPARE(stored("Jones", "Amount"), QString("77.00"));
        QCOMPARE(stored("Smith", "Amount"), QString("10"));
        if (action == "add")
            QCOMPARE(stored("Acme", "Amount"), QString());
    }

    void blank_payee_name_is_no_name_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("typed") << "typed";
        QTest::newRow("added") << "added";
    }
    void blank_payee_name_is_no_name() {
        QFETCH(QString, where);
        const QString before = read_file("Payees.ini");
        if (where == "typed") {
            type_over(payee_text(), "   ");
            type_over(ui()->AmountEdit, "5");
            click_tab(0);
        } else {
            with_dialog(EditPayeeForm, ui()->Button2, [] {
                QTest::keyClicks(EditPayeeForm->ui->AddPayeeEdit, "   ");
                QTest::mouseClick(EditPayeeForm->ui->AddButton, Qt::LeftButton);
            });
        }
        QCOMPARE(read_file("Payees.ini"), before);
        QCOMPARE(ui()->PayeeCombo->count(), 3);
    }

    // The account keeps the index of the payee shown; a typed name shows none.
    void account_payee_key_follows_the_name_shown() {
        type_on("y");
        click_tab(0);
        type_over(ui()->NameEdit, "M2");
        click_tab(2);
        QCOMPARE(IniFile(settings_path()).read_string("Main", "Payee"), QString("-1"));
        choose_payee("Brown");
        click_tab(0);
        type_over(ui()->NameEdit, "M3");
        click_tab(2);
        QCOMPARE(IniFile(settings_path()).read_string("Main", "Payee"), QString("2"));
    }

    void closing_saves_the_typed_name() {
        type_over(payee_text(), "Walker");
        type_over(ui()->AmountEdit, "8");
        stop_program();
        QCOMPARE(stored("Walker", "Amount"), QString("8.00"));
        QCOMPARE(stored("Jones", "Amount"), QString("1234.5"));
    }
};

LEDGERWICK_TEST_MAIN(TestPayeeSequences)
#include "test_payee_sequences.moc"
