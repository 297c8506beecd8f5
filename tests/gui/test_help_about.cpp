// The help window, the about window, the diagnostic values and the crash report called up from
// the "Settings" tab, on the whole program.
#include "AboutUnit.h"
#include "Help1Unit.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MyAppData.h"
#include "MyFileOpsFMX.h"
#include "MymessageFMX.h"
#include "Program.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "WindowTestAccess.h"
#include "ui_AboutUnit.h"
#include "ui_Help1Unit.h"
#include "ui_MainUnit.h"

#include "animation/AnimatedControls.h"
#include "animation/FloatAnimation.h"
#include "crash/CrashReporter.h"
#include "registry/Registry.h"
#include "shell/WindowMenu.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Returns the starter help pages as a map from the path in the data folder, such as
// "Help/help.html", to the file's text. Pictures are left out because decoding their bytes as
// UTF-8 would damage them; a test that needs one copies the file itself.
QMap<QString, QString> starter_help_files() {
    QMap<QString, QString> files;
    const QDir help(test_support::source_dir() + "/starter/Help");
    for (const QString& name : help.entryList(QDir::Files))
        if (name.endsWith(".html")) {
            QFile f(help.filePath(name));
            f.open(QIODevice::ReadOnly);
            files.insert("Help/" + name, QString::fromUtf8(f.readAll()));
        }
    return files;
}

// Where the element with this id stands in the page, in the view's scroll units.
int element_top(HtPanel* panel, const QString& id) {
    // The id is looked up among the anchor names of the text fragments, so an element without any
    // text has no fragment and is not found. The result is the top of the whole block that holds
    // the fragment.
    QTextDocument* doc = panel->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(id))
                return qRound(doc->documentLayout()->blockBoundingRect(b).top());
    // Scroll bar values here start at 0, so -1 cannot be mistaken for a real place in the page.
    return -1;
}

// HelpForm is read anew on every call, because cleanup() destroys the windows and the next start
// creates others. Call it after the program has started.
HtPanel* panel() {
    return WindowTestAccess::ui(HelpForm)->HtPanel1;
}

int scroll_value() {
    return panel()->verticalScrollBar()->value();
}

// The section's top, or as far as the view can scroll towards it.
int expected_scroll(const QString& id) {
    // With a section at 900 and a scroll bar that ends at 700, the expected value is 700. An id
    // that is missing gives -1, so callers check element_top() first.
    return std::min(element_top(panel(), id), panel()->verticalScrollBar()->maximum());
}

// Without a label the click goes to UserDataFolderLabel. That label is looked up inside the
// function, since MainForm is a new window after each program start.
void click_user_data_label(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                           QWidget* label = nullptr) {
    if (!label)
        label = WindowTestAccess::ui(MainForm)->UserDataFolderLabel;
    QTest::mouseClick(label, button, modifiers, QPoint(5, 5));
}

} // namespace

// The tests that need the program prepare a data folder and start it themselves, and cleanup()
// destroys the windows again, so no test may count on a window or a scroll position left by
// another. Some tests call plain functions and start nothing.
class TestHelpAbout : public QObject {
    Q_OBJECT

