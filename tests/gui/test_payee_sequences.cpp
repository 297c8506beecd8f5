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
#include "WindowTestAccess.h"
#include "ui_AddAccountUnit.h"
#include "ui_CustomVars.h"
#include "ui_EditPayee.h"
#include "ui_MainUnit.h"

#include "ini/IniFile.h"

#include <QRandomGenerator>
#include <QTabBar>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <functional>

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
    return WindowTestAccess::ui(MainForm);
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

// Opens `dialog` with a click on `opener` and acts in it once it is up and active. A box the
// press shows first (a payee name the file cannot keep) is answered by the box seam meanwhile:
// an act queued for the next event would run inside that box and wait for a dialog that
// cannot open until the box is closed.
void with_dialog_once_up(QDialog* dialog, QAbstractButton* opener,
                         const std::function<void()>& act) {
    QTimer poll;
    poll.setInterval(10);
    bool acted = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (acted || !dialog->isVisible() || !dialog->isActiveWindow())
            return;
        acted = true;
        poll.stop();
        act();
        if (dialog->isVisible())
            dialog->close();
    });
    poll.start();
    QTest::mouseClick(opener, Qt::LeftButton);
    QVERIFY2(acted, qPrintable(dialog->objectName() + " did not open"));
}

// ---------------------------------------------------------------------------------------------
// Random sequences of what a user does on the Single Check tab, played on the real window and
// held to a plain model of who owns the values shown.

// The payee file of the sequences: "Spr" is the start of a listed name and is no payee.
const char* kSequencePayees = "[Ledgerwick]\n"
                              "LastPayee=Prairie Flour Mills\n"
                              "[Prairie Flour Mills]\n"
                              "Amount=1250.00\n"
                              "Memo=Flour order;\n"
                              "[Springfield Electric Co-op]\n"
                              "Amount=88.10\n"
                              "Memo=Power;\n"
                              "[Smith]\n"
                              "Amount=10.00\n"
                              "Memo=\n";

// How many sequences a run plays, and how long each is.
constexpr int kRandomSequences = 600;
constexpr int kStepsPerSequence = 16;

const char* kSequenceSettings =
    "[Ledgerwick]\nLastAccount=Main\nLastTab=2\n[Main]\nName=M\n[Savings]\nName=S\n";

// The payee file and fields as the user's actions should leave them:
// - the amount and memo shown belong to the name shown;
// - a listed payee's stored values change only by edits made while its own name was shown;
// - a new name typed is saved with the values shown at the next save point; a name typed and
//   then replaced by a choice from the list is saved only when values were typed for it;
// - values edited for a payee and then left by typing another name stay that payee's;
// - leaving the box chooses a listed name typed since the last load; Enter chooses the listed
//   name shown;
// - `LastPayee` names the payee last saved from the fields, and a section while it names one;
// - a typed name the payee file cannot hold ("[" or "]") is never written, and the first save
//   point under it says so once (until another such name is typed, or the program restarts);
//   its fields stay unsaved, as for any typed name; the custom items dialog refuses its items
//   every time.
class PayeeModel {
public:
    struct Section {
        QString name;
        QMap<QString, QString> values; // Amount, Memo, Custom1 when present
    };

    QList<Section> file;
    std::optional<QString> last_payee;
    QStringList listed;
    QString name, amount, memo; // the fields as shown; the memo is one line here
    QString selected;           // the listed name last chosen or loaded, while the box shows it
    QStringList boxes;          // titles of the boxes the user saw, in order
    QString told_not_kept;      // the name the user was last told the file cannot keep

    // The model starts from the file as the program will find it.
    void read_from(const QString& path) {
        file.clear();
        last_payee.reset();
        const QList<IniFile::Section> sections = IniFile(path).read_sections();
        for (const IniFile::Section& section : sections)
            if (same_list_text(section.name, kGlobalSection)) {
                if (const qsizetype k = section.keys.indexOf("LastPayee"); k >= 0)
                    last_payee = section.values[k];
            } else {
                Section stored{section.name, {}};
                for (qsizetype k = 0; k < section.keys.size(); ++k)
                    stored.values[section.keys[k]] = section.values[k];
                file << stored;
            }
    }

    void start() {
        listed.clear();
        for (const Section& section : file)
            listed << section.name;
        load(last_payee.value_or(QString()));
    }

