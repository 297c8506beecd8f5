// Every window and box of the program fits on the screen it opens on, with nothing clipped.
// ctest runs this program once per screen (size and scale factor) through the offscreen
// platform's screen configuration and QT_SCALE_FACTOR.
#include "AboutUnit.h"
#include "AddAccountUnit.h"
#include "CustomVars.h"
#include "EditPayee.h"
#include "ExportUnit3.h"
#include "Help1Unit.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_AddAccountUnit.h"
#include "ui_CustomVars.h"
#include "ui_MainUnit.h"

#include "report/designer/Designer.h"
#include "report/designer/DesignerCanvas.h"
#include "shell/WindowMenu.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <functional>

using namespace program_fixture;

namespace {

QString describe(const QWidget* w) {
    return QString("%1 (%2)").arg(w->objectName(), w->metaObject()->className());
}

QString rect_text(const QRect& r) {
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A widget inside a scroll area's viewport may lie outside it by design (it scrolls there), and
// so may a decorative picture that ignores the mouse (the about window's turning background).
bool may_overhang(const QWidget* w) {
    if (w->testAttribute(Qt::WA_TransparentForMouseEvents))
        return true;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()))
            if (area->viewport() == p)
                return true;
    return false;
}

// A splitter's panel the user (or the window, on a small screen) has folded away shows nothing.
bool folded_away(const QWidget* w) {
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QSplitter*>(p->parentWidget()) && (!p->width() || !p->height()))
            return true;
    return false;
}

// Problems of one shown window: outside the screen's free area, smaller than its layout needs,
// or a visible control that lies outside the window or its parent.
QStringList misfits(QWidget* window) {
    QStringList problems;
    QRect screen = window->screen()->availableGeometry();
    // A maximised window is as large as the screen in whole device pixels, which at a
    // fractional scale may round to one logical pixel more than the screen's logical size.
    if (window->isMaximized())
        screen.adjust(0, 0, 1, 1);
    if (!screen.contains(window->frameGeometry()))
        problems << QString("%1 at %2 leaves the screen %3")
                        .arg(describe(window), rect_text(window->frameGeometry()),
                             rect_text(screen));
    if (window->layout()) {
        const QSize need = window->minimumSizeHint();
        if (window->width() < need.width() || window->height() < need.height())
            problems << QString("%1 is %2x%3 but its layout needs %4x%5")
                            .arg(describe(window))
                            .arg(window->width())
                            .arg(window->height())
                            .arg(need.width())
                            .arg(need.height());
    }
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(window) || child->isWindow() || may_overhang(child) ||
            folded_away(child))
            continue;
        const QRect inWindow(child->mapTo(window, QPoint(0, 0)), child->size());
        if (!window->rect().contains(inWindow))
            problems << QString("%1 at %2 is cut off by %3 (%4)")
                            .arg(describe(child), rect_text(inWindow), describe(window),
                                 rect_text(window->rect()));
        else if (!child->parentWidget()->rect().contains(child->geometry()))
            problems << QString("%1 at %2 is cut off by its parent %3 (%4)")
                            .arg(describe(child), rect_text(child->geometry()),
                                 describe(child->parentWidget()),
                                 rect_text(child->parentWidget()->rect()));
    }
    return problems;
}

// Opens a modal window through `open` and checks it once it has settled (after `settleMs`, for
// windows that animate into place), then closes it.
QStringList misfits_of_modal(const std::function<void()>& open, int settleMs = 50) {
    QStringList problems;
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || seen)
            return;
        seen = true;
        QTest::qWait(settleMs);
        problems = misfits(modal);
        modal->close();
    });
    poll.start();
    open();
    if (!seen)
        problems << "no modal window opened";
    return problems;
}

// A panel that resizes with its scroll area only scrolls up and down: a horizontal bar would
// mean controls cut at the side.
QStringList sideways_scrolling_panels(QWidget* window) {
    QStringList problems;
    for (QScrollArea* area : window->findChildren<QScrollArea*>())
        if (area->widgetResizable() && area->isVisibleTo(window) &&
            area->horizontalScrollBar()->maximum() > 0)
            problems << QString("%1 scrolls sideways by %2 to show %3")
                            .arg(describe(area))
                            .arg(area->horizontalScrollBar()->maximum())
                            .arg(describe(area->widget()));
    return problems;
}

// Where the window manager draws a top-level window's frame: at the window's position (which
// is its frame's corner), as large as the window with the frame the program reserves for it.
// The offscreen screen draws no frame, so this is the frame a real desktop would add.
QRect frame_as_drawn(const QWidget* window) {
    return QRect(window->frameGeometry().topLeft(),
                 window->size().grownBy(window_frame_margins(window)));
}

