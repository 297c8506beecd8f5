// The template designer driven as a user drives it, offscreen: select, drag, type, insert a
// variable, add and delete objects, undo and redo, save, and the question before unsaved
// changes are dropped.
#include "TestSupport.h"

#include "files/SaveFile.h"
#include "report/DialogSeam.h"
#include "report/PreparedPages.h"
#include "report/Report.h"
#include "report/ReportTemplate.h"
#include "report/designer/Designer.h"
#include "report/designer/DesignerCanvas.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <cerrno>
#include <memory>

using namespace report;
using namespace report::designer;

namespace {

QString source_file(const QString& relative) {
    return qEnvironmentVariable("LEDGERWICK_SOURCE_DIR") + QLatin1Char('/') + relative;
}

QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A copy of a template in a temporary folder, loaded with the program's kind of variable list.
struct Loaded {
    QTemporaryDir dir;
    QString path;
    Report report;
    QStringList asked;

    explicit Loaded(const QString& relative) {
        path = dir.filePath(QFileInfo(relative).fileName());
        QFile::copy(source_file(relative), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (!report.load_from_file(path))
            qFatal("cannot load %s", qPrintable(path));
        report.clear_variables();
        report.set_variable(" Ledgerwick", "1");
        for (const char* name : {"PayName", "PayDate", "CheckNumber"})
            report.set_variable(name, "1");
        // The other names the starter templates print, so that only a test's own text names
        // a variable the report does not have.
        for (const char* name :
             {"PayAmount", "PayMemo", "WrittenAmount", "Name", "NameInfo", "BankInfo", "BankCode",
              "RoutingNumber", "BankAccountNumber", "PayAddress"})
            report.set_variable(name, "1");
        for (const char* base : {"PayDate", "PayName", "PayAmount", "PayMemo", "WrittenAmount",
                                 "CheckNumber", "PayAddress"})
            for (int k = 2; k <= 4; ++k)
                report.set_variable(QLatin1String(base) + QString::number(k), "1");
        report.set_variable(" Custom", "1");
        report.set_variable("InvoiceNo", "1");
        report.set_value_callback([this](const QString& name) -> std::optional<QString> {
            asked << name;
            return QStringLiteral("<%1>").arg(name);
        });
    }
};

void send_mouse(QWidget* w, QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Drags with the mouse from one page point to another, in small steps as a hand does.
void drag(DesignerCanvas* canvas, const QPointF& from_page, const QPointF& to_page) {
    const QPointF from = canvas->to_widget(from_page), to = canvas->to_widget(to_page);
    send_mouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 5; ++step)
        send_mouse(canvas, QEvent::MouseMove, from + (to - from) * step / 5.0, Qt::LeftButton);
    send_mouse(canvas, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

const ReportObject& object(const TemplatePtr& t, const QString& name) {
    const ReportObject* o = t->find(name);
    if (!o)
        qFatal("no object %s", qPrintable(name));
    return *o;
}

QTreeWidgetItem* variable_item(QTreeWidget* tree, const QString& name) {
    const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

constexpr double kMm = kPixelsPerMm;

// The text of the message boxes the designer opens, read as each is shown.
class BoxText : public QObject {
public:
    BoxText() { qApp->installEventFilter(this); }
    ~BoxText() override { qApp->removeEventFilter(this); }
    QString text() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                m_text += box->text();
        return false;
    }

private:
    QString m_text;
};

// Types a value into a number box and leaves it with Tab, as a user does.
void type_into(QDoubleSpinBox* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

QRectF paper_of(const TemplatePtr& t) {
    const Page& p = t->pages.front();
    return QRectF(0, 0, p.paper_width_mm * kMm, p.paper_height_mm * kMm);
}

bool on_paper(const QRectF& r, const QRectF& paper) {
    return r.left() >= -1e-6 && r.top() >= -1e-6 && r.right() <= paper.right() + 1e-6 &&
           r.bottom() <= paper.bottom() + 1e-6;
}

// Template numbers carry five decimals; a thousandth of a pixel is far below any edit.
bool near(double a, double b) {
    return std::abs(a - b) < 1e-3;
}

} // namespace

class TestDesigner : public QObject {
    Q_OBJECT
private slots:
    void init() { DialogSeam::arm(); }
    void cleanup() {
        files::SaveFaultSeam::clear();
        QCOMPARE(DialogSeam::unanswered(), 0);
        DialogSeam::disarm();
    }

    void edits_of_a_starter_template_survive_save_and_reload() {
        Loaded t("starter/Single Check.fr3");
        const TemplatePtr before =
            std::make_shared<const ReportTemplate>(*t.report.report_template());
        Designer d(t.report);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        DesignerCanvas* canvas = d.canvas();

        // Move "PayName" 5 mm right with the mouse (snapping keeps whole millimetres).
        const QRectF pay = object(before, "PayName").page_rect;
        drag(canvas, pay.center(), pay.center() + QPointF(5 * kMm, 0));
        QCOMPARE(canvas->selected(), int(before->find("PayName") - before->objects.data()));
        QVERIFY(
            near(object(d.current_template(), "PayName").page_rect.left(), pay.left() + 5 * kMm));
        QCOMPARE(object(d.current_template(), "PayName").geometry.top(),
                 object(before, "PayName").geometry.top());

        // Type into "MemoLabel" and insert a variable by double click.
        d.select_object("MemoLabel");
        QPlainTextEdit* text = d.text_editor();
        QCOMPARE(text->toPlainText(), QString("Memo"));
        text->setFocus();
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, " for ");
        QTreeWidgetItem* item = variable_item(d.variable_tree(), "PayDate");
        QVERIFY(item);
        emit d.variable_tree()->itemDoubleClicked(item, 0);
        QCOMPARE(object(d.current_template(), "MemoLabel").text, QString("Memo for [PayDate]"));

        // A new line; undo takes it away, redo brings it back.
        QVERIFY(d.add_object(NewObject::Line) >= 0);
        QVERIFY(d.current_template()->find("Line1"));
        QCOMPARE(d.current_template()->objects.size(), before->objects.size() + 1);
        d.action("undoAction")->trigger();
        QVERIFY(!d.current_template()->find("Line1"));
        QCOMPARE(object(d.current_template(), "MemoLabel").text, QString("Memo for [PayDate]"));
        d.action("redoAction")->trigger();
        QVERIFY(d.current_template()->find("Line1"));
        const QRectF line = object(d.current_template(), "Line1").page_rect;

        QVERIFY(d.modified());
        d.action("saveAction")->trigger();
        QVERIFY(!d.modified());
        QVERIFY(d.windowTitle().contains("Single Check.fr3"));
        d.action("closeAction")->trigger();
        QVERIFY(!d.isVisible());

        Report again;
        QVERIFY2(again.load_from_file(t.path), qPrintable(again.error_text()));
        const ReportTemplate& saved = *again.report_template();
        QCOMPARE(saved.objects.size(), before->objects.size() + 1);
        QVERIFY(near(saved.find("PayName")->page_rect.left(), pay.left() + 5 * kMm));
        QCOMPARE(saved.find("MemoLabel")->text, QString("Memo for [PayDate]"));
        QCOMPARE(saved.find("Line1")->kind, ObjectKind::Line);
        QCOMPARE(saved.find("Line1")->page_rect, line);
        // Everything else is as it was.
        for (const ReportObject& o : before->objects) {
            if (o.name == "PayName" || o.name == "MemoLabel")
                continue;
            const ReportObject* s = saved.find(o.name);
            QVERIFY2(s, qPrintable(o.name));
            QCOMPARE(s->geometry, o.geometry);
            QCOMPARE(s->text, o.text);
            QCOMPARE(s->font, o.font);
        }
        // The saved variable list is the one the program declared.
        QCOMPARE(again.variables().size(), t.report.variables().size());
        QCOMPARE(again.variables().at(35).name, QString(" Custom"));
    }

    void variables_show_by_category_and_drag_as_references() {
        Loaded t("starter/Single Check.fr3");
        Designer d(t.report);
        QTreeWidget* tree = d.variable_tree();
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->text(0), QString("Ledgerwick"));
        QCOMPARE(tree->topLevelItem(0)->childCount(), 34);
        QCOMPARE(tree->topLevelItem(1)->text(0), QString("Custom"));
        QCOMPARE(tree->topLevelItem(1)->child(0)->text(0), QString("InvoiceNo"));
        // A drag carries the reference a text prints the variable with.
        QTreeWidgetItem* invoice = variable_item(tree, "InvoiceNo");
        const QModelIndex index = tree->model()->index(0, 0, tree->model()->index(1, 0));
        std::unique_ptr<QMimeData> data(tree->model()->mimeData({index}));
        QVERIFY(invoice);
        QCOMPARE(data->text(), QString("[InvoiceNo]"));
        // With no text object chosen, a double click inserts nothing.
        d.select_object("SignatureLine");
        const TemplatePtr unchanged = d.current_template();
        emit tree->itemDoubleClicked(invoice, 0);
        QCOMPARE(d.current_template(), unchanged);
    }

    void micr_font_is_offered_and_shown_for_micr_fields() {
        Loaded t("starter/Single Check.fr3");
        Designer d(t.report);
        auto* fonts = d.findChild<QFontComboBox*>("fontCombo");
        QVERIFY(fonts->findText("MICR E13B") >= 0);
        d.select_object("MicrRoutingNumber");
        QCOMPARE(fonts->currentText(), QString("MICR E13B"));
        // Choosing another font is an edit of the object.
        fonts->setCurrentFont(QFont("DejaVu Sans"));
        QCOMPARE(object(d.current_template(), "MicrRoutingNumber").font.family,
                 QString("DejaVu Sans"));
        d.undo();
        QCOMPARE(object(d.current_template(), "MicrRoutingNumber").font.family,
                 QString("MICR E13B"));
    }

    void keys_move_and_resize_by_millimetres() {
        Loaded t("starter/Single Check.fr3");
        Designer d(t.report);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.select_object("PayMemo");
        const QRectF start = object(d.current_template(), "PayMemo").page_rect;
        d.canvas()->setFocus();
        QTest::keyClick(d.canvas(), Qt::Key_Right);
        QTest::keyClick(d.canvas(), Qt::Key_Down);
        QTest::keyClick(d.canvas(), Qt::Key_Right, Qt::ShiftModifier);
        const QRectF moved = object(d.current_template(), "PayMemo").page_rect;
        QCOMPARE(moved.topLeft(), start.topLeft() + QPointF(kMm, kMm));
        QCOMPARE(moved.width(), start.width() + kMm);
        // Each key press is a step of its own.
        d.undo();
        QCOMPARE(object(d.current_template(), "PayMemo").page_rect.width(), start.width());
        // Delete by key, undo brings the object back.
        QTest::keyClick(d.canvas(), Qt::Key_Delete);
        QVERIFY(!d.current_template()->find("PayMemo"));
        d.undo();
        QVERIFY(d.current_template()->find("PayMemo"));
        DialogSeam::push_answer({true, {}, {}, "Discard"});
        d.reject();
        QVERIFY(!d.isVisible());
    }

    void handles_resize_on_the_grid_and_names_stay_unique() {
        Loaded t("starter/Single Check.fr3");
        Designer d(t.report);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.select_object("PayAddress");
        const QRectF start = object(d.current_template(), "PayAddress").page_rect;
        // Drag the bottom-right handle 3 mm right and 2 mm down.
        drag(d.canvas(), start.bottomRight(), start.bottomRight() + QPointF(3 * kMm, 2 * kMm));
        const QRectF resized = object(d.current_template(), "PayAddress").page_rect;
        QVERIFY(near(resized.left(), start.left()));
        QVERIFY(near(resized.top(), start.top()));
        QVERIFY(near(resized.width(), start.width() + 3 * kMm));
        QVERIFY(near(resized.height(), start.height() + 2 * kMm));

        // Another object's name is refused and the old one stays.
        auto* name = d.findChild<QLineEdit*>("nameEdit");
        name->setText("PayMemo");
        DialogSeam::push_answer({true, {}, {}});
        emit name->editingFinished();
        QCOMPARE(DialogSeam::shown().last(), QString("Name Not Accepted"));
        QCOMPARE(name->text(), QString("PayAddress"));
        QVERIFY(d.current_template()->find("PayAddress"));
        DialogSeam::push_answer({true, {}, {}, "Discard"});
        d.reject();
    }

    void new_objects_of_every_kind() {
        Loaded t("starter/Three Blank Checks.fr3");
        Designer d(t.report);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.add_object(NewObject::Text) >= 0);
        d.insert_variable("InvoiceNo");
        QVERIFY(d.add_object(NewObject::Rectangle) >= 0);
        QTemporaryDir dir;
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(dir.filePath("logo.png")));
        DialogSeam::push_answer({true, dir.filePath("logo.png"), {}});
        QVERIFY(d.add_object(NewObject::Picture) >= 0);
        QCOMPARE(DialogSeam::shown().last(), QString("Choose Picture"));
        // A cancelled picture choice adds nothing.
        const size_t count = d.current_template()->objects.size();
        DialogSeam::push_answer({false, {}, {}});
        QCOMPARE(d.add_object(NewObject::Picture), -1);
        QCOMPARE(d.current_template()->objects.size(), count);
        QVERIFY(d.save());