    // --- what the user does
    // Every keystroke edits the name; typing over it changes it even to the same text.
    void type_name(const QString& text) {
        if (!name_typed) {
            name_typed = true;
            // Values edited for the payee shown stay his when the name changes.
            if (values_typed && !is_blank_payee_name(name))
                left =
                    Section{name, {{"Amount", normalize_amount(amount)}, {"Memo", stored_memo()}}};
            values_typed = false;
        }
        name = text;
    }
    // Typing over a value changes it (to the same text by way of others); deleting nothing
    // changes nothing.
    void type_amount(const QString& text) {
        if (text.isEmpty() && amount.isEmpty())
            return;
        amount = text;
        values_typed = true;
    }
    void type_memo(const QString& text) {
        if (text.isEmpty() && memo.isEmpty())
            return;
        memo = text;
        values_typed = true;
    }
    // Enter in the box: a listed name shown is chosen, unless it is the payee chosen already
    // and nothing changed.
    void press_enter() {
        const int index = listed_index(name);
        if (index < 0 || (name == selected && !changed()))
            return;
        choose(listed[index]);
    }
    // Leaving the box chooses a listed name typed since the last choice.
    void leave_box() {
        const int index = listed_index(name);
        if (name_typed && index >= 0)
            choose(listed[index]);
    }
    void choose(const QString& listed_name) {
        save_left();
        const bool listed_typed = name_typed && listed_index(name) >= 0;
        if (values_typed && !listed_typed && !is_blank_payee_name(name) && kept_or_told())
            save_shown();
        load(listed_name);
    }
    // A tab change, printing, opening the payee dialog, closing.
    void save_point() {
        save_left();
        const bool listed_typed = name_typed && listed_index(name) >= 0;
        if (changed() && !listed_typed && !is_blank_payee_name(name) && kept_or_told()) {
            save_shown();
            name_typed = values_typed = false;
        }
    }
    void print() {
        save_point();
        amount = normalize_amount(amount); // the print shows the amount it printed
    }
    void custom_item(const QString& value) {
        if (is_blank_payee_name(name))
            return;
        if (!keepable(name)) {
            boxes << "Invalid Payee Name";
            return;
        }
        section(name).values["Custom1"] = value;
    }
    void add_payee(const QString& added) {
        clear_fields();
        if (!is_blank_payee_name(added)) {
            Section& s = section(added);
            s.values["Amount"] = QString();
            s.values["Memo"] = QString();
            last_payee = added;
        }
        start();
    }
    void delete_payee(const QString& deleted) {
        file.removeIf([&](const Section& s) { return same_list_text(s.name, deleted); });
        if (last_payee && same_list_text(*last_payee, deleted))
            last_payee = QString();
        listed.removeAt(listed_index(deleted));
        clear_fields();
        if (!listed.isEmpty())
            load(listed.first());
    }

    int listed_index(const QString& text) const {
        for (int i = 0; i < listed.size(); ++i)
            if (same_list_text(listed[i], text))
                return i;
        return -1;
    }

private:
    bool name_typed = false;
    bool values_typed = false;
    std::optional<Section> left;

    bool changed() const { return name_typed || values_typed; }
    static bool keepable(const QString& text) {
        return !text.contains('[') && !text.contains(']') && !same_list_text(text, kGlobalSection);
    }
    // True when the name shown can be saved; else the user is told, once for that name.
    bool kept_or_told() {
        if (keepable(name))
            return true;
        if (told_not_kept != name) {
            told_not_kept = name;
            boxes << "Payee Name Not Kept";
        }
        return false;
    }
    QString stored_memo() const { return memo.isEmpty() ? QString() : memo + ";"; }

    Section& section(const QString& section_name) {
        for (Section& s : file)
            if (same_list_text(s.name, section_name))
                return s;
        file << Section{section_name, {}};
        return file.last();
    }
    void save_left() {
        if (!left)
            return;
        Section& s = section(left->name);
        s.values["Amount"] = left->values["Amount"];
        s.values["Memo"] = left->values["Memo"];
        left.reset();
    }
    void save_shown() {
        Section& s = section(name);
        s.values["Amount"] = normalize_amount(amount);
        s.values["Memo"] = stored_memo();
        last_payee = name;
    }
    void clear_fields() {
        name.clear();
        amount.clear();
        memo.clear();
        selected.clear();
        name_typed = values_typed = false;
    }
    void load(const QString& loaded) {
        clear_fields();
        name = loaded;
        if (loaded.isEmpty())
            return;
        if (listed.contains(loaded))
            selected = loaded;
        for (const Section& s : file)
            if (same_list_text(s.name, loaded)) {
                amount = normalize_amount(s.values.value("Amount"));
                memo = s.values.value("Memo");
                memo.chop(memo.endsWith(';') ? 1 : 0);
                break;
            }
    }
};