// Whether a tool bar entry is something to use: a command, or a widget holding a control
// (not a spacer or a bare label).
bool usable_entry(QToolBar* bar, QAction* a) {
    if (a->isSeparator())
        return false;
    if (!a->text().isEmpty())
        return true;
    QWidget* shown = bar->widgetForAction(a);
    if (!shown)
        return false;
    if (shown->focusPolicy() != Qt::NoFocus)
        return true;
    for (QWidget* inner : shown->findChildren<QWidget*>())
        if (inner->focusPolicy() != Qt::NoFocus)
            return true;
    return false;
}

// Tool bar entries a user cannot reach: neither shown whole in the tool bar nor listed in the
// menu its overflow button opens.
QStringList unreachable_tool_actions(QToolBar* bar) {
    QStringList in_overflow;
    auto* overflow = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
    if (overflow && overflow->isVisible()) {
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && menu->actionGeometry(a).isValid() &&
                    menu->rect().contains(menu->actionGeometry(a)))
                    in_overflow << a->objectName();
            menu->close();
        });
        QTest::mouseClick(overflow, Qt::LeftButton);
    }
    QStringList problems;
    for (QAction* a : bar->actions()) {
        if (!usable_entry(bar, a))
            continue;
        QWidget* shown = bar->widgetForAction(a);
        const bool in_bar =
            shown && shown->isVisibleTo(bar) && bar->rect().contains(shown->geometry());
        if (!in_bar && !in_overflow.contains(a->objectName()))
            problems << QString("\"%1\" is neither in the tool bar (%2 wide) nor in its overflow "
                                "menu (%3)")
                            .arg(a->text().isEmpty() && shown ? describe(shown) : a->text())
                            .arg(bar->width())
                            .arg(in_overflow.join(", "));
    }
    return problems;
}

// Chooses a zoom the way a user can on this screen: from the tool bar's combo box where it is
// shown, else from the Zoom submenu of the overflow menu.
void choose_zoom(report::designer::Designer& d, const QString& percent) {
    QAction* zoom = d.action("zoomAction");
    auto* combo = d.findChild<QComboBox*>("zoomCombo");
    if (!zoom && !combo)
        return;
    if (combo && combo->isVisible()) {
        // The list ignores a release that follows its opening too quickly to be a choice, so
        // the choice is made with the keys once it is open.
        QTest::mouseClick(combo, Qt::LeftButton);
        QTRY_VERIFY(combo->view()->isVisible());
        const int target = combo->findText(percent);
        while (combo->view()->currentIndex().row() < target)
            QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Return);
        return;
    }
    if (zoom && zoom->menu())
        for (QAction* choice : zoom->menu()->actions())
            if (choice->text() == percent)
                choice->trigger();
}

// Width of the part of a combo box that shows its text.
int text_room(QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.currentText = combo->currentText();
    return combo->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
        .width();
}

// Presses "Add New Account", types the name and presses "Add", as a user does.
void add_account(const QString& name) {
    QTimer::singleShot(0, [name] {
        QTRY_VERIFY(AddAccountForm->isVisible());
        QTest::keyClicks(WindowTestAccess::ui(AddAccountForm)->NewAccountEdit, name);
        QTest::mouseClick(WindowTestAccess::ui(AddAccountForm)->AddButton, Qt::LeftButton);
        if (AddAccountForm->isVisible())
            WindowTestAccess::ui(AddAccountForm)->CancelButton->click();
    });
    WindowTestAccess::ui(MainForm)->AddAccountButton->click();
}

// Why a dialog's place is wrong, or empty: it must lie wholly on the screen's free area, its
// frame centred on its opener's frame as nearly as that area allows (to a pixel of rounding).
QString misplaced(const QWidget* dialog, const QWidget* opener) {
    const QRect screen = dialog->screen()->availableGeometry();
    const QRect frame = dialog->frameGeometry();
    const QPoint wanted = opener->frameGeometry().center();
    const auto nearest = [](int centre, int low, int high, int size) {
        return std::clamp(centre, low + size / 2, std::max(low + size / 2, high - size / 2));
    };
    const QPoint expected(nearest(wanted.x(), screen.left(), screen.right(), frame.width()),
                          nearest(wanted.y(), screen.top(), screen.bottom(), frame.height()));
    const QPoint off = frame.center() - expected;
    if (screen.contains(frame) && std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1)
        return {};
    return QString("%1 at %2 over %3 at %4 on %5 (centre wanted at %6,%7)")
        .arg(describe(dialog), rect_text(frame), describe(opener),
             rect_text(opener->frameGeometry()), rect_text(screen))
        .arg(expected.x())
        .arg(expected.y());
}

