// The settings file as the whole program reads and writes it.
#include "ExportUnit3.h"
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_ExportUnit3.h"
#include "ui_MainUnit.h"

#include "crash/CrashReporter.h"
#include "ini/IniFile.h"

#include <QClipboard>
#include <QtTest>

using namespace program_fixture;

namespace {

// Builds a new object at each call, so a check after a save does not work on one made before it.
IniFile settings() {
    return IniFile(settings_path());
}

// Main is the account opened at start. Its six keys leave the others to their defaults, and the
// empty piece in NameInfo stands for an empty line. Their order matters too:
// account_fields_load_and_save compares the key list after a save.
const char* kTwoAccounts = "[Ledgerwick]\n"
                           "LastAccount=Main\n"
                           "LastTab=1\n"
                           "[Main]\n"
                           "Name=Ann Smith\n"
                           "NameInfo=1 Main St;;Springfield;\n"
                           "AccountCheckNumber=1201\n"
                           "SingleTemplate=b.fr3\n"
                           "Places=6\n"
                           "UseAsterisk=1\n"
                           "[Savings]\n"
                           "Name=Savings Holder\n";

} // namespace

// Each test writes its own data folder and then starts the program, so init cannot start it.
// Loading is checked on the widgets and the shared state, saving by reading the file again, mostly
// after stop_program, because closing is what writes pending changes.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init() {
        BoxSeam::clear();
        BoxSeam::arm();
    }
    void cleanup() {
        // Several tests have already stopped the program themselves, so stop_program must bear a
        // second call.
        stop_program();
        BoxSeam::disarm();
    }

    void global_section_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("dateFormat");
        QTest::addColumn<bool>("printDialog");
        // Each row gives the lines under [Ledgerwick] and the tab, date format and print dialog
        // mark expected from them. Without keys these are 0, 2 and off.
        QTest::newRow("no keys") << "" << 0 << 2 << false;
        QTest::newRow("tab 3") << "LastTab=3\n" << 3 << 2 << false;
        // Index 4 is a real tab, as tab_change_saves_edited_account selects it, but the program
        // does not reopen on it.
        QTest::newRow("tab 4 opens the first tab") << "LastTab=4\n" << 0 << 2 << false;
        QTest::newRow("day first") << "DateFormat=1\n" << 0 << 1 << false;
        QTest::newRow("year first") << "DateFormat=3\n" << 0 << 3 << false;
        // Only 1 to 3 are accepted as date formats. 0, 4 and text all fall back to 2.
        QTest::newRow("format 0") << "DateFormat=0\n" << 0 << 2 << false;
        QTest::newRow("format 4") << "DateFormat=4\n" << 0 << 2 << false;
        QTest::newRow("format text") << "DateFormat=abc\n" << 0 << 2 << false;
        // A number other than 1 also ticks the box, while text that is no number leaves it clear.
        QTest::newRow("print dialog 2") << "PrintDialog=2\n" << 0 << 2 << true;
        QTest::newRow("print dialog text") << "PrintDialog=yes\n" << 0 << 2 << false;
    }
    void global_section() {
        QFETCH(QString, lines);
        QFETCH(int, tab);
        QFETCH(int, dateFormat);
        QFETCH(bool, printDialog);
        make_data_folder({{"Ledgerwick.ini", "[Ledgerwick]\n" + lines}});
        start_program();
        QCOMPARE(WindowTestAccess::ui(MainForm)->TabControl1->currentIndex(), tab);
        QCOMPARE(get_date_format(), dateFormat);
        QCOMPARE(WindowTestAccess::ui(MainForm)->PrintDialogCheckBox->isChecked(), printDialog);
    }

    void global_values_and_printer_in_other_case() {
        make_data_folder(
            {{"Ledgerwick.ini", "[Ledgerwick]\nLastPrinter=checkpdf\nExportFile=/tmp/out.csv\n"
                                "GlobalCustomFieldname3=Invoice\nDatabasePath=/srv/register/\n"}});
        start_program();
        // The file says "checkpdf", but the dropdown shows the queue's own spelling. The match
        // ignores case and needs a CheckPDF queue on the machine.
        QCOMPARE(get_combo_text(WindowTestAccess::ui(MainForm)->PrinterDropdown),
                 QString("CheckPDF"));
        QCOMPARE(WindowTestAccess::ui(ExportForm3)->FilenameEdit->text(), QString("/tmp/out.csv"));
        QCOMPARE(state().global_field_names(3), QString("Invoice"));
        QVERIFY(state().global_field_names(1).isEmpty());
        QCOMPARE(state().database_path, QString("/srv/register/"));
        QCOMPARE(WindowTestAccess::ui(MainForm)->NumberOfPagesEdit->text(), QString("1"));
    }

    // The start-up account switch marks the settings changed, so closing writes them back,
    // with the values read (the export file goes back unchanged).
    void closing_untouched_writes_global_section() {
        make_data_folder({{"Ledgerwick.ini", kTwoAccounts}});
        start_program();
        QVERIFY(state().settings_changed);
        // Set straight in the export window, to show that closing takes the value from the field
        // and not from the file read at start.
        WindowTestAccess::ui(ExportForm3)->FilenameEdit->setText("kept.csv");
        stop_program();
        const IniFile ini = settings();
        QCOMPARE(ini.read_string("Ledgerwick", "LastAccount"), QString("Main"));
        QCOMPARE(ini.read_string("Ledgerwick", "LastTab"), QString("1"));
        // The file had neither this key nor PrintDialog; closing adds both with their defaults.
        QCOMPARE(ini.read_string("Ledgerwick", "DateFormat"), QString("2"));
        QCOMPARE(ini.read_string("Ledgerwick", "PrintDialog"), QString("0"));
        QCOMPARE(ini.read_string("Ledgerwick", "ExportFile"), QString("kept.csv"));
        QCOMPARE(ini.read_string("Ledgerwick", "LastPrinter"), QString());
        // Nothing was edited, so the account section is as it was.
        QVERIFY(!ini.value_exists("Main", "CSVFile"));
    }

    void account_fields_load_and_save() {
        // The template files only have to exist for the combo to offer them; their content is not
        // used here. With a.fr3 listed as well, finding b.fr3 selected shows that the key was
        // followed.
        make_data_folder({{"Ledgerwick.ini", kTwoAccounts}, {"a.fr3", "x"}, {"b.fr3", "x"}});
        start_program();
        Ui::TMainForm* ui = WindowTestAccess::ui(MainForm);
        QCOMPARE(get_current_account(), QString("Main"));
        QCOMPARE(ui->NameEdit->text(), QString("Ann Smith"));
        // Each semicolon becomes a line break, and the last one only ends its piece: "1 Main
        // St;;Springfield;" gives three lines, the middle one empty, and no fourth.
        QCOMPARE(ui->NameMemo->toPlainText(), QString("1 Main St\n\nSpringfield"));
        QCOMPARE(ui->AccountCheckNumEdit->text(), QString("1201"));
        QCOMPARE(get_combo_text(ui->SingleTemplateCombo), QString("b.fr3"));
        QCOMPARE(ui->PlacesSpinBox->value(), 6);
        QVERIFY(ui->AsterickCheckBox->isChecked());
        // [Main] has no key for this value or the next, so both show their defaults, 3 and 1.
        QCOMPARE(ui->NumBlankChecksSpinBox->value(), 3);
        QCOMPARE(ui->NumBatchChecksOnPage->value(), 1);
        // Loading fills the same widgets a user edits, and that must not count as a change.
        QVERIFY(!state().account_changed);

        ui->BankMemo->setPlainText("First Bank\nBranch 4");
        ui->NumBatchChecksOnPage->setValue(3);
        QVERIFY(state().account_changed);
        stop_program();

        const IniFile ini = settings();
        // Saving reverses the load: each line, the last included, is closed with a semicolon.
        QCOMPARE(ini.read_string("Main", "BankInfo"), QString("First Bank;Branch 4;"));
        QCOMPARE(ini.read_string("Main", "NameInfo"), QString("1 Main St;;Springfield;"));
        QCOMPARE(ini.read_string("Main", "BatchChecksOnPage"), QString("3"));
        QCOMPARE(ini.read_string("Main", "UseAsterisk"), QString("1"));
        QCOMPARE(ini.read_string("Main", "SingleTemplate"), QString("b.fr3"));
        QCOMPARE(ini.read_string("Main", "Payee"), QString("-1"));
        // The six keys already in the file keep their places, and the twelve new ones follow in
        // the order they are written.
        QCOMPARE(ini.section_keys("Main"),
                 (QStringList{"Name", "NameInfo", "AccountCheckNumber", "SingleTemplate", "Places",
                              "UseAsterisk", "BankCode", "RoutingNumber", "BankAccountNumber",
                              "BankInfo", "CSVFile", "MultiTemplate", "BatchTemplate", "Payee",
                              "UseSingleDatabase", "UseBatchDatabase", "BatchChecksOnPage",
                              "NumBlankChecksOnPage"}));
    }

    void tab_change_saves_edited_account() {
        make_data_folder({{"Ledgerwick.ini", kTwoAccounts}});
        start_program();
        WindowTestAccess::ui(MainForm)->RoutingNumberEdit->setText("071923459");
        // Leaving a tab saves an edited account at once, so the file is read while the program is
        // still running.
        WindowTestAccess::ui(MainForm)->TabControl1->setCurrentIndex(4);
        QCOMPARE(settings().read_string("Main", "RoutingNumber"), QString("071923459"));
        // The save clears the mark, so the same edit is not pending any more.
        QVERIFY(!state().account_changed);
        QCOMPARE(WindowTestAccess::ui(MainForm)->TemplateLabel->text(), QString());
    }

    void memo_blanks_around_pieces_are_dropped() {
        make_data_folder({{"Ledgerwick.ini", "[Ledgerwick]\nLastAccount=Main\n[Main]\n"
                                             "BankInfo=\"  First;Second;  \"\n"}});
        start_program();
        // The blanks before "First" go, and the last piece, made of blanks only, adds no line. An
        // empty piece between two others is kept, as NameInfo shows in
        // account_fields_load_and_save.
        QCOMPARE(WindowTestAccess::ui(MainForm)->BankMemo->toPlainText(), QString("First\nSecond"));
    }

    void places_change_saves_the_account() {
        make_data_folder({{"Ledgerwick.ini", kTwoAccounts}});
        start_program();
        // The value must differ from the 6 in the file, because a spin box signals only a real
        // change.
        WindowTestAccess::ui(MainForm)->PlacesSpinBox->setValue(4);
        QVERIFY(state().account_changed);
        QVERIFY(state().settings_changed);
        stop_program();
        QCOMPARE(settings().read_integer("Main", "Places", 0), 4);
    }

    // With no account chosen, the main window works on the section "Default".
    void no_account_uses_default_section() {
        make_data_folder({{"Ledgerwick.ini", "[Ledgerwick]\nLastTab=0\n"}});
        start_program();
        QCOMPARE(WindowTestAccess::ui(MainForm)->AccountCombo->count(), 1);
        QCOMPARE(WindowTestAccess::ui(MainForm)->AccountCombo->itemText(0), QString("Default"));
        // "Default" is listed but not selected. get_current_account() still has to name it, or the
        // save below would go to another section.
        QCOMPARE(WindowTestAccess::ui(MainForm)->AccountCombo->currentIndex(), -1);
        // The export window lists one entry more than the main window.
        QCOMPARE(WindowTestAccess::ui(ExportForm3)->ExportAccountsComboBox->count(), 2);
        QCOMPARE(WindowTestAccess::ui(MainForm)->AccountCheckNumEdit->text(),
                 QString()); // the key's default
        WindowTestAccess::ui(MainForm)->NameEdit->setText("Typed");
        save_account(get_current_account());
        QCOMPARE(settings().read_string("Default", "Name"), QString("Typed"));
    }

    // Without the data folder, one message names it and says how to make it; the program then
    // works in its own folder without a message for each file it lacks there.
    void missing_data_folder_is_reported_once() {
        // The start must find no data folder at all, unlike missing_settings_file, where the
        // folder exists but is empty.
        remove_data_folder();
        // The documents folder is there; the program's own folder inside it is not.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        const QString fallback = QCoreApplication::applicationDirPath() + "/";
        const QString stray = fallback + "Ledgerwick.ini";
        // A settings file left in the program's own folder by an earlier run would be read at this
        // start.
        QFile::remove(stray);
        start_program();
        QCOMPARE(state().data_folder, fallback);
        QCOMPARE(BoxSeam::shown().size(), 1);
        const ShownBox box = BoxSeam::shown()[0];
        QCOMPARE(box.title, QString("Data Folder Not Found"));
        // The text names both folders, first the one that is missing, then the one used instead.
        QCOMPARE(box.text, missing_data_folder_text(data_folder(), fallback));
        QVERIFY(box.text.contains(data_folder()));
        QVERIFY(box.text.contains("scripts/run.sh"));
        stop_program();
        QFile::remove(stray);
        // Counted again after the stop, because closing in the fallback folder must not add a box
        // either.
        QCOMPARE(BoxSeam::shown().size(), 1);
    }

    void save_before_first_activation_writes_nothing() {
        make_data_folder({{"Ledgerwick.ini", kTwoAccounts}});
        start_program();
        // Puts back by hand the state before the window's first activation, when save_account must
        // do nothing.
        state().activated_once = false;
        state().account_changed = true;
        save_account("Nobody");
        // The mark has to survive the refused save, or the pending change would be lost to later
        // saves.
        QVERIFY(state().account_changed);
        // No section has this name beforehand, so finding one would prove a write.
        QVERIFY(!settings().section_exists("Nobody"));
    }

    void missing_settings_file() {
        make_data_folder({});
        start_program();
        QStringList titles;
        for (const ShownBox& box : BoxSeam::shown()) {
            titles << box.title;
            // Every box carries the full path of the missing file as its whole text.
            QCOMPARE(box.text, settings_path());
        }
        // Building the lists, reading the settings, loading the account (twice at start-up).
        QCOMPARE(titles, QStringList(4, "File Not Found"));
        // The boxes do not share one caption: the first has a fixed name, the second takes the
        // application's.
        QCOMPARE(BoxSeam::shown()[0].caption, QString("Ledgerwick"));
        QCOMPARE(BoxSeam::shown()[1].caption, QApplication::applicationName());
        stop_program();
        // Writing creates the file.
        QVERIFY(settings().section_exists("Ledgerwick"));
    }

    // A line break pasted into a one-line field becomes a blank as it arrives, so the field's
    // section can still be written at every later save.
    void pasted_line_breaks_become_blanks_data() {
        // The field is the widget's object name, used to find it in the window; the key is where
        // its text is stored in [Main].
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::newRow("name") << "NameEdit"
                              << "Name";
        QTest::newRow("bank code") << "BankCodeEdit"
                                   << "BankCode";
        QTest::newRow("routing number") << "RoutingNumberEdit"
                                        << "RoutingNumber";
        QTest::newRow("account number") << "BankAccountNumberEdit"
                                        << "BankAccountNumber";
        QTest::newRow("check number") << "AccountCheckNumEdit"
                                      << "AccountCheckNumber";
        QTest::newRow("CSV file") << "CSVFileEdit"
                                  << "CSVFile";
    }
    void pasted_line_breaks_become_blanks() {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QStringList reports;
        // Gathers what the crash reporter is given during the test. The list must stay empty,
        // which shows that the save raised no error.
        CrashReporter::set_test_sink([&](const CrashReporter::Report& r) { reports << r.error; });
        make_data_folder({{"Ledgerwick.ini", kTwoAccounts}});
        start_program();
        auto* edit = MainForm->findChild<QLineEdit*>(field);
        // findChild gives null for an unknown name, so the test ends here rather than at the first
        // use.
        QVERIFY(edit);
        // Mouse and key events need a visible field: the CSV file's is on tab 3, the others are on
        // tab 0.
        WindowTestAccess::ui(MainForm)->TabControl1->setCurrentIndex(field == "CSVFileEdit" ? 3
                                                                                            : 0);
        // Holds both kinds of line break. "\r\n" counts as one, so the result has single blanks:
        // "12 34 56".
        QApplication::clipboard()->setText("12\r\n34\n56");
        QTest::mouseClick(edit, Qt::LeftButton);
        // Selects the loaded text, such as "Ann Smith", so that the paste replaces it. Real key
        // presses are used because the breaks are to be handled as they are pasted.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QString("12 34 56"));
        // Typing the CSV file's name does not mark the account as changed; the page count does.
        WindowTestAccess::ui(MainForm)->NumberOfPagesEdit->setText("2");
        // Tab 2 differs from both starting tabs, so this is a real change and triggers the save.
        WindowTestAccess::ui(MainForm)->TabControl1->setCurrentIndex(2);
        CrashReporter::set_test_sink(nullptr);
        QCOMPARE(reports, QStringList());
        QCOMPARE(settings().read_string("Main", key), QString("12 34 56"));
    }

    // A save at close that the system refuses: the user is told, every other save still runs,
    // and the window either stays open to be closed again or the program ends; it never goes
    // on without a window. The crash reporter is not involved.
    void failed_save_at_close_data() {
        QTest::addColumn<int>("answer");
        // The cast gives the cell the int type its column declares, which QtTest checks.
        QTest::newRow("keep the window open") << int(mrNo);
        QTest::newRow("close without those changes") << int(mrYes);
    }
    void failed_save_at_close() {
        QFETCH(int, answer);
        QStringList reports;
        CrashReporter::set_test_sink([&](const CrashReporter::Report& r) { reports << r.error; });
        make_data_folder({{"Ledgerwick.ini", kTwoAccounts}, {"Payees.ini", "[Smith]\n"}});
        start_program();
        // Edits meant for two files: the name goes to the settings file, the payee's amount to
        // Payees.ini. Only the first write will fail.
        WindowTestAccess::ui(MainForm)->NameEdit->setText("Changed");
        WindowTestAccess::ui(MainForm)->PayeeCombo->setEditText("Smith");
        WindowTestAccess::ui(MainForm)->AmountEdit->setText("5");
        // A folder in place of the file: the write is refused whatever the user's rights.
        const QString kept = read_file("Ledgerwick.ini");
        // The file has to go first, since a folder cannot be made under a name that is taken.
        QFile::remove(settings_path());
        QDir().mkpath(settings_path());
        BoxSeam::clear();
        // The answer must be waiting before close(), which shows the box and returns only after it
        // is answered.
        BoxSeam::push(answer);
        // Closed directly and not through stop_program, because the result tells whether the
        // window accepted the close.
        const bool closed = MainForm->close();
        CrashReporter::set_test_sink(nullptr);
        QCOMPARE(reports, QStringList());
        QCOMPARE(BoxSeam::shown().size(), 1);
        const ShownBox box = BoxSeam::shown()[0];
        QCOMPARE(box.title, QString("Unable to Save"));
        QVERIFY2(box.text.contains("Unable to write to " + settings_path()), qPrintable(box.text));
        QCOMPARE(box.buttons, (QStringList{"Yes", "No"}));
        // The payee file was written although the settings file failed.
        QCOMPARE(IniFile(data_folder() + "Payees.ini").read_string("Smith", "Amount"),
                 QString("5.00"));
        // Yes gives up the unsaved changes and closes the window; No refuses the close and leaves
        // it visible.
        QCOMPARE(closed, answer == mrYes);
        QCOMPARE(MainForm->isVisible(), answer == mrNo);
        // Puts the real file back with its old content, so that the next close can write to it.
        QDir(settings_path()).removeRecursively();
        QFile file(settings_path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kept.toUtf8());
        file.close();
        if (answer == mrNo) {
            // The cause mended, the next close saves what failed before.
            BoxSeam::clear();
            QVERIFY(MainForm->close());
            QVERIFY(BoxSeam::shown().isEmpty());
            // The edit was still held in the window after the failed save, so closing again stores
            // it without a message.
            QCOMPARE(settings().read_string("Main", "Name"), QString("Changed"));
        }
    }
};

// Runs the tests under the crash reporting application, since two of them watch what reaches the
// crash reporter.
LEDGERWICK_TEST_MAIN_APP(TestSettings, CrashReportingApplication)
#include "test_settings.moc"