// What differs between the payee file, the boxes shown since `boxes_before` and the model;
// empty when nothing.
QString differences(const PayeeModel& model, qsizetype boxes_before) {
    QStringList problems;
    QStringList file_names;
    std::optional<QString> last;
    QMap<QString, QMap<QString, QString>> stored;
    for (const IniFile::Section& section : IniFile(data_folder() + "Payees.ini").read_sections()) {
        if (same_list_text(section.name, kGlobalSection)) {
            if (const qsizetype k = section.keys.indexOf("LastPayee"); k >= 0)
                last = section.values[k];
            continue;
        }
        file_names << section.name;
        for (qsizetype k = 0; k < section.keys.size(); ++k)
            stored[section.name][section.keys[k]] = section.values[k];
    }
    QStringList titles;
    for (const ShownBox& box : BoxSeam::shown().mid(boxes_before))
        titles << box.title;
    if (titles != model.boxes)
        problems << QString("boxes: shown %1, model %2")
                        .arg(titles.join(" | "), model.boxes.join(" | "));
    QStringList model_names;
    for (const PayeeModel::Section& section : model.file) {
        model_names << section.name;
        for (const char* key : {"Amount", "Memo", "Custom1"}) {
            const QString want = section.values.value(key, "<absent>");
            const QString got = stored.value(section.name).value(key, "<absent>");
            if (want != got)
                problems << QString("[%1] %2: file %3, model %4").arg(section.name, key, got, want);
        }
    }
    if (file_names != model_names)
        problems << QString("sections: file %1, model %2")
                        .arg(file_names.join(" | "), model_names.join(" | "));
    if (last != model.last_payee)
        problems << QString("LastPayee: file %1, model %2")
                        .arg(last.value_or("<absent>"), model.last_payee.value_or("<absent>"));
    if (model.last_payee && !model.last_payee->isEmpty() &&
        !std::any_of(model.file.cbegin(), model.file.cend(),
                     [&](const auto& s) { return same_list_text(s.name, *model.last_payee); }))
        problems << "LastPayee names no section: " + *model.last_payee;
    if (!MainForm)
        return problems.join('\n');
    Ui::TMainForm* form = WindowTestAccess::ui(MainForm);
    const QString shown = QString("%1 / %2 / %3")
                              .arg(form->PayeeCombo->currentText(), form->AmountEdit->text(),
                                   form->PayeeMemoEdit->toPlainText());
    const QString expected = QString("%1 / %2 / %3").arg(model.name, model.amount, model.memo);
    if (shown != expected)
        problems << QString("fields: shown %1, model %2").arg(shown, expected);
    return problems.join('\n');
}

// One random sequence: what the user does, played on the real window, and the model along.
class SequencePlayer {
public:
    explicit SequencePlayer(quint64 seed) : m_random(quint32(seed)) {}

    QStringList log;

    // Plays `steps` actions; returns the first difference from the model, with the actions
    // that led to it.
    QString play(int steps) {
        m_model.read_from(data_folder() + "Payees.ini");
        m_model.start();
        m_boxes_before = BoxSeam::shown().size();
        if (QString problem = differences(m_model, m_boxes_before); !problem.isEmpty())
            return "at start: " + problem;
        for (int step = 0; step < steps; ++step) {
            act();
            // A box the step showed (a payee name not kept) gave the activation away.
            back_to_main_window();
            if (QTest::currentTestFailed())
                return "a step of the test itself failed";
            if (QString problem = differences(m_model, m_boxes_before); !problem.isEmpty())
                return problem;
        }
        log << "close";
        stop_program();
        m_model.save_point();
        return differences(m_model, m_boxes_before);
    }

private:
    QRandomGenerator m_random;
    PayeeModel m_model;
    qsizetype m_boxes_before = 0;