// Puts a window's frame at a place given in shares of the screen's free area, its corner past
// the area's edges when a share is below 0 or its far edge past them when above 1.
void place_window(QWidget* window, QPointF share) {
    const QRect screen = window->screen()->availableGeometry();
    const QSize frame = window->frameGeometry().size();
    const QPoint corner(screen.left() + qRound(share.x() * (screen.width() - frame.width())),
                        screen.top() + qRound(share.y() * (screen.height() - frame.height())));
    window->move(corner);
    QTRY_COMPARE(window->frameGeometry().topLeft(), corner);
}

// Opens a modal window through `open` and gives `check` the window once it is active.
void when_modal_opens(const std::function<void()>& open,
                      const std::function<void(QWidget*)>& check) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || seen || !modal->isActiveWindow())
            return;
        seen = true;
        check(modal);
        modal->close();
    });
    poll.start();
    open();
    QVERIFY2(seen, "no modal window opened");
}

QString long_text(int words) {
    QStringList list;
    for (int i = 0; i < words; ++i)
        list << "word";
    return list.join(' ');
}

} // namespace

class TestWindowFit : public QObject {
    Q_OBJECT
private slots:
    void init() {
        make_data_folder({});
        test_support::copy_tree(test_support::source_dir() + "/starter", data_folder());
        BoxSeam::disarm();
        start_program();
    }
    void cleanup() { stop_program(); }

