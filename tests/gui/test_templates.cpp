// Check templates as the whole program lists, shows and edits them: the four choosers, the
// header label, the choosers' change event and the "Edit Template" command with the designer.
#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_MainUnit.h"

#include "report/DialogSeam.h"
#include "report/PdfExport.h"
#include "report/PreparedPages.h"
#include "report/designer/Designer.h"
#include "report/designer/DesignerCanvas.h"

#include <QTreeWidget>
#include <QtTest>

using namespace program_fixture;
using namespace test_support;

namespace {

// The stored names cover two cases at start-up: c.fr3 and A.fr3 exist in the folder
// three_templates() makes, while gone.fr3 does not, so the multi-check chooser must end up with no
// choice. The check number 1201 is what the designer preview is later expected to show.
const char* kSettings = "[Ledgerwick]\n"
                        "LastAccount=Main\n"
                        "[Main]\n"
                        "Name=Ann Smith\n"
                        "AccountCheckNumber=1201\n"
                        "SingleTemplate=c.fr3\n"
                        "MultiTemplate=gone.fr3\n"
                        "BatchTemplate=A.fr3\n";

// Returns an empty string when the starter file cannot be opened; the templates made from it would
// then be empty files, and the tests that open them would fail there rather than here.
QString starter_template() {
    QFile f(source_dir() + "/starter/Single Check.fr3");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A data folder with three templates, a folder named like one and a file that is none.
void three_templates() {
    // All three templates have the same content, so tests tell them apart by file name alone. Once
    // sorted, index 0 is A.fr3, 1 is b.fr3 and 2 is c.fr3; the tests below select by these
    // indexes.
    const QString fr3 = starter_template();
    make_data_folder({{"Ledgerwick.ini", kSettings},
                      {"c.fr3", fr3},
                      {"b.fr3", fr3},
                      {"A.fr3", fr3},
                      {"x.fr3", "<dir>"},
                      {"notes.txt", "not a template"}});
}

// Reads the entries in the order the combo box holds them, so comparing the result with a list
// checks the sorting as well as the content.
QStringList items(QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// Looks the widgets up through MainForm on each call, so it may be called only after
// start_program().
QList<QComboBox*> choosers() {
    Ui::TMainForm* ui = WindowTestAccess::ui(MainForm);
    return {ui->MultiTemplateCombo, ui->SingleTemplateCombo, ui->BatchTemplateCombo,
            ui->EditTemplateCombo};
}

QString label() {
    return WindowTestAccess::ui(MainForm)->TemplateLabel->text();
}

} // namespace

// Each test first writes its data folder and then starts the program, in that order, because the
// choosers are filled at start-up: a file deleted afterwards stays in the list. Message boxes are
// captured by BoxSeam and the report library's own dialogs by DialogSeam, so a test can tell which
// of the two reported a problem.
class TestTemplates : public QObject {
    Q_OBJECT
private slots:
    // Boxes recorded by an earlier test are cleared first, since the tests compare exact counts of
    // shown boxes.
    void init() {
        BoxSeam::clear();
        BoxSeam::arm();
        report::DialogSeam::arm();
    }
    void cleanup() {
        // The hook goes first: the lambdas the tests install capture locals by reference, and
        // those are gone by the time cleanup runs. This also covers a test that a failed check
        // ended early.
        report::designer::Designer::set_open_hook({});
        // The program stops while both seams are still armed, so a box or dialog raised during
        // shutdown does not wait for a user.
        stop_program();
        report::DialogSeam::disarm();
        BoxSeam::disarm();
    }

    void four_choosers_list_the_files_sorted_without_folders() {
        three_templates();
        start_program();
        for (QComboBox* combo : choosers())
            QCOMPARE(items(combo), QStringList({"A.fr3", "b.fr3", "c.fr3"}));
        // The account chose its templates; a stored name that is gone chooses none.
        QCOMPARE(get_combo_text(WindowTestAccess::ui(MainForm)->SingleTemplateCombo),
                 QString("c.fr3"));
        QCOMPARE(WindowTestAccess::ui(MainForm)->MultiTemplateCombo->currentIndex(), -1);
        QCOMPARE(get_combo_text(WindowTestAccess::ui(MainForm)->BatchTemplateCombo),
                 QString("A.fr3"));
        // The designer's choice is not stored: the first name.
        QCOMPARE(WindowTestAccess::ui(MainForm)->EditTemplateCombo->currentIndex(), 0);
        QString name;
        get_template_name(1, name);
        QCOMPARE(name, QString());
        get_template_name(4, name);
        QCOMPARE(name, QString("A.fr3"));
        // The name is preset because number 5 belongs to no chooser: the call must leave its
        // argument alone, and an empty string could not show that.
        name = "kept";
        get_template_name(5, name);
        QCOMPARE(name, QString("kept"));
        // The stored gone.fr3 is dropped silently, without a message box.
        QCOMPARE(BoxSeam::shown().size(), 0);
    }

    void header_label_follows_the_tab() {
        three_templates();
        start_program();
        // Indexed by tab number. Tab 1 is empty because its stored template gone.fr3 does not
        // exist; tabs 0 and 4 have no template at all.
        const QStringList expected = {"", "", "c.fr3", "A.fr3", ""};
        // Tab 2 is visited again at the end, after tabs with an empty label, to show that the name
        // comes back.
        for (int tab : {1, 2, 3, 4, 0, 2}) {
            WindowTestAccess::ui(MainForm)->TabControl1->setCurrentIndex(tab);
            QCOMPARE(label(), expected[tab]);
            // With no template chosen, or on a tab that prints nothing, the name stays as it was.
            QString name = "as it was";
            get_tab_template_name(name);
            QCOMPARE(name, tab == 2 || tab == 3 ? expected[tab] : QString("as it was"));
        }
    }

    void choosing_a_template_updates_the_header_and_marks_the_account() {
        three_templates();
        start_program();
        WindowTestAccess::ui(MainForm)->TabControl1->setCurrentIndex(2);
        LedgerwickState& s = state();

        // While the program fills controls, the change does nothing.
        s.account_changed = false;
        s.loading = true;
        // The combo stands at 2 (c.fr3), so moving to 1 is a real change; QComboBox emits no index
        // change signal when the index stays the same.
        WindowTestAccess::ui(MainForm)->SingleTemplateCombo->setCurrentIndex(1);
        s.loading = false;
        QCOMPARE(label(), QString("c.fr3"));
        QVERIFY(!s.account_changed);

        // The same kind of change with loading off: from b.fr3 to A.fr3, which now reaches both
        // the label and the account's flag.
        WindowTestAccess::ui(MainForm)->SingleTemplateCombo->setCurrentIndex(0);
        QCOMPARE(label(), QString("A.fr3"));
        QVERIFY(s.account_changed);

        // The designer's chooser marks the account too, although its choice is not stored.
        s.account_changed = false;
        WindowTestAccess::ui(MainForm)->EditTemplateCombo->setCurrentIndex(2);
        QVERIFY(s.account_changed);
        // The label follows the chooser of the current tab, here the single-check one, so choosing
        // c.fr3 for the designer leaves it at A.fr3.
        QCOMPARE(label(), QString("A.fr3"));
    }

    void edit_template_without_a_choice_or_a_file() {
        three_templates();
        start_program();
        WindowTestAccess::ui(MainForm)->EditTemplateCombo->setCurrentIndex(-1);
        // The answer is queued before the click, because the box is shown and answered while the
        // click is still being handled.
        BoxSeam::push(mrOk);
        WindowTestAccess::ui(MainForm)->EditTemplateButton->click();
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Choose Template From Dropdown"));
        QCOMPARE(BoxSeam::shown()[0].text, QString());
        QCOMPARE(BoxSeam::shown()[0].messageType, 0);

        // The chosen file was deleted after start-up.
        WindowTestAccess::ui(MainForm)->EditTemplateCombo->setCurrentIndex(1);
        QVERIFY(QFile::remove(data_folder() + "b.fr3"));
        BoxSeam::push(mrOk);
        WindowTestAccess::ui(MainForm)->EditTemplateButton->click();
        // The seam keeps the earlier box, so the new one is the second entry.
        QCOMPARE(BoxSeam::shown().size(), 2);
        QCOMPARE(BoxSeam::shown()[1].title, QString("Cannot Find Report File"));
        QCOMPARE(BoxSeam::shown()[1].text, data_folder() + "b.fr3");
        QVERIFY(report::DialogSeam::shown().isEmpty()); // no designer opened
    }

    void a_damaged_template_says_why_instead_of_opening() {
        // bad.fr3 is the only template, so it is the designer chooser's first name and is chosen
        // without the test selecting it.
        make_data_folder({{"Ledgerwick.ini", kSettings}, {"bad.fr3", "this is no template"}});
        start_program();
        report::DialogSeam::push_answer({true, {}, {}});
        WindowTestAccess::ui(MainForm)->EditTemplateButton->click();
        QCOMPARE(report::DialogSeam::shown(), QStringList{"Cannot Open Template"});
        // The failure is reported by the report library's dialog alone; the program adds no box of
        // its own.
        QCOMPARE(BoxSeam::shown().size(), 0);
    }

    void no_templates_leave_every_chooser_empty() {
        // A folder with a template's extension must not count as a template, so the lists stay
        // empty.
        make_data_folder({{"Ledgerwick.ini", kSettings}, {"y.fr3", "<dir>"}});
        start_program();
        for (QComboBox* combo : choosers()) {
            QCOMPARE(combo->count(), 0);
            QCOMPARE(combo->currentIndex(), -1);
        }
        BoxSeam::push(mrOk);
        WindowTestAccess::ui(MainForm)->EditTemplateButton->click();
        QCOMPARE(BoxSeam::shown().size(), 1);
        QCOMPARE(BoxSeam::shown()[0].title, QString("Choose Template From Dropdown"));
    }

    // The preview is filled as a check of this account would be: its next number, a sample
    // payee and amount in figures and words, today's date; never the numbers of the last run.
    void the_designer_previews_the_accounts_next_check() {
        three_templates();
        start_program();
        WindowTestAccess::ui(MainForm)->EditTemplateCombo->setCurrentIndex(2); // c.fr3
        // What a run leaves behind: a number already printed and its payee.
        state().batch_rows[1].check_number = 1150;
        state().batch_rows[1].payname = "Last Run Payee";
        QStringList texts;
        // The hook runs while the button click is being handled and has to close the designer
        // itself. The texts are copied before closing, and only if the preview was drawn;
        // otherwise the list stays empty and the first check below fails.
        report::designer::Designer::set_open_hook([&](report::designer::Designer& d) {
            if (!d.preview_image().isNull())
                texts = MainForm->frxReport1.prepared_pages().page(0).texts;
            d.action("closeAction")->trigger();
        });
        WindowTestAccess::ui(MainForm)->EditTemplateButton->click();
        const QString all = texts.join('|');
        QVERIFY2(texts.contains("1201"), qPrintable(all));
        QVERIFY(!texts.contains("1150"));
        // QStringList::contains compares whole entries, so this rules out a check number printed
        // as 0 but is not upset by the 0 in 1201.
        QVERIFY(!texts.contains("0"));
        QVERIFY(texts.contains("Sample Payee"));
        QVERIFY(!all.contains("Last Run Payee"));
        QVERIFY(texts.contains("Ann Smith"));
        QVERIFY(texts.contains(format_pay_amount("1234.56", false)));
        const QString words = amount_in_words("1234.56", false, std::nullopt);
        // The words are searched for in the joined text, as a substring, so the entry holding them
        // may have other text around them. The emptiness test matters because every string
        // contains the empty one.
        QVERIFY2(!words.isEmpty() && all.contains(words), qPrintable(words));
        QVERIFY(
            texts.contains(format_date(check_date_kind, QDate::currentDate(), get_date_format())));
        // Previewing printed nothing and numbered nothing.
        QCOMPARE(WindowTestAccess::ui(MainForm)->AccountCheckNumEdit->text(), QString("1201"));
        QCOMPARE(state().batch_rows[1].check_number, 1150);
    }

    void edit_change_save_and_print_with_the_change() {
        three_templates();
        start_program();
        WindowTestAccess::ui(MainForm)->EditTemplateCombo->setCurrentIndex(1); // b.fr3
        QStringList categories;
        QString title;
        // Makes two kinds of edit, a changed text and an object moved by keyboard, and saves
        // before closing. The title and categories are copied out here to be checked after the
        // click returns.
        report::designer::Designer::set_open_hook([&](report::designer::Designer& d) {
            title = d.windowTitle();
            for (int i = 0; i < d.variable_tree()->topLevelItemCount(); ++i)
                categories << d.variable_tree()->topLevelItem(i)->text(0);
            d.select_object("DateLabel");
            d.text_editor()->setPlainText("Dated");
            d.select_object("PayName");
            d.canvas()->setFocus();
            for (int i = 0; i < 5; ++i)
                QTest::keyClick(d.canvas(), Qt::Key_Right);
            d.action("saveAction")->trigger();
            d.action("closeAction")->trigger();
        });
        WindowTestAccess::ui(MainForm)->EditTemplateButton->click();
        QVERIFY(title.contains("b.fr3"));
        QCOMPARE(categories, QStringList({"Ledgerwick", "Custom"}));
        QVERIFY(report::DialogSeam::shown().isEmpty()); // saved, so closing asked nothing

        // Print it as the print paths do: load, declare, prepare, output.
        report::Report& r = MainForm->frxReport1;
        // Reads the file back from disk, so what follows tests what was saved and not what the
        // designer held in memory.
        QVERIFY(r.load_from_file(data_folder() + "b.fr3"));
        // Geometry is in pixels at 96 to the inch: after the five key presses the left edge must
        // be at 40 mm, which is 40 * 96 / 25.4, or about 151.18 pixels.
        QVERIFY(qAbs(r.find_object("PayName")->geometry.left() - 40 * 96 / 25.4) < 1e-3);
        QVERIFY(r.prepare());
        QTemporaryDir dir;
        report::PdfExport pdf;
        // Both windows are turned off so that the export runs unattended and writes straight to
        // the given file name.
        pdf.settings().show_dialog = false;
        pdf.settings().show_progress = false;
        pdf.settings().file_name = dir.filePath("check.pdf");
        QCOMPARE(pdf.export_report(r), report::ExportResult::Written);
        const QString text = pdf_text(dir.filePath("check.pdf"));
        QVERIFY2(text.contains("Dated"), qPrintable(text));
        // The account's name comes from the settings, so finding it shows that the edited template
        // is still filled with the account's data.
        QVERIFY(text.contains("Ann Smith"));
        // The other templates are untouched.
        QCOMPARE(read_file("c.fr3"), starter_template());
    }
};

// The moc file is included after this because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
QTEST_MAIN(TestTemplates)
#include "test_templates.moc"