    int pick(int count) { return int(m_random.bounded(count)); }
    template <typename T> T one_of(std::initializer_list<T> items) {
        return *(items.begin() + pick(int(items.size())));
    }

    static QLineEdit* payee_box() { return WindowTestAccess::ui(MainForm)->PayeeCombo->lineEdit(); }

    // A closed dialog gives the activation back to the main window, as a window manager does;
    // the offscreen platform may leave none active, and then no focus change is told.
    static void back_to_main_window() {
        if (MainForm->isActiveWindow())
            return;
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
    }

    // Clicking elsewhere takes the focus out of the payee box.
    void leave_box_if_focused() {
        if (payee_box()->hasFocus())
            m_model.leave_box();
    }

    void act() {
        // A restart is dearer than the rest, so it comes once in forty steps.
        const int kind = pick(40);
        if (kind == 39)
            return do_close_and_start();
        switch (kind % 14) {
        case 0:
        case 1:
        case 2:
            return do_type_name();
        case 3:
            return do_correct_name();
        case 4:
        case 5:
            return do_choose();
        case 6:
            return do_enter_or_tab();
        case 7:
        case 8:
            return do_type_amount();
        case 9:
            return do_type_memo();
        case 10:
            return do_switch_tabs();
        case 11:
            return pick(2) ? do_switch_accounts() : do_print();
        case 12:
            return do_payee_dialog();
        default:
            return do_custom_items();
        }
    }