        Report again;
        QVERIFY(again.load_from_file(t.path));
        const ReportTemplate& saved = *again.report_template();
        QCOMPARE(saved.find("Memo1")->text, QString("[InvoiceNo]"));
        QCOMPARE(saved.find("Shape1")->kind, ObjectKind::Shape);
        QCOMPARE(saved.find("Picture1")->kind, ObjectKind::Picture);
        QCOMPARE(saved.find("Picture1")->image.pixelColor(5, 5), QColor(Qt::red));
        // The new text asks for its variable like any other.
        QVERIFY(again.prepare());
        d.action("closeAction")->trigger();
        QVERIFY(!d.isVisible());
    }

    void closing_with_changes_asks_first() {
        Loaded t("starter/Single Check.fr3");
        const QByteArray original = read_all(t.path);
        Designer d(t.report);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.select_object("DateLabel");
        d.text_editor()->setPlainText("Dated");

        // Cancel keeps the window and the changes.
        DialogSeam::push_answer({true, {}, {}, "Cancel"});
        d.action("closeAction")->trigger();
        QVERIFY(d.isVisible());
        QVERIFY(d.modified());
        QCOMPARE(DialogSeam::shown().last(), QString("Template Designer"));

        // Discard closes and writes nothing; the report keeps the template as it was.
        DialogSeam::push_answer({true, {}, {}, "Discard"});
        d.action("closeAction")->trigger();
        QVERIFY(!d.isVisible());
        QCOMPARE(read_all(t.path), original);
        QCOMPARE(t.report.report_template()->find("DateLabel")->text, QString("Date"));
    }