    static void start_with_help(const QMap<QString, QString>& extra = {}) {
        // Entries of `extra` are inserted last and replace an entry with the same path. A test can
        // thus swap the starter page for its own by passing "Help/help.html".
        QMap<QString, QString> files = starter_help_files();
        files.insert("Ledgerwick.ini",
                     "[Ledgerwick]\nLastTab=2\nLastAccount=Main\n[Main]\nName=A\n");
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            files.insert(it.key(), it.value());
        // The files must be in place before the program starts, because the help page is already
        // loaded when start_program() returns.
        program_fixture::make_data_folder(files);
        program_fixture::start_program();
        // The settings name another tab as the last one, so the first tab is chosen here to give
        // the tests a common starting point.
        WindowTestAccess::ui(MainForm)->TabControl1->setCurrentIndex(0);
    }

private slots:
    void initTestCase() {
        // The tests close and destroy windows all the time; by default Qt would quit the
        // application once the last visible window closed.
        QApplication::setQuitOnLastWindowClosed(false);
        // Message boxes stay intercepted for the whole run and cleanup() just clears their list.
        // The crash and file dialog seams are armed by the one test that uses them and disarmed
        // afterwards.
        BoxSeam::arm();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // QtTest calls this after a failed test too, so queued dialog answers or a German default
    // locale do not reach the next test.
    void cleanup() {
        destroy_forms();
        BoxSeam::clear();
        CrashDialogSeam::disarm();
        CrashDialogSeam::clear();
        FileDialogSeam::disarm();
        FileDialogSeam::clear();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // The section ids cannot be derived from the tab titles: "Single Check" belongs to
    // "SingleChecks", with an added s.
    void help_button_opens_the_section_of_the_open_tab_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("id");
        QTest::newRow("Accounts") << 0 << "Accounts";
        QTest::newRow("Blank Checks") << 1 << "BlankChecks";
        QTest::newRow("Single Check") << 2 << "SingleChecks";
        QTest::newRow("Batch Printing") << 3 << "BatchPrinting";
        QTest::newRow("Settings") << 4 << "Settings";
    }
    void help_button_opens_the_section_of_the_open_tab() {
        QFETCH(int, tab);
        QFETCH(QString, id);
        start_with_help();
        // Start from another section, so that every row really moves the view.
        HelpForm->show_help_for_tab(tab == 2 ? 3 : 2);
        // The scroll range depends on the size of the view, so the window has to be on screen
        // before positions are compared.
        QVERIFY(QTest::qWaitForWindowExposed(HelpForm));
        WindowTestAccess::ui(MainForm)->TabControl1->setCurrentIndex(tab);
        QTest::mouseClick(WindowTestAccess::ui(MainForm)->HelpBatchButton, Qt::LeftButton);
        QVERIFY(HelpForm->isVisible());
        QVERIFY(!HelpForm->isModal());
        // Tells a missing section apart from a wrong scroll position, which the comparison below
        // would report in the same way.
        QVERIFY(element_top(panel(), id) >= 0);
        QCOMPARE(scroll_value(), expected_scroll(id));
    }

    void help_page_shows_version_year_and_images() {
        start_with_help();
        QTest::mouseClick(WindowTestAccess::ui(MainForm)->HelpBatchButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(HelpForm));
        const QString text = panel()->toPlainText();
        // An empty version would still let the next check pass, as the expected text is built from
        // the same variable.
        QVERIFY(!version_text.isEmpty());
        QVERIFY2(text.contains("Version: " + version_text + " (12/31/2025)"),
                 qPrintable(text.left(300)));
        QVERIFY(text.contains(QString::fromUtf8("\u00a9 2025 Brambleton Software")));
        // Every picture of the page comes from the Help folder (so it must exist there).
        QVERIFY(panel()->markup().contains(".png"));
        // Checks the other direction as well: a picture in the starter folder that the page does
        // not refer to fails the test.
        for (const QString& name :
             QDir(test_support::source_dir() + "/starter/Help").entryList({"*.png"}, QDir::Files)) {
            QVERIFY(panel()->markup().contains("src=\"" + name + "\""));
            // start_with_help() wrote just the HTML files, so the pictures are added now, with the
            // program already running. The direct call below can find one because the file is read
            // when it is asked for.
            QFile::copy(test_support::source_dir() + "/starter/Help/" + name,
                        program_fixture::data_folder() + "Help/" + name);
        }
        QByteArray bytes;
        HelpForm->HtPanel1GetImage("single-check.png", bytes);
        QVERIFY(!QImage::fromData(bytes).isNull());
        // Emptied so that the bytes of the first picture cannot be taken for a result of the
        // second call.
        bytes.clear();
        HelpForm->HtPanel1GetImage("no-such-picture.png", bytes);
        QVERIFY(bytes.isEmpty());
    }

    void version_line_follows_the_short_date_form_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("date");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "31.12.2025";
        QTest::newRow("US") << QLocale(QLocale::English, QLocale::UnitedStates) << "12/31/2025";
    }
    void version_line_follows_the_short_date_form() {
        QFETCH(QLocale, locale);
        QFETCH(QString, date);
        // The locale has to be set before the start, since the date is written into the page while
        // the program loads it.
        QLocale::setDefault(locale);
        start_with_help();
        QVERIFY(panel()->toPlainText().contains("Version: " + version_text + " (" + date + ")"));
    }