    void do_type_name() {
        const QString text = one_of<QString>({"Spr", "Walker", "smith", "Smith",
                                              "prairie flour mills", "Springfield Electric Co-op",
                                              "Springfield", "   ", "Smith [Trustee]", "[Walker]"});
        log << "type name " + text;
        QTest::mouseClick(payee_box(), Qt::LeftButton);
        QTest::keyClick(payee_box(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(payee_box(), text);
        m_model.type_name(text);
    }
    void do_correct_name() {
        QTest::mouseClick(payee_box(), Qt::LeftButton);
        QTest::keyClick(payee_box(), Qt::Key_End);
        if (pick(2)) {
            const QString more = one_of<QString>({"s", "field Electric Co-op", " Co"});
            log << "type more " + more;
            QTest::keyClicks(payee_box(), more);
            m_model.type_name(m_model.name + more);
        } else {
            log << "backspace";
            QTest::keyClick(payee_box(), Qt::Key_Backspace);
            if (!m_model.name.isEmpty())
                m_model.type_name(m_model.name.chopped(1));
        }
    }
    void do_choose() {
        QComboBox* combo = WindowTestAccess::ui(MainForm)->PayeeCombo;
        if (combo->count() == 0)
            return;
        const int index = pick(combo->count());
        log << "choose " + combo->itemText(index);
        leave_box_if_focused();
        choose_from_list(combo, index);
        m_model.choose(m_model.listed[index]);
    }
    void do_enter_or_tab() {
        QTest::mouseClick(payee_box(), Qt::LeftButton);
        const bool enter = pick(2);
        log << (enter ? "Enter in the payee box" : "Tab out of the payee box");
        QTest::keyClick(payee_box(), enter ? Qt::Key_Return : Qt::Key_Tab);
        if (enter)
            m_model.press_enter();
        else
            m_model.leave_box();
    }
    void do_type_amount() {
        const QString text = one_of<QString>({"50", "12.5", "300", "0.99", ""});
        log << "type amount " + text;
        leave_box_if_focused();
        QLineEdit* edit = WindowTestAccess::ui(MainForm)->AmountEdit;
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
        m_model.type_amount(text);
    }
    void do_type_memo() {
        const QString text = one_of<QString>({"Fence", "Net 30", ""});
        log << "type memo " + text;
        leave_box_if_focused();
        QPlainTextEdit* memo = WindowTestAccess::ui(MainForm)->PayeeMemoEdit;
        QTest::mouseClick(memo->viewport(), Qt::LeftButton);
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(memo, Qt::Key_Delete);
        else
            QTest::keyClicks(memo, text);
        m_model.type_memo(text);
    }
    void do_switch_tabs() {
        const int other = one_of({0, 1, 3, 4});
        log << QString("switch to tab %1 and back").arg(other);
        leave_box_if_focused();
        QTabBar* bar = WindowTestAccess::ui(MainForm)->TabControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(other).center());
        m_model.save_point();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        m_model.save_point();
    }
    void do_switch_accounts() {
        QComboBox* accounts = WindowTestAccess::ui(MainForm)->AccountCombo;
        const int other = accounts->currentIndex() == 0 ? 1 : 0;
        log << "switch to account " + accounts->itemText(other);
        leave_box_if_focused();
        choose_from_list(accounts, other);
    }
    void do_print() {
        log << "print (refused: no template)";
        leave_box_if_focused();
        BoxSeam::push(mrOk);
        QTest::mouseClick(WindowTestAccess::ui(MainForm)->PrintSingleButton, Qt::LeftButton);
        QCOMPARE(BoxSeam::shown().last().title, QString("Need Template File"));
        back_to_main_window();
        m_model.print();
        m_model.boxes << "Need Template File";
    }
    void do_payee_dialog() {
        leave_box_if_focused();
        const int what = pick(3);
        const QString name =
            what == 0   ? QString()
            : what == 1 ? one_of<QString>({"Walker", "smith", "Acme"})
                        : WindowTestAccess::ui(MainForm)->PayeeCombo->itemText(pick(
                              std::max(1, WindowTestAccess::ui(MainForm)->PayeeCombo->count())));
        if (what == 2 && name.isEmpty())
            return;
        log << (what == 0 ? QString("open and close the payee dialog")
                          : QString("payee dialog: %1 %2").arg(what == 1 ? "add" : "delete", name));
        with_dialog_once_up(EditPayeeForm, WindowTestAccess::ui(MainForm)->Button2, [what, name] {
            if (what == 1) {
                QTest::keyClicks(WindowTestAccess::ui(EditPayeeForm)->AddPayeeEdit, name);
                QTest::mouseClick(WindowTestAccess::ui(EditPayeeForm)->AddButton, Qt::LeftButton);
            } else if (what == 2) {
                select_combo_item(WindowTestAccess::ui(EditPayeeForm)->DeletePayeeCombo, name);
                QTest::mouseClick(WindowTestAccess::ui(EditPayeeForm)->DeleteButton,
                                  Qt::LeftButton);
            }
        });
        back_to_main_window();
        m_model.save_point();
        if (what == 1)
            m_model.add_payee(name);
        else if (what == 2)
            m_model.delete_payee(name);
    }
    void do_custom_items() {
        const QString value = one_of<QString>({"Unit 4", "PO 99"});
        log << "custom item 1: " + value;
        leave_box_if_focused();
        with_dialog(VarForm, WindowTestAccess::ui(MainForm)->CustomButton, [value] {
            QLineEdit* item = VarForm->value_edit(1);
            QTest::mouseClick(item, Qt::LeftButton);
            QTest::keyClick(item, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(item, value);
            QTest::mouseClick(WindowTestAccess::ui(VarForm)->SaveCustomButton, Qt::LeftButton);
        });
        back_to_main_window();
        m_model.custom_item(value);
    }
    void do_close_and_start() {
        log << "close and start again";
        stop_program();
        m_model.save_point();
        start_program();
        m_model.told_not_kept.clear();
        m_model.start();
    }
};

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
            QTest::mouseClick(WindowTestAccess::ui(VarForm)->SaveCustomButton, Qt::LeftButton);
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
            WindowTestAccess::ui(AddAccountForm)->CopyCheckBox->setChecked(false);
            QTest::keyClicks(WindowTestAccess::ui(AddAccountForm)->NewAccountEdit, "Savings");
            QTest::mouseClick(WindowTestAccess::ui(AddAccountForm)->AddButton, Qt::LeftButton);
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
                QTest::keyClicks(WindowTestAccess::ui(EditPayeeForm)->AddPayeeEdit, "Acme");
                QTest::mouseClick(WindowTestAccess::ui(EditPayeeForm)->AddButton, Qt::LeftButton);
            } else {
                select_combo_item(WindowTestAccess::ui(EditPayeeForm)->DeletePayeeCombo, "Brown");
                QTest::mouseClick(WindowTestAccess::ui(EditPayeeForm)->DeleteButton,
                                  Qt::LeftButton);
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
                QTest::keyClicks(WindowTestAccess::ui(EditPayeeForm)->AddPayeeEdit, "   ");
                QTest::mouseClick(WindowTestAccess::ui(EditPayeeForm)->AddButton, Qt::LeftButton);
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

    // The start of a listed name, typed to find it and then replaced by choosing it from the
    // list, is no payee: nothing is saved under it and the next start does not offer it.
    void start_of_a_name_then_a_choice_saves_nothing() {
        stop_program();
        make_data_folder({{"Ledgerwick.ini", kSettings}, {"Payees.ini", kSequencePayees}});
        start_program();
        QCOMPARE(ui()->AmountEdit->text(), QString("1250.00"));
        type_over(payee_text(), "Spr");
        choose_payee("Springfield Electric Co-op");
        QCOMPARE(read_file("Payees.ini"), QString::fromUtf8(kSequencePayees));
        QCOMPARE(ui()->AmountEdit->text(), QString("88.10"));
        QCOMPARE(ui()->PayeeMemoEdit->toPlainText(), QString("Power"));
        stop_program();
        start_program();
        QCOMPARE(ui()->PayeeCombo->findText("Spr"), -1);
        QCOMPARE(ui()->PayeeCombo->currentText(), QString("Prairie Flour Mills"));
    }

    // A listed payee's stored values change only by edits made while its own name was shown:
    // neither the values of the payee loaded nor values typed for another name reach it.
    void listed_name_typed_keeps_its_values_data() {
        QTest::addColumn<QString>("typed_first");
        QTest::addColumn<QString>("then");
        QTest::newRow("typed over the payee loaded, then close") << ""
                                                                 << "close";
        QTest::newRow("typed over a new name with values, leave the box") << "Walker"
                                                                          << "leave";
        QTest::newRow("typed over a new name with values, Enter") << "Walker"
                                                                  << "enter";
        QTest::newRow("typed over a new name with values, close") << "Walker"
                                                                  << "close";
    }
    void listed_name_typed_keeps_its_values() {
        QFETCH(QString, typed_first);
        QFETCH(QString, then);
        if (!typed_first.isEmpty()) {
            type_over(payee_text(), typed_first);
            type_over(ui()->AmountEdit, "50");
        }
        type_over(payee_text(), "Smith");
        if (then == "leave")
            QTest::mouseClick(ui()->AmountEdit, Qt::LeftButton);
        else if (then == "enter")
            QTest::keyClick(payee_text(), Qt::Key_Return);
        else
            stop_program();
        QCOMPARE(stored("Smith", "Amount"), QString("10"));
        QCOMPARE(stored("Smith", "Memo"), QString("Rent;"));
        QCOMPARE(stored("Jones", "Amount"), QString("1234.5"));
        QCOMPARE(stored("Ledgerwick", "LastPayee"), QString("Jones"));
        if (MainForm)
            QCOMPARE(ui()->AmountEdit->text(), QString("10.00"));
    }

    // Plays random sequences of typing, choosing, tab and account switches, printing, the two
    // dialogs and restarts on the real window, holding the payee file and the fields to the
    // model after every step. A failure names the seed and sequence; LEDGERWICK_PAYEE_SEED and
    // LEDGERWICK_PAYEE_SEQUENCES replay it (seed, count).
    void random_sequences_keep_every_payee() {
        stop_program();
        bool given = false;
        const quint64 seed = qEnvironmentVariable("LEDGERWICK_PAYEE_SEED").toULongLong(&given);
        const quint64 base = given ? seed : 20261218;
        const int sequences = qEnvironmentVariableIntValue("LEDGERWICK_PAYEE_SEQUENCES") > 0
                                  ? qEnvironmentVariableIntValue("LEDGERWICK_PAYEE_SEQUENCES")
                                  : kRandomSequences;
        for (int n = 0; n < sequences; ++n) {
            make_data_folder(
                {{"Ledgerwick.ini", kSequenceSettings}, {"Payees.ini", kSequencePayees}});
            start_program();
            SequencePlayer player(base + quint64(n));
            const QString problem = player.play(kStepsPerSequence);
            stop_program(); // after a failed step
            if (!problem.isEmpty())
                QFAIL(qPrintable(QString("seed %1 (LEDGERWICK_PAYEE_SEED=%1 "
                                         "LEDGERWICK_PAYEE_SEQUENCES=1 replays it):\n%2\n"
                                         "after:\n  %3")
                                     .arg(base + quint64(n))
                                     .arg(problem, player.log.join("\n  "))));
        }
        start_program(); // for cleanup()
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