    void closing_can_save_the_changes() {
        Loaded t("starter/Single Check.fr3");
        Designer d(t.report);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.select_object("DateLabel");
        d.text_editor()->setPlainText("Dated");
        DialogSeam::push_answer({true, {}, {}, "Save"});
        d.reject();
        QVERIFY(!d.isVisible());
        Report again;
        QVERIFY(again.load_from_file(t.path));
        QCOMPARE(again.report_template()->find("DateLabel")->text, QString("Dated"));
        // The report holds what was saved, ready to print.
        QCOMPARE(t.report.report_template()->find("DateLabel")->text, QString("Dated"));
    }

    void typed_but_unconfirmed_values_are_saved() {
        Loaded t("starter/Single Check.fr3");
        Designer d(t.report);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.select_object("DollarSign");
        auto* name = d.findChild<QLineEdit*>("nameEdit");
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, "Currency");
        auto* width = d.findChild<QDoubleSpinBox*>("widthEdit");
        width->setFocus();
        width->selectAll();
        QTest::keyClicks(width, "9");
        // Ctrl+S while the number is still in its box.
        QTest::keySequence(&d, QKeySequence::Save);
        QVERIFY(!d.modified());
        Report again;
        QVERIFY(again.load_from_file(t.path));
        QVERIFY(again.report_template()->find("Currency"));
        QVERIFY(near(again.report_template()->find("Currency")->geometry.width(), 9 * kMm));
        d.action("closeAction")->trigger();
        QVERIFY(!d.isVisible());
    }

    void a_failed_save_says_why_and_keeps_the_changes() {
        Loaded t("starter/Single Check.fr3");
        Designer d(t.report);
        d.select_object("DateLabel");
        d.text_editor()->setPlainText("Dated");
        QVERIFY(t.dir.remove()); // the folder is gone: the file cannot be written
        DialogSeam::push_answer({true, {}, {}});
        QVERIFY(!d.save());
        QCOMPARE(DialogSeam::shown(), QStringList{"Cannot Save Template"});
        QVERIFY(d.modified());
        QCOMPARE(t.report.report_template()->find("DateLabel")->text, QString("Date"));
        DialogSeam::push_answer({true, {}, {}, "Discard"});
        d.reject();
    }

    // Ctrl+S on a full disk: refused with the system's reason, the template file keeps every
    // byte and the edit stays unsaved; with room again the same keys save it.
    void full_disk_keeps_the_template_file_data() {
        QTest::addColumn<bool>("real_disk");
        QTest::newRow("full file system") << true;
        QTest::newRow("write seam") << false;
    }
    void full_disk_keeps_the_template_file() {
        QFETCH(bool, real_disk);
        Loaded t("starter/Single Check.fr3");
        const QByteArray old = read_all(t.path);
        Designer d(t.report);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.select_object("DollarsLabel");
        d.text_editor()->setFocus();
        d.text_editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(d.text_editor(), " only");
        std::unique_ptr<test_support::FullDisk> disk;
        if (real_disk) {
            disk = std::make_unique<test_support::FullDisk>(t.dir.path());
            if (!disk->mounted())
                QSKIP(qPrintable(disk->why_not()));
        } else {
            files::SaveFaultSeam::fail_saves_under(t.dir.path(), ENOSPC);
        }
        DialogSeam::push_answer({true, {}, {}});
        QTest::keySequence(&d, QKeySequence::Save);
        QCOMPARE(DialogSeam::shown(), QStringList{"Cannot Save Template"});
        QVERIFY2(t.report.error_text().contains(qt_error_string(ENOSPC)),
                 qPrintable(t.report.error_text()));
        QCOMPARE(read_all(t.path), old);
        QVERIFY(d.modified());

        if (disk)
            disk->free_space();
        files::SaveFaultSeam::clear();
        // Back to the designer from the closed box, as a click on its window does.
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTest::keySequence(&d, QKeySequence::Save);
        QVERIFY(!d.modified());
        Report again;
        QVERIFY(again.load_from_file(t.path));
        QCOMPARE(again.report_template()->find("DollarsLabel")->text, QString("Dollars only"));
        d.action("closeAction")->trigger();
    }

    void typing_is_one_undo_step_per_object() {
        Loaded t("starter/Single Check.fr3");
        Designer d(t.report);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.select_object("DollarsLabel");
        d.text_editor()->setFocus();
        d.text_editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(d.text_editor(), " only");
        QCOMPARE(object(d.current_template(), "DollarsLabel").text, QString("Dollars only"));
        // Ctrl+Z in the text box is the designer's undo.
        QTest::keyClick(d.text_editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(object(d.current_template(), "DollarsLabel").text, QString("Dollars"));
        QCOMPARE(d.text_editor()->toPlainText(), QString("Dollars"));
        QVERIFY(!d.modified());
        QTest::keyClick(d.text_editor(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(object(d.current_template(), "DollarsLabel").text, QString("Dollars only"));
    }

    void what_the_designer_does_not_know_is_kept() {
        Loaded t("tests/fixtures/report/unknown.fr3");
        const QByteArray original = read_all(t.path);
        // The template's own variable list, so that only the edits below change the file.
        t.report.clear_variables();
        for (const Variable& v : t.report.report_template()->variables)
            t.report.set_variable(v.name, v.value);
        Designer d(t.report);
        d.select_object("Payee");
        d.text_editor()->setPlainText("To [PayName]");
        // Objects it cannot draw are listed and move like any other.
        d.select_object("Code");
        QTest::keyClick(d.canvas(), Qt::Key_Right);
        QVERIFY(near(object(d.current_template(), "Code").geometry.left(), 10 + kMm));
        QVERIFY(d.add_object(NewObject::Line) >= 0);
        QVERIFY(d.save());

        // Every line but the two edited objects' is written back byte for byte, in its place;
        // the new line is one line more.
        const QList<QByteArray> before = original.split('\n');
        const QList<QByteArray> after = read_all(t.path).split('\n');
        QCOMPARE(after.size(), before.size() + 1);
        int added = 0;
        for (int i = 0; i < before.size(); ++i) {
            if (after[i + added].contains("Name=\"Line1\""))
                ++added;
            if (before[i].contains("Name=\"Payee\"") || before[i].contains("Name=\"Code\""))
                continue;
            QCOMPARE(after[i + added], before[i]);
        }
        QCOMPARE(added, 1);
        Report again;
        QVERIFY(again.load_from_file(t.path));
        QCOMPARE(again.report_template()->find("Payee")->text, QString("To [PayName]"));
        QVERIFY(near(again.report_template()->find("Code")->geometry.left(), 10 + kMm));
        d.action("closeAction")->trigger();
    }

    void preview_fills_the_page_through_the_value_callback() {
        Loaded t("starter/Single Check.fr3");
        Designer d(t.report);
        d.select_object("PayName");
        d.text_editor()->setPlainText("[PayName] and [InvoiceNo]");
        const QImage page = d.preview_image();
        QVERIFY(!page.isNull());
        QCOMPARE(page.width(), qRound(215.9 * kMm));
        QVERIFY(t.asked.contains("InvoiceNo"));
        // Previewing leaves the report's template as it was loaded.
        QCOMPARE(t.report.report_template()->find("PayName")->text, QString("[PayName]"));
        DialogSeam::push_answer({true, {}, {}, "Discard"});
        d.reject();
    }

    void preview_uses_the_values_passed_in() {
        Loaded t("starter/Single Check.fr3");
        QStringList asked;
        Designer d(t.report, nullptr, [&asked](const QString& name) -> std::optional<QString> {
            asked << name;
            return name == "CheckNumber" ? QString("1201") : QString("sample");
        });
        QVERIFY(!d.preview_image().isNull());
        QVERIFY(asked.contains("CheckNumber"));
        QVERIFY(t.asked.isEmpty()); // the report's own callback holds a check already printed
        const PreparedPage page = t.report.prepared_pages().page(0);
        QVERIFY2(page.texts.contains("1201"), qPrintable(page.texts.join('|')));
        // The report answers through its own callback again afterwards.
        const qsizetype preview_asks = asked.size();
        QVERIFY(t.report.prepare());
        QVERIFY(t.asked.contains("CheckNumber"));
        QCOMPARE(asked.size(), preview_asks);
    }

    void unknown_variables_are_marked_and_listed_before_saving() {
        Loaded t("starter/Single Check.fr3");
        const QByteArray original = read_all(t.path);
        Designer d(t.report);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* warning = d.findChild<QLabel*>("unknownVariablesLabel");
        const int pay_name =
            int(d.current_template()->find("PayName") - d.current_template()->objects.data());
        QVERIFY(d.canvas()->marked().empty());

        // A misspelt name typed into the text: its box and the panel say so.
        d.select_object("PayName");
        d.text_editor()->setFocus();
        d.text_editor()->selectAll();
        QTest::keyClicks(d.text_editor(), "[PayNme]");
        QCOMPARE(d.canvas()->marked(), std::vector<int>{pay_name});
        QVERIFY(warning->isVisible());
        QVERIFY2(warning->text().contains("[PayNme]"), qPrintable(warning->text()));
        QCOMPARE(d.object_list()->currentItem()->foreground().color(), QColor(0xC0, 0x20, 0x20));
        // Names match without regard to case, as the program looks them up.
        d.select_object("PayMemo");
        d.text_editor()->setFocus();
        d.text_editor()->selectAll();
        QTest::keyClicks(d.text_editor(), "[paymemo] [Custom9]");
        QVERIFY(warning->isVisible());
        QVERIFY(warning->text().contains("[Custom9]"));
        QVERIFY(!warning->text().contains("paymemo", Qt::CaseInsensitive));
        d.select_object("DateLabel");
        QVERIFY(!warning->isVisible());

        // Saving lists each object with its unknown name; Cancel saves nothing and shows the
        // first of them.
        DialogSeam::push_answer({true, {}, {}, "Cancel"});
        {
            BoxText box;
            QTest::keySequence(&d, QKeySequence::Save);
            QVERIFY2(box.text().contains("PayName: [PayNme]"), qPrintable(box.text()));
            QVERIFY(box.text().contains("PayMemo: [Custom9]"));
        }
        QCOMPARE(DialogSeam::shown(), QStringList{"Unknown Variables"});
        QCOMPARE(read_all(t.path), original);
        QVERIFY(d.modified());
        QCOMPARE(d.canvas()->selected(), pay_name);

        // Save goes on: the name may be meant for a custom item not yet named.
        DialogSeam::push_answer({true, {}, {}, "Save"});
        QVERIFY(d.save());
        Report again;
        QVERIFY(again.load_from_file(t.path));
        QCOMPARE(again.report_template()->find("PayName")->text, QString("[PayNme]"));

        // Put right, the mark goes and saving asks nothing.
        d.select_object("PayName");
        d.text_editor()->setFocus();
        d.text_editor()->selectAll();
        QTest::keyClicks(d.text_editor(), "[PayName]");
        d.select_object("PayMemo");
        d.text_editor()->setFocus();
        d.text_editor()->selectAll();
        QTest::keyClicks(d.text_editor(), "[PayMemo]");
        QVERIFY(d.canvas()->marked().empty());
        QVERIFY(d.save());
        QCOMPARE(DialogSeam::shown().size(), 2);
        d.action("closeAction")->trigger();
    }

    void objects_stay_on_the_paper() {
        Loaded t("starter/Single Check.fr3");
        Designer d(t.report);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.canvas()->set_snap(false);
        const QRectF paper = paper_of(d.current_template());
        const QRectF start = object(d.current_template(), "PayName").page_rect;

        // Dragged far past the bottom-right corner: it stops in the corner, its size kept.
        d.select_object("PayName");
        drag(d.canvas(), start.center(), start.center() + QPointF(400 * kMm, 400 * kMm));
        QRectF r = object(d.current_template(), "PayName").page_rect;
        QVERIFY(near(r.right(), paper.right()));
        QVERIFY(near(r.bottom(), paper.bottom()));
        QVERIFY(near(r.width(), start.width()));
        // An arrow key at the edge moves it no further.
        d.canvas()->setFocus();
        QTest::keyClick(d.canvas(), Qt::Key_Right);
        QVERIFY(near(object(d.current_template(), "PayName").page_rect.right(), paper.right()));

        // Typed places and sizes past the edges are kept to the paper, and the boxes show it.
        auto* left = d.findChild<QDoubleSpinBox*>("leftEdit");
        auto* top = d.findChild<QDoubleSpinBox*>("topEdit");
        auto* width = d.findChild<QDoubleSpinBox*>("widthEdit");
        type_into(left, "-40");
        type_into(top, "-5");
        r = object(d.current_template(), "PayName").page_rect;
        QVERIFY(near(r.left(), 0));
        QVERIFY(near(r.top(), 0));
        QCOMPARE(left->value(), 0.0);
        type_into(width, "900");
        r = object(d.current_template(), "PayName").page_rect;
        QVERIFY(near(r.left(), 0));
        QVERIFY(near(r.right(), paper.right()));
        QCOMPARE(width->value(), std::round(to_mm(paper.width()) * 100) / 100);
        type_into(left, "500");
        QVERIFY(on_paper(object(d.current_template(), "PayName").page_rect, paper));

        // A resize handle dragged off the paper stops at its edge.
        d.select_object("PayMemo");
        const QRectF memo = object(d.current_template(), "PayMemo").page_rect;
        drag(d.canvas(), memo.topLeft(), memo.topLeft() - QPointF(300 * kMm, 300 * kMm));
        r = object(d.current_template(), "PayMemo").page_rect;
        QVERIFY(near(r.left(), 0));
        QVERIFY(near(r.top(), 0));
        QVERIFY(near(r.bottomRight().x(), memo.right()));
        QVERIFY(near(r.bottom(), memo.bottom()));
        DialogSeam::push_answer({true, {}, {}, "Discard"});
        d.reject();
    }

    void a_typed_font_size_is_the_size_saved_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("height"); // Font.Height as older readers take it
        QTest::newRow("14, no whole pixel height") << "14" << 14.0 << "-19";
        QTest::newRow("10, the default size") << "10" << 10.0 << "-13";
        QTest::newRow("8.5") << "8.5" << 8.5 << "-11";
        QTest::newRow("9, a whole pixel height") << "9" << 9.0 << "-12";
        QTest::newRow("11.25, a whole pixel height") << "11.25" << 11.25 << "-15";
    }
    void a_typed_font_size_is_the_size_saved() {
        QFETCH(QString, typed);
        QFETCH(double, points);
        QFETCH(QString, height);
        Loaded t("starter/Single Check.fr3");
        Designer d(t.report);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.select_object("PayName");
        type_into(d.findChild<QDoubleSpinBox*>("fontSizeEdit"), typed);
        QCOMPARE(object(d.current_template(), "PayName").font.size_pt, points);
        QVERIFY(d.save());

        Report again;
        QVERIFY(again.load_from_file(t.path));
        QCOMPARE(again.report_template()->find("PayName")->font.size_pt, points);
        QCOMPARE(again.find_object("PayName")->font_size_pt, points);
        const QByteArray saved = read_all(t.path);
        const qsizetype at = saved.indexOf("Name=\"PayName\" Left=");
        const QByteArray element = saved.mid(at, saved.indexOf('>', at) - at);
        QVERIFY2(element.contains("Font.Height=\"" + height.toLatin1() + '"'), element);
        // A size the height holds exactly needs nothing more.
        QCOMPARE(element.contains("Font.Size="),
                 std::abs(points * 96 / 72 + height.toInt()) > 1e-9);
        // Reopened in the designer, the box shows the size typed.
        Designer reopened(again);
        reopened.select_object("PayName");
        QCOMPARE(reopened.findChild<QDoubleSpinBox*>("fontSizeEdit")->value(), points);
        d.action("closeAction")->trigger();
    }

    void with_nothing_chosen_the_panel_says_how_to_choose() {
        Loaded t("starter/Single Check.fr3");
        Designer d(t.report);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* hint = d.findChild<QLabel*>("noSelectionLabel");
        auto* name = d.findChild<QLineEdit*>("nameEdit");
        auto click = [&](const QPointF& page_point) {
            QTest::mouseClick(d.canvas(), Qt::LeftButton, {},
                              d.canvas()->to_widget(page_point).toPoint());
        };
        // A click on bare paper chooses nothing: the panel says how to choose and shows the page.
        click(QPointF(2, 2));
        QCOMPARE(d.canvas()->selected(), -1);
        QVERIFY(hint->isVisible());
        QVERIFY(!name->isVisible());
        QVERIFY2(hint->text().contains("Click an object"), qPrintable(hint->text()));
        QVERIFY(hint->text().contains("215.9 x 279.4 mm"));

        // A click on an object shows its properties instead.
        click(object(d.current_template(), "PayName").page_rect.center());
        QVERIFY(!hint->isVisible());
        QVERIFY(name->isVisible());
        QCOMPARE(name->text(), QString("PayName"));
        click(QPointF(2, 2));
        QVERIFY(hint->isVisible());
        QVERIFY(!name->isVisible());
    }

    void a_picture_that_cannot_be_used_says_why_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("why");
        auto png_of = [](int width, int height) {
            QImage image(width, height, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return png;
        };
        QTest::newRow("not a picture")
            << QByteArray("name,amount\nAnn,5\n") << "is not a picture this program can read";
        QTest::newRow("too large to draw")
            << png_of(1200, 1000) << "is too large to draw (1200 x 1000 pixels)";
        const QByteArray small = png_of(40, 20);
        QTest::newRow("cut short")
            << small.left(small.size() - 30) << "cannot be read as a picture";
    }
    void a_picture_that_cannot_be_used_says_why() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, why);
        Loaded t("starter/Single Check.fr3");
        const QString path = test_support::write_file(t.dir.path(), "logo.png", contents);
        // A small limit stands for a picture too large for the memory the reader allows.
        const int limit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(2);
        Designer d(t.report);
        DialogSeam::push_answer({true, path, {}});
        DialogSeam::push_answer({true, {}, {}});
        BoxText box;
        QCOMPARE(d.add_object(NewObject::Picture), -1);
        QImageReader::setAllocationLimit(limit);
        QCOMPARE(DialogSeam::shown(), QStringList({"Choose Picture", "Cannot Read Picture"}));
        QVERIFY2(box.text().contains(why), qPrintable(box.text()));
        QVERIFY(box.text().contains(path));
        QVERIFY(!d.modified());
    }

    void an_unloaded_template_says_why() {
        Report r;
        QVERIFY(!r.load_from_file("/nonexistent/x.fr3"));
        DialogSeam::push_answer({true, {}, {}});
        QVERIFY(!run_designer(r));
        QCOMPARE(DialogSeam::shown(), QStringList{"Cannot Open Template"});
    }

    // The page of a template with several is chosen in the tool bar's Page box, or, where the
    // window is too narrow for it, in the Page submenu of the tool bar's overflow menu; every
    // copy of the choice follows a page change made by choosing an object.
    void pages_are_chosen_from_the_tool_bar_or_its_overflow_data() {
        QTest::addColumn<bool>("narrow");
        QTest::newRow("wide window: the Page box") << false;
        QTest::newRow("narrow window: the overflow menu") << true;
    }
    void pages_are_chosen_from_the_tool_bar_or_its_overflow() {
        QFETCH(bool, narrow);
        Loaded t("tests/fixtures/report/unsupported.fr3");
        Designer d(t.report);
        auto* bar = d.findChild<QToolBar*>("designerTools");
        d.resize(narrow ? d.minimumSizeHint().width() : bar->sizeHint().width() + 50, d.height());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QAction* page = d.action("pageAction");
        QVERIFY(page && page->menu());
        auto* combo = d.findChild<QComboBox*>("pageCombo");
        QVERIFY(combo);
        QCOMPARE(combo->isVisible(), !narrow);
        if (narrow) {
            auto* overflow = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
            QVERIFY(overflow && overflow->isVisible());
            bool offered = false;
            QTimer::singleShot(0, [&] {
                QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                offered = menu->actions().contains(page);
                menu->close();
            });
            QTest::mouseClick(overflow, Qt::LeftButton);
            QVERIFY(offered);
            page->menu()->actions().at(1)->trigger();
        } else {
            // The list ignores a release that follows its opening too quickly to be a choice,
            // so the choice is made with the keys once it is open.
            QTest::mouseClick(combo, Qt::LeftButton);
            QTRY_VERIFY(combo->view()->isVisible());
            QTest::keyClick(combo->view(), Qt::Key_Down);
            QTest::keyClick(combo->view(), Qt::Key_Return);
        }
        QCOMPARE(d.canvas()->page(), 1);
        QVERIFY(!d.object_list()->findItems("HiddenPageText", Qt::MatchStartsWith).isEmpty());

        d.select_object("Payee");
        QCOMPARE(d.canvas()->page(), 0);
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(page->menu()->actions().at(0)->isChecked());
        QVERIFY(!page->menu()->actions().at(1)->isChecked());
        // Choosing a page changes nothing in the template: the window closes without a question.
        d.action("closeAction")->trigger();
        QVERIFY(!d.isVisible());
    }

    void run_designer_is_modal_and_returns_on_close() {
        Loaded t("starter/Single Check.fr3");
        bool opened = false;
        Designer::set_open_hook([&](Designer& d) {
            opened = d.isModal() && d.isVisible() && d.parentWidget() == nullptr;
            d.action("closeAction")->trigger();
        });
        QVERIFY(run_designer(t.report));
        Designer::set_open_hook({});
        QVERIFY(opened);
    }
};

QTEST_MAIN(TestDesigner)
#include "test_designer.moc"