    // The pattern decides the order, the separators and the padding of day and month, but not the
    // length of the year: "M/d/yy" still gives 2025 in full.
    void short_date_text_and_version_line() {
        const QDate d = help_version_date();
        QCOMPARE(short_date_text(d, "dd.MM.yyyy"), QString("31.12.2025"));
        QCOMPARE(short_date_text(d, "M/d/yyyy"), QString("12/31/2025"));
        QCOMPARE(short_date_text(d, "M/d/yy"), QString("12/31/2025"));
        // An empty version leaves its place empty, which is why two spaces stand before the
        // bracket.
        QCOMPARE(help_version_line("", "12/31/2025"), QString("Version:  (12/31/2025)"));
    }

    void missing_page_shows_the_not_found_text() {
        program_fixture::make_data_folder({{"Ledgerwick.ini", "[Ledgerwick]\nLastTab=4\n"}});
        program_fixture::start_program();
        const QString path = program_fixture::data_folder() + "Help/help.html";
        // The panel shows this text right after the start, before anyone opens the help window.
        QCOMPARE(panel()->toPlainText(), "File " + path + " not found");
        QTest::mouseClick(WindowTestAccess::ui(MainForm)->HelpBatchButton, Qt::LeftButton);
        QVERIFY(HelpForm->isVisible());
        // The message has no sections, so asking for the one of the last tab finds nothing and the
        // view stays at the top.
        QCOMPARE(scroll_value(), 0);
    }

    void unknown_section_keeps_the_view_where_it_is() {
        // Forty paragraphs after each heading make the page much taller than the window. The third
        // section then lies well below the top, and a view that jumped back would be noticed.
        QString page = "<html><body>";
        for (const char* id : {"Accounts", "BlankChecks", "SingleChecks", "BatchPrinting"}) {
            page += QString("<h2 id=\"%1\">%1</h2>").arg(id);
            for (int i = 0; i < 40; ++i)
                page += "<p>text</p>";
        }
        page += "<p id=\"version\">v</p></body></html>"; // no "Settings" section
        start_with_help({{"Help/help.html", page}});
        WindowTestAccess::ui(MainForm)->TabControl1->setCurrentIndex(2);
        QTest::mouseClick(WindowTestAccess::ui(MainForm)->HelpBatchButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(HelpForm));
        const int at = scroll_value();
        // Were the position 0 here, the comparison at the end could not tell "stays where it is"
        // from "goes back to the top".
        QVERIFY(at > 0);
        WindowTestAccess::ui(MainForm)->TabControl1->setCurrentIndex(4);
        QTest::mouseClick(WindowTestAccess::ui(MainForm)->HelpBatchButton, Qt::LeftButton);
        QCOMPARE(scroll_value(), at);
    }