    void main_window_on_every_tab() {
        QTabWidget* tabs = WindowTestAccess::ui(MainForm)->TabControl1;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QTest::qWait(20);
            const QStringList problems = misfits(MainForm);
            QVERIFY2(problems.isEmpty(), qPrintable(tabs->tabText(i) + ": " + problems.join("\n")));
        }
    }

    // An account added during the session widens the header's chooser to show its whole name,
    // up to a width that leaves the template name and Help in the fixed-size window.
    void header_shows_a_long_account_name_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whole");
        QTest::newRow("fits whole") << "Hollow Oak Office Supply" << true;
        QTest::newRow("longer than the header") << "Hollow Oak Office Supply and Stationery of the "
                                                   "Northern Counties Incorporated"
                                                << false;
    }
    void header_shows_a_long_account_name() {
        QFETCH(QString, name);
        QFETCH(bool, whole);
        QComboBox* combo = WindowTestAccess::ui(MainForm)->AccountCombo;
        add_account(name);
        QCOMPARE(combo->currentText(), name);
        QTest::qWait(20);
        const int need = combo->fontMetrics().horizontalAdvance(name);
        if (whole)
            QVERIFY2(text_room(combo) >= need,
                     qPrintable(QString("%1 shown in %2 px").arg(need).arg(text_room(combo))));
        else
            QCOMPARE(combo->width(), combo->maximumWidth());
        const QStringList problems = misfits(MainForm);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    }

    void dialogs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("settleMs");
        QTest::newRow("add account") << "add account" << 50;
        QTest::newRow("payees") << "payees" << 50;
        QTest::newRow("custom items") << "custom items" << 50;
        QTest::newRow("register") << "register" << 50;
        QTest::newRow("about, texts moved in") << "about" << 2500;
    }
    void dialogs() {
        QFETCH(QString, name);
        QFETCH(int, settleMs);
        const QMap<QString, QDialog*> dialogs{{"add account", AddAccountForm},
                                              {"payees", EditPayeeForm},
                                              {"custom items", VarForm},
                                              {"register", ExportForm3},
                                              {"about", AboutBox}};
        QDialog* dialog = dialogs.value(name);
        QVERIFY(dialog);
        const QStringList problems = misfits_of_modal([dialog] { dialog->exec(); }, settleMs);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    }

    // Each dialog opens over the main window wherever it stands, also when the main window was
    // moved into a corner or partly off the screen, and lies wholly on the screen's free area
    // (the custom items dialog is taller than the main window: at the top it is held on the
    // screen). Past the top left edge is left out: the offscreen platform moves a window whose
    // client area would start there back onto the screen by itself.
    void dialogs_open_over_the_main_window_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPointF>("main");
        const QList<QPair<QString, QPointF>> places{{"at the top left", {0, 0}},
                                                    {"at the bottom right", {1, 1}},
                                                    {"half past the bottom right", {1.5, 1.5}}};
        for (const QString name : {"add account", "payees", "custom items", "register", "about"})
            for (const auto& [place, share] : places)
                QTest::newRow(qPrintable(name + ", main window " + place)) << name << share;
    }
    void dialogs_open_over_the_main_window() {
        QFETCH(QString, name);
        QFETCH(QPointF, main);
        place_window(MainForm, main);
        Ui::TMainForm* ui = WindowTestAccess::ui(MainForm);
        // Opened as a user opens them: by the main window's buttons and its window menu.
        const QMap<QString, std::function<void()>> open{
            {"add account", [ui] { ui->AddAccountButton->click(); }},
            {"payees", [ui] { ui->Button2->click(); }},
            {"custom items", [ui] { ui->CustomButton->click(); }},
            {"register", [ui] { ui->DatabaseButton->click(); }},
            {"about", [] { MainForm->window_menu()->send_command(TMainForm::kAboutCommand); }}};
        const QMap<QString, QString> opened{{"add account", "AddAccountForm"},
                                            {"payees", "EditPayeeForm"},
                                            {"custom items", "VarForm"},
                                            {"register", "ExportForm3"},
                                            {"about", "AboutBox"}};
        QString problem = "not checked";
        QString shown;
        when_modal_opens(open.value(name), [&](QWidget* dialog) {
            shown = dialog->objectName();
            problem = misplaced(dialog, MainForm);
        });
        QCOMPARE(shown, opened.value(name));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A box opens over the window that asked, here the register window standing partly off the
    // screen, not over the main window.
    void boxes_open_over_the_window_that_asked_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QPointF>("opener");
        QTest::newRow("message, register window at the top left") << 0 << QPointF(0, 0);
        QTest::newRow("message, register window past the bottom right") << 0 << QPointF(1.4, 1.4);
        QTest::newRow("line input, register window at the bottom right") << 1 << QPointF(1, 1);
        QTest::newRow("memo input, register window past the bottom") << 2 << QPointF(0.5, 1.4);
    }
    void boxes_open_over_the_window_that_asked() {
        QFETCH(int, kind);
        QFETCH(QPointF, opener);
        QString problem = "not checked";
        when_modal_opens([] { WindowTestAccess::ui(MainForm)->DatabaseButton->click(); },
                         [&](QWidget* window) {
                             place_window(window, opener);
                             when_modal_opens(
                                 [kind] {
                                     QString line;
                                     QStringList lines;
                                     if (kind == 0)
                                         show_message_box("Delete this check? #1001", "", 1,
                                                          "Ledgerwick");
                                     else if (kind == 1)
                                         input_line_box("Edit Name", "Name", line);
                                     else
                                         input_memo_box("Memo", "Memo", lines);
                                 },
                                 [&](QWidget* box) { problem = misplaced(box, window); });
                             QCOMPARE(window->objectName(), QString("ExportForm3"));
                         });
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Custom8 and OK at the bottom of the dialog are reached with Tab and the mouse, whatever
    // the dialog's height on this screen: the items scroll into view, OK stays on screen.
    void custom_items_reach_the_last_item_and_ok() {
        Ui::TVarForm* ui = WindowTestAccess::ui(VarForm);
        QString seen_focus;
        QRect last_item_seen, view_seen, ok_seen, frame_seen;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(VarForm->isActiveWindow());
            QTRY_COMPARE(QApplication::focusWidget(), ui->CustomEdit1);
            for (int n = 2; n <= 8; ++n)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen_focus = QApplication::focusWidget()->objectName();
            QTest::keyClicks(QApplication::focusWidget(), "Gate code 4411");
            QWidget* view = ui->ItemsScroll->viewport();
            last_item_seen =
                QRect(ui->CustomEdit8->mapTo(view, QPoint(0, 0)), ui->CustomEdit8->size());
            view_seen = view->rect();
            ok_seen = QRect(ui->SaveCustomButton->mapToGlobal(QPoint(0, 0)),
                            ui->SaveCustomButton->size());
            frame_seen = frame_as_drawn(VarForm);
            QTest::mouseClick(ui->SaveCustomButton, Qt::LeftButton);
            if (VarForm->isVisible())
                VarForm->reject();
        });
        const int result = VarForm->exec();
        const QRect screen = VarForm->screen()->availableGeometry();
        QCOMPARE(seen_focus, QString("CustomEdit8"));
        QVERIFY2(view_seen.contains(last_item_seen),
                 qPrintable(rect_text(last_item_seen) + " outside " + rect_text(view_seen)));
        QVERIFY2(screen.contains(ok_seen),
                 qPrintable("OK at " + rect_text(ok_seen) + " off " + rect_text(screen)));
        QVERIFY2(frame_seen.height() <= screen.height(),
                 qPrintable("framed, the dialog needs " + rect_text(frame_seen)));
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(ui->CustomEdit8->text(), QString("Gate code 4411"));
        // Where the screen has room for the designed height, the dialog keeps it and nothing
        // scrolls.
        if (screen.height() >=
            548 + window_frame_margins(VarForm).top() + window_frame_margins(VarForm).bottom()) {
            QCOMPARE(VarForm->height(), 548);
            QCOMPARE(ui->ItemsScroll->verticalScrollBar()->maximum(), 0);
        }
    }

    // The help window is placed by its whole frame, title bar included, although the offscreen
    // screen (like X11 before the window is mapped) does not know the frame yet.
    void help_window() {
        HelpForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(HelpForm));
        QStringList problems = misfits(HelpForm);
        const QRect screen = HelpForm->screen()->availableGeometry();
        if (!screen.contains(frame_as_drawn(HelpForm)))
            problems << QString("framed, the help window lies at %1, off the screen %2")
                            .arg(rect_text(frame_as_drawn(HelpForm)), rect_text(screen));
        HelpForm->hide();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    }

    void template_designer_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("single check") << "Single Check.fr3" << false;
        QTest::newRow("three blank checks") << "Three Blank Checks.fr3" << false;
        QTest::newRow("single check, maximised") << "Single Check.fr3" << true;
    }
    // Opened from the Settings tab's "Edit Template" with a text object chosen, so the whole
    // property panel is in use. The page view keeps a usable width (no narrower than the
    // property panel), every tool bar command can be reached and a zoom chosen.
    void template_designer() {
        QFETCH(QString, file);
        QFETCH(bool, maximised);
        Ui::TMainForm* ui = WindowTestAccess::ui(MainForm);
        for (int i = 0; i < ui->TabControl1->count(); ++i)
            if (ui->TabControl1->widget(i)->isAncestorOf(ui->EditTemplateButton))
                ui->TabControl1->setCurrentIndex(i);
        ui->EditTemplateCombo->setCurrentIndex(ui->EditTemplateCombo->findText(file));
        QVERIFY(ui->EditTemplateCombo->currentIndex() >= 0);
        QStringList problems;
        bool opened = false;
        report::designer::Designer::set_open_hook([&](report::designer::Designer& d) {
            opened = true;
            const auto texts = d.object_list()->findItems("(Text)", Qt::MatchEndsWith);
            if (!texts.isEmpty())
                d.object_list()->setCurrentItem(texts.first());
            if (maximised) {
                d.showMaximized();
                QTRY_VERIFY(d.isMaximized());
            }
            QTest::qWait(50);
            problems = misfits(&d) + sideways_scrolling_panels(&d);
            // Usable: two fifths of the window or more for the page itself.
            const QWidget* page_view = d.canvas()->parentWidget();
            if (page_view->width() * 5 < d.width() * 2)
                problems << QString("the page view is %1 wide in a window %2 wide")
                                .arg(page_view->width())
                                .arg(d.width());
            problems += unreachable_tool_actions(d.findChild<QToolBar*>("designerTools"));
            choose_zoom(d, "150%");
            if (d.canvas()->zoom() != 1.5)
                problems << QString("zoom is %1 after choosing 150%").arg(d.canvas()->zoom());
            d.action("closeAction")->trigger();
        });
        ui->EditTemplateButton->click();
        report::designer::Designer::set_open_hook({});
        QVERIFY(opened);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    }

    void boxes_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("message, two buttons") << 0;
        QTest::newRow("message, three buttons, long text") << 1;
        QTest::newRow("line input") << 2;
        QTest::newRow("memo input") << 3;
    }
    void boxes() {
        QFETCH(int, kind);
        const QStringList problems = misfits_of_modal([kind] {
            QString line;
            QStringList lines{"first line", "second line"};
            switch (kind) {
            case 0:
                show_message_box("Delete Account?", "Operating", 1, "Ledgerwick");
                break;
            case 1:
                show_message_box("Save Changes?", long_text(120), 2, "Ledgerwick");
                break;
            case 2:
                input_line_box("Edit Name", "Name", line);
                break;
            default:
                input_memo_box("Edit Memo", "Memo", lines);
                break;
            }
        });
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    }
};

LEDGERWICK_TEST_MAIN_APP(TestWindowFit, QApplication)
#include "test_window_fit.moc"