    void images_are_read_from_the_page_folder() {
        QImage blue(6, 3, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        // The value "<dir>" asks for a folder instead of a file; the picture is saved into it
        // below.
        program_fixture::make_data_folder(
            {{"Help/help.html", "<p id=\"Accounts\">A<img src=\"pics/blue.png\"></p>"},
             {"Help/pics", "<dir>"}});
        QVERIFY(blue.save(program_fixture::data_folder() + "Help/pics/blue.png"));
        program_fixture::start_program();
        // Asks the document for the picture under the same relative address the page uses, so the
        // lookup goes through the panel and not straight to the disk.
        const QImage shown = panel()
                                 ->document()
                                 ->resource(QTextDocument::ImageResource, QUrl("pics/blue.png"))
                                 .value<QImage>();
        QCOMPARE(shown.size(), QSize(6, 3));
        // The picture's path is put together from the page's folder and the reference as text; a
        // page name without a folder leaves the reference as it is.
        QCOMPARE(help_image_file("/d/Help/help.html", "pics/blue.png"),
                 QString("/d/Help/pics/blue.png"));
        QCOMPARE(help_image_file("help.html", "a.png"), QString("a.png"));
    }

    // Pictures come only from the Help folder and the folders below it, only from regular
    // files, and only up to the size cap: a reference that leads out of the folder (by "..", an
    // absolute path or a link), a device, a pipe, a folder or an oversized file shows nothing.
    void images_come_only_from_the_help_folder() {
        QImage blue(6, 3, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(blue.save(&buffer, "PNG"));
        }
        // One reference for each way out: up by "..", through a link, over the size cap, a folder
        // in place of a file, and an absolute path.
        const QStringList refused{"../outside.png", "link.png", "big.png", "pics",
                                  "/" + QString("outside.png")};
        // The second one leaves the folder and comes back into it, so what counts is where a path
        // ends up and not whether it contains "..".
        const QStringList allowed{"pics/blue.png", "../Help/pics/blue.png", "exact.png"};
        QString page = "<p id=\"Accounts\">A";
        for (const QString& ref : refused + allowed)
            page += "<img src=\"" + ref + "\">";
        page += "</p>";
        program_fixture::make_data_folder({{"Help/help.html", page}, {"Help/pics", "<dir>"}});
        const QString folder = program_fixture::data_folder();
        const QString help = folder + "Help/";
        // A failed check inside the lambda records the failure but returns from the lambda alone;
        // the test itself goes on.
        auto write = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        };
        write(folder + "outside.png", png);
        write(help + "pics/blue.png", png);
        QVERIFY(QFile::link(folder + "outside.png", help + "link.png"));
        // A picture one byte over the cap, and one exactly at it (PNG readers ignore what
        // follows the image's end).
        write(help + "big.png", png + QByteArray(help_picture_max_bytes + 1 - png.size(), '\0'));
        // The cap is inclusive. With a cap of 1000 and a picture of 80 bytes, 920 zero bytes are
        // added and the file of exactly 1000 is still shown.
        write(help + "exact.png", png + QByteArray(help_picture_max_bytes - png.size(), '\0'));
        program_fixture::start_program();
        for (const QString& ref : refused + allowed) {
            const QImage shown = panel()
                                     ->document()
                                     ->resource(QTextDocument::ImageResource, QUrl(ref))
                                     .value<QImage>();
            // A refused picture appears as an image of 1 by 1, not as a null image. The test
            // picture is 6 by 3 so that the two cannot be confused.
            const QSize expected = allowed.contains(ref) ? QSize(6, 3) : QSize(1, 1);
            QVERIFY2(shown.size() == expected, qPrintable(ref));
        }

        // A device and a pipe are never opened: reading the one has no end, opening the other
        // waits for a writer.
        const QString page_file = help + "help.html";
        QString up;
        // Adds one "../" for each slash in the absolute path, which leads up to the root:
        // "/tmp/a/Help" has three, giving "../../../".
        for (int depth = QDir(help).absolutePath().count('/'); depth > 0; --depth)
            up += "../";
        // Proves that the path really reaches the device. Otherwise the refusal below might just
        // mean that no such file exists.
        QVERIFY(QFileInfo(help + up + "dev/zero").exists());
        QVERIFY(!help_picture_file(page_file, up + "dev/zero"));
        QVERIFY(mkfifo(QFile::encodeName(help + "pipe.png").constData(), 0600) == 0);
        QVERIFY(!help_picture_file(page_file, "pipe.png"));
        QByteArray data;
        // Both calls share one buffer, so the check after them covers the pipe and the device
        // together. If either were opened, the test would hang here rather than fail.
        HelpForm->HtPanel1GetImage("pipe.png", data);
        HelpForm->HtPanel1GetImage(up + "dev/zero", data);
        QVERIFY(data.isEmpty());
        // A page that is no file has no folder to take pictures from.
        QVERIFY(!help_picture_file(QString(), "pics/blue.png"));
        // An accepted picture comes back as its canonical path, with links and ".." resolved; a
        // refused one gives an empty optional.
        QCOMPARE(help_picture_file(page_file, "pics/blue.png"),
                 std::optional<QString>(QFileInfo(help + "pics/blue.png").canonicalFilePath()));
    }

    void window_menu_help_keeps_the_scroll_and_escape_hides() {
        start_with_help();
        WindowTestAccess::ui(MainForm)->TabControl1->setCurrentIndex(3);
        QTest::mouseClick(WindowTestAccess::ui(MainForm)->HelpBatchButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(HelpForm));
        const int at = scroll_value();
        QVERIFY(at > 0);
        // Asked for again while it is open behind the main window, it comes to the front.
        MainForm->activateWindow();
        // The main window must really be active first, or the help window could still be active
        // from its opening and the next wait would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        QTest::mouseClick(WindowTestAccess::ui(MainForm)->HelpBatchButton, Qt::LeftButton);
        QTRY_VERIFY(HelpForm->isActiveWindow());
        QCOMPARE(scroll_value(), at);
        QTest::mouseClick(WindowTestAccess::ui(HelpForm)->Button1, Qt::LeftButton);
        QVERIFY(!HelpForm->isVisible());
        // The menu command opens the window without choosing a section, unlike the Help button,
        // which scrolls to the section of the open tab.
        MainForm->main_window_proc(TMainForm::kHelpCommand);
        QVERIFY(HelpForm->isVisible());
        QCOMPARE(scroll_value(), at);
        HelpForm->activateWindow();
        // The Escape key is sent once the window is active, as it would be for a user.
        QVERIFY(QTest::qWaitForWindowActive(HelpForm));
        QTest::keyClick(HelpForm, Qt::Key_Escape);
        QVERIFY(!HelpForm->isVisible());
    }

    // The header band's menu button is the visible way to About and Help: Tab reaches it from
    // the Help button, Space opens the window menu under it, and the keyboard chooses "About...".
    // The mouse opens it too, and a right-click on the band and Alt+Space still do.
    void menu_button_opens_the_window_menu_under_itself() {
        start_with_help();
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        Ui::TMainForm* ui = WindowTestAccess::ui(MainForm);
        QMenu* menu = MainForm->window_menu()->menu();
        QToolButton* button = ui->WindowMenuButton;
        QVERIFY(!button->toolTip().isEmpty());
        QVERIFY(ui->HeaderBand->isAncestorOf(button));

        ui->HelpBatchButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Space);
        QTRY_VERIFY(menu->isVisible());
        const QRect under(button->mapToGlobal(QPoint(0, 0)), button->size());
        // QRect::bottom() is the last row inside the rectangle. A button at y 10 with height 20
        // ends at 29, and the menu has to start at 30.
        QCOMPARE(menu->geometry().top(), under.bottom() + 1);
        // Overlapping sideways is enough; the left edges need not line up.
        QVERIFY2(menu->geometry().left() <= under.right() &&
                     menu->geometry().right() >= under.left(),
                 "the menu does not open under the button");
        // The last two items are "About..." and "Help": up twice from the bottom.
        bool about_shown = false;
        // The keys are sent from the event loop, which runs while the test waits below. The
        // lambdas hold references to local variables, so the test must not leave before
        // about_shown is set.
        QTimer::singleShot(0, [&] {
            QTest::keyClick(menu, Qt::Key_Up);
            QTest::keyClick(menu, Qt::Key_Up);
            QCOMPARE(menu->activeAction() ? menu->activeAction()->text() : QString(),
                     QString("About..."));
            // This timer has to be set before Return is pressed: the About window keeps control
            // until it is closed, and this click is what closes it.
            QTimer::singleShot(200, [&] {
                about_shown = AboutBox->isVisible();
                WindowTestAccess::ui(AboutBox)->CloseButton->click();
            });
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTRY_VERIFY(about_shown);
        QTRY_VERIFY(!AboutBox->isVisible());
        QVERIFY(!menu->isVisible());

        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(menu->isVisible());
        // The menu is closed after each way of opening it, so that the next wait sees a new
        // opening and not the old one.
        menu->close();
        QContextMenuEvent right_click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                      ui->HeaderBand->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(ui->HeaderBand, &right_click);
        QTRY_VERIFY(menu->isVisible());
        menu->close();
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        QTest::keyClick(MainForm, Qt::Key_Space, Qt::AltModifier);
        QTRY_VERIFY(menu->isVisible());
        menu->close();
    }

    // The help page says where the window menu is: it names the button as the band shows it.
    void help_page_names_the_menu_button() {
        start_with_help();
        MainForm->main_window_proc(TMainForm::kHelpCommand);
        QVERIFY(QTest::qWaitForWindowExposed(HelpForm));
        const QString page = panel()->toPlainText();
        // The caption is read from the button, so changing it without changing the help page fails
        // this test.
        const QString button = WindowTestAccess::ui(MainForm)->WindowMenuButton->text();
        QVERIFY2(page.contains(button + " button"), qPrintable(button));
        QVERIFY(page.contains("window menu"));
        QVERIFY(page.contains("About..."));
    }

    void help_window_opens_beside_the_main_window() {
        start_with_help();
        QTest::mouseClick(WindowTestAccess::ui(MainForm)->HelpBatchButton, Qt::LeftButton);
        const QRect screen = MainForm->screen()->availableGeometry();
        QCOMPARE(HelpForm->screen(), MainForm->screen());
        QVERIFY(screen.contains(HelpForm->frameGeometry()));
        // This compares with the program's own placing function; whether its results are right is
        // checked by placing_beside().
        QCOMPARE(HelpForm->pos(),
                 place_beside(MainForm->frameGeometry(), HelpForm->frameGeometry().size(), screen));
        // Moved away by the user, it stays where the user put it.
        HelpForm->hide();
        // The window's place is worked out for its first opening. This spot near the screen's
        // corner differs from that place, so a second placing would show.
        HelpForm->move(screen.topLeft() + QPoint(3, 4));
        QTest::mouseClick(WindowTestAccess::ui(MainForm)->HelpBatchButton, Qt::LeftButton);
        QCOMPARE(HelpForm->pos(), screen.topLeft() + QPoint(3, 4));
    }

    // The help window is 640 by 480 in every row. The right side is tried first, then the left; if
    // neither has 640 free, the side with more room wins and the window is pushed back onto the
    // screen, covering part of the main window.
    void placing_beside_data() {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("expected");
        const QRect wide(0, 0, 1920, 1080);
        // The main window ends at 100 + 644 = 744, and 744 + 640 = 1384 is still within 1920.
        QTest::newRow("right when it fits")
            << QRect(100, 200, 644, 437) << wide << QPoint(744, 200);
        // On the right it would reach 1844 + 640 = 2484, past 1920; on the left it starts at 1200
        // - 640 = 560.
        QTest::newRow("left when only that fits")
            << QRect(1200, 200, 644, 437) << wide << QPoint(560, 200);
        // Both sides have 361 free: 361 on the left and 1366 - 1005 on the right. The left wins
        // the tie, and x is held at the screen's edge, 0.
        QTest::newRow("tie on a small screen: left")
            << QRect(361, 165, 644, 437) << QRect(0, 0, 1366, 768) << QPoint(0, 165);
        // There is 100 free on the left and 1024 - 744 = 280 on the right, so the window goes
        // right and is moved back to 1024 - 640 = 384.
        QTest::newRow("more room right")
            << QRect(100, 100, 644, 437) << QRect(0, 0, 1024, 768) << QPoint(384, 100);
        // The lower edge lands on 600 + 480 = 1080, which just fits, so y is unchanged.
        QTest::newRow("kept on the screen vertically")
            << QRect(100, 600, 644, 437) << wide << QPoint(744, 600);
        // The screen starts at x 1920, so the sums must use its own edges: 2644 + 640 = 3284 stays
        // below 3840.
        QTest::newRow("second screen")
            << QRect(2000, 50, 644, 437) << QRect(1920, 0, 1920, 1080) << QPoint(2644, 50);
        // From 700 the window would end at 1180, so it is raised to 1080 - 480 = 600.
        QTest::newRow("too low") << QRect(100, 700, 644, 300) << QRect(0, 0, 1920, 1080)
                                 << QPoint(744, 600);
    }
    void placing_beside() {
        QFETCH(QRect, main);
        QFETCH(QRect, screen);
        QFETCH(QPoint, expected);
        QCOMPARE(place_beside(main, QSize(640, 480), screen), expected);
    }

    void about_window_labels() {
        start_with_help();
        Ui::TAboutBox* ui = WindowTestAccess::ui(AboutBox);
        QCOMPARE(ui->Label1->text(), QString("Ledgerwick"));
        QCOMPARE(ui->Label2->text(), QString("By Brambleton Software"));
        QVERIFY(ui->Label3->text().contains("2025"));
        QCOMPARE(ui->Label4->text(), QString("Ver.  1.2.9.0"));
        QCOMPARE(ui->Label6->text(), QString(LEDGERWICK_WEB_ADDRESS));
        QCOMPARE(AboutBox->windowTitle(), QString("About"));
        QCOMPARE(AboutBox->size(), QSize(305, 273));
        QCOMPARE(about_version_label("", ""), QString("Ver.  "));
        // The second text is used when the first is empty; with both empty the label keeps just
        // its prefix.
        QCOMPARE(about_version_label("", "1.2.6"), QString("Ver.  1.2.6"));
        // A program file without a version block.
        const ProgramVersionInfo none =
            program_version_info(test_support::source_dir() + "/README.md");
        QVERIFY(none.description.isEmpty() && none.file_version.isEmpty());
    }

    void about_window_animates_while_open() {
        start_with_help();
        MovableLayout* texts = WindowTestAccess::ui(AboutBox)->Layout2;
        QCOMPARE(texts->PositionY(), 280.0);
        QVERIFY(AboutBox->FloatAnimation1->Running()); // the picture turns from creation on
        QVERIFY(!AboutBox->GaussianBlurEffect1->isEnabled());

        // The second showing proves that the slide starts over from 280 and does not remain at 50,
        // where the first one ended.
        for (int showing = 0; showing < 2; ++showing) {
            qreal early = 0, late = 0;
            bool blur_on = false, all_running = false;
            // Both timers are set before the command because main_window_proc() returns after the
            // About window has been closed. The first takes its samples while the texts are still
            // sliding.
            QTimer::singleShot(150, [&] {
                early = texts->PositionY();
                blur_on = AboutBox->GaussianBlurEffect1->isEnabled();
                all_running = AboutBox->FloatAnimation1->Running() &&
                              AboutBox->FloatAnimation2->Running() &&
                              AboutBox->FloatAnimation3->Running();
            });
            // By now the slide has finished. The click also ends the showing; without it the call
            // below would not return.
            QTimer::singleShot(2400, [&] {
                late = texts->PositionY();
                QTest::mouseClick(WindowTestAccess::ui(AboutBox)->CloseButton, Qt::LeftButton);
            });
            MainForm->main_window_proc(TMainForm::kAboutCommand);
            QVERIFY2(early > 200, qPrintable(QString::number(early))); // slides up from 280 again
            QCOMPARE(late, 50.0);
            QVERIFY(blur_on);
            QVERIFY(all_running);
            QVERIFY(!AboutBox->isVisible());
            QVERIFY(!AboutBox->GaussianBlurEffect1->isEnabled());
            // The picture's turning stops with the window as well, so finding it running in the
            // second round means that showing the window started it again.
            QVERIFY(!AboutBox->FloatAnimation1->Running());
            QVERIFY(!AboutBox->FloatAnimation2->Running());
        }
    }

    void float_animation_reverses_and_stops_at_its_end() {
        QObject target;
        // A value outside the range from 0 to 3, so the check after Start() shows that the start
        // value is set at once and not at the first step.
        target.setProperty("v", -1.0);
        FloatAnimation a(&target, "v");
        a.StartValue = 0;
        a.StopValue = 3;
        a.Duration = 100;
        a.Loop = true;
        a.AutoReverse = true;
        a.Start();
        QCOMPARE(target.property("v").toDouble(), 0.0);
        qreal highest = 0;
        bool came_back = false;
        QElapsedTimer t;
        t.start();
        // 600 ms leave time for several passes of 100 ms, read about every 5 ms.
        while (t.elapsed() < 600) {
            QTest::qWait(5);
            const qreal v = target.property("v").toDouble();
            highest = std::max(highest, v);
            // A low value counts only after a high one has been seen, so the rise from 0 at the
            // beginning is not taken for the way back.
            if (highest > 2.5 && v < 0.5)
                came_back = true;
        }
        QVERIFY(highest > 2.5 && highest <= 3.0);
        QVERIFY(came_back);
        a.Stop();
        // Stop() jumps to the stop value wherever the animation stands, even on its way back.
        QCOMPARE(target.property("v").toDouble(), 3.0);
        QVERIFY(!a.Running());
    }

    void diagnostic_fields_come_from_the_registry_and_the_folders() {
        const QString key = "SOFTWARE/Brambleton Software/Ledgerwick/1.2";
        QList<DiagnosticField> fields = diagnostic_fields("1.2", "/data/", "/opt/lw/");
        QStringList names;
        for (const DiagnosticField& f : fields)
            names << f.name;
        // Neither registry root has the version key yet, so there is no "installtime" field at
        // all, not even an empty one.
        QCOMPARE(names, (QStringList{"Compiler", "userfilespath", "installpath"}));
        QCOMPARE(fields[0].value, build_compiler_name());
        QVERIFY(!build_compiler_name().isEmpty());

        // A version key only under the current user.
        QVERIFY(registry_write_text(RegistryRoot::CurrentUser, key, "InstallDate", "2025-03-01"));
        fields = diagnostic_fields("1.2", "/data/", "/opt/lw/");
        QCOMPARE(fields[1].name, QString("installtime"));
        QCOMPARE(fields[1].value, QString("2025-03-01"));
        // Once the machine has the key, its value counts, also when empty.
        QVERIFY(registry_write_text(RegistryRoot::LocalMachine, key, "Path", "/opt/lw"));
        fields = diagnostic_fields("1.2", "/data/", "/opt/lw/");
        QCOMPARE(fields.size(), 3);
        QVERIFY(registry_write_text(RegistryRoot::LocalMachine, key, "InstallDate", "2024-12-24"));
        fields = diagnostic_fields("1.2", "/data/", "");
        QCOMPARE(fields[1].value, QString("2024-12-24"));
        // Again three fields but not the same ones: "installtime" is back and "installpath" is
        // gone.
        QCOMPARE(fields.size(), 3); // no install path: left out
        // cleanup() does not touch the registry files, so they are removed here to keep these
        // values out of later reports.
        QFile::remove(registry_file_of(RegistryRoot::LocalMachine, key));
        QFile::remove(registry_file_of(RegistryRoot::CurrentUser, key));
    }

    void ctrl_click_on_user_data_folder_reports_computer_info() {
        start_with_help();
        WindowTestAccess::ui(MainForm)->TabControl1->setCurrentIndex(4);
        CrashDialogSeam::arm();
        FileDialogSeam::arm();
        const QString saved = program_fixture::data_folder() + "computer-info.txt";
        // Save leads to the file dialog, which answers with this path, and the crash window then
        // takes Close. It counts as one shown window with two answers.
        CrashDialogSeam::push(CrashDialogAnswer::Save);
        CrashDialogSeam::push(CrashDialogAnswer::Close);
        FileDialogSeam::push(saved);

        // Other buttons and keys, and the folder text itself, do nothing.
        click_user_data_label(Qt::RightButton, Qt::ControlModifier);
        click_user_data_label(Qt::LeftButton, Qt::NoModifier);
        click_user_data_label(Qt::LeftButton, Qt::ControlModifier,
                              WindowTestAccess::ui(MainForm)->UserDataFolder);
        // Whatever the clicks set going has run once an event posted after them has.
        bool drained = false;
        QTimer::singleShot(0, [&drained] { drained = true; });
        QTRY_VERIFY(drained);
        QCOMPARE(CrashDialogSeam::shown().size(), 0);

        click_user_data_label(Qt::LeftButton, Qt::ControlModifier);
        // Waits instead of checking at once, because the window may open after the click has been
        // handled.
        QTRY_COMPARE(CrashDialogSeam::shown().size(), 1);
        const ShownCrashDialog shown = CrashDialogSeam::shown().first();
        QCOMPARE(shown.error, QString("Computer Info"));
        QVERIFY(!shown.has_mail_button); // no support address in this build
        QCOMPARE(FileDialogSeam::shown().size(), 1);

        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString report = QString::fromUtf8(f.readAll());
        QVERIFY(report.contains("Version: 1.2.9.0\n"));
        QVERIFY(report.contains("Error: Computer Info\n"));
        QVERIFY(report.contains("Compiler: " + build_compiler_name() + "\n"));
        QVERIFY(report.contains("userfilespath: " + program_fixture::data_folder() + "\n"));
        QVERIFY(report.contains("installpath: " + install_folder + "\n"));
        // The diagnostic values come in the order they were handed over.
        QVERIFY(report.indexOf("Compiler: ") < report.indexOf("userfilespath: "));
        QVERIFY(report.indexOf("userfilespath: ") < report.indexOf("installpath: "));
        // Nothing of the user's accounts or payees.
        QVERIFY(!report.contains("[Main]"));
        // Both texts are in the settings file that start_with_help() writes, so a report that
        // copied that file would be caught.
        QVERIFY(!report.contains("Name=A"));

        // The program goes on.
        QVERIFY(MainForm->isVisible());
        bool ran = false;
        // A posted event that still runs shows that the event loop outlived the report.
        QTimer::singleShot(0, [&] { ran = true; });
        QTRY_VERIFY(ran);
        QTest::mouseClick(WindowTestAccess::ui(MainForm)->HelpBatchButton, Qt::LeftButton);
        QVERIFY(HelpForm->isVisible());
    }
};

LEDGERWICK_TEST_MAIN_APP(TestHelpAbout, CrashReportingApplication)
#include "test_help_about.moc"
