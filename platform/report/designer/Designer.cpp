#include "report/designer/Designer.h"

#include "report/DialogSeam.h"
#include "report/Fonts.h"
#include "report/designer/DesignerCanvas.h"
#include "report/designer/ToolChoiceAction.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace report::designer {
namespace {

// The side panels' widths where the window has room for them.
constexpr int kObjectPanelWidth = 230;
constexpr int kPropertyPanelWidth = 300;

std::function<void(Designer&)>& open_hook() {
    static std::function<void(Designer&)> hook;
    return hook;
}

// Variables drag out as the reference a text object prints them with.
class VariableTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
        auto* data = new QMimeData;
        QString text;
        for (const QTreeWidgetItem* item : items) {
            const QString name = item->data(0, Qt::UserRole).toString();
            if (!name.isEmpty())
                text += QLatin1Char('[') + name + QLatin1Char(']');
        }
        data->setText(text);
        return data;
    }
};

QString kind_text(const ReportObject& o) {
    switch (o.kind) {
    case ObjectKind::Memo:
        return QStringLiteral("Text");
    case ObjectKind::Line:
        return QStringLiteral("Line");
    case ObjectKind::Shape:
        return QStringLiteral("Shape");
    case ObjectKind::Picture:
        return QStringLiteral("Picture");
    case ObjectKind::Other:
        break;
    }
    return o.class_name;
}

} // namespace

Designer::Designer(Report& report, QWidget* parent, ValueCallback preview_values)
    : QDialog(parent), m_report(report), m_preview_values(std::move(preview_values)),
      m_saved(report.report_template()
                  ? std::make_shared<const ReportTemplate>(*report.report_template())
                  : nullptr),
      m_history(m_saved) {
    setObjectName(QStringLiteral("TemplateDesigner"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setModal(true);
    register_bundled_fonts();
    build_layout();
    build_actions();
    fill_variables();
    show_template();
    if (QScreen* screen = parent ? parent->screen() : this->screen())
        fit_to(screen->availableGeometry());
}

// Takes most of the screen's free area, never more: the window frame needs a little room, and
// the page view scrolls and zooms inside whatever is left.
void Designer::fit_to(const QRect& area) {
    const QSize room(int(area.width() * 0.96), int(area.height() * 0.92));
    const QSize wanted(int(area.width() * 0.92), int(area.height() * 0.9));
    resize(wanted.expandedTo(minimumSizeHint()).boundedTo(room));
    move(area.center() - rect().center());
    share_width_with_page_view(width());
}

// The page view is what the designer is for: on a small screen (or at a large scale) the
// objects and variables panel starts folded away where it would leave the page view less than
// 40% of the window's width. Its handle at the window's left edge drags it open again.
void Designer::share_width_with_page_view(int window_width) {
    auto* split = findChild<QSplitter*>(QStringLiteral("designerSplit"));
    const int properties = std::max(
        kPropertyPanelWidth, findChild<QWidget*>(QStringLiteral("propertyScroll"))->minimumWidth());
    const int page_room = window_width - 2 * split->handleWidth() - properties;
    if (page_room - kObjectPanelWidth < window_width * 2 / 5)
        split->setSizes({0, page_room, properties});
}

Designer::~Designer() = default;

void Designer::set_open_hook(std::function<void(Designer&)> hook) {
    open_hook() = std::move(hook);
}

const TemplatePtr& Designer::current_template() const {
    return m_history.current();
}

bool Designer::modified() const {
    return m_history.modified();
}

QAction* Designer::action(const QString& object_name) const {
    return findChild<QAction*>(object_name);
}

void Designer::build_layout() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("designerTools"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    root->addWidget(tools);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("designerSplit"));
    root->addWidget(split, 1);

    auto* left = new QSplitter(Qt::Vertical, split);
    auto* objects_box = new QGroupBox(QStringLiteral("Objects"), left);
    auto* objects_layout = new QVBoxLayout(objects_box);
    m_objects = new QListWidget(objects_box);
    m_objects->setObjectName(QStringLiteral("objectList"));
    objects_layout->addWidget(m_objects);
    auto* variables_box = new QGroupBox(QStringLiteral("Variables"), left);
    auto* variables_layout = new QVBoxLayout(variables_box);
    m_variables = new VariableTree(variables_box);
    m_variables->setObjectName(QStringLiteral("variableTree"));
    m_variables->setHeaderHidden(true);
    m_variables->setDragEnabled(true);
    m_variables->setDragDropMode(QAbstractItemView::DragOnly);
    m_variables->setToolTip(
        QStringLiteral("Double-click a variable, or drag it into the text, to insert it"));
    variables_layout->addWidget(m_variables);

    m_scroll = new QScrollArea(split);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_canvas = new DesignerCanvas;
    m_canvas->setObjectName(QStringLiteral("designerPage"));
    m_scroll->setWidget(m_canvas);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // The property panel scrolls up and down only: the splitter never makes it narrower than
    // its controls, so none is cut at the side.
    auto* properties_scroll = new QScrollArea(split);
    properties_scroll->setObjectName(QStringLiteral("propertyScroll"));
    properties_scroll->setWidgetResizable(true);
    properties_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_properties = new QWidget;
    build_property_panel(m_properties);
    properties_scroll->setWidget(m_properties);
    properties_scroll->setMinimumWidth(m_properties->minimumSizeHint().width() +
                                       2 * properties_scroll->frameWidth() +
                                       properties_scroll->style()->pixelMetric(
                                           QStyle::PM_ScrollBarExtent, nullptr, properties_scroll));

    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    // Both side panels fold away when dragged narrower than their controls; the page view
    // never does.
    split->setCollapsible(0, true);
    split->setCollapsible(1, false);
    split->setCollapsible(2, true);
    split->setSizes({kObjectPanelWidth, 800, kPropertyPanelWidth});

    m_status = new QLabel(this);
    m_status->setContentsMargins(6, 3, 6, 3);
    root->addWidget(m_status);

    connect(m_canvas, &DesignerCanvas::selection_changed, this, [this](int) {
        m_history.break_merge();
        const QSignalBlocker block(m_objects);
        m_objects->clearSelection();
        for (int row = 0; row < m_objects->count(); ++row)
            if (m_objects->item(row)->data(Qt::UserRole).toInt() == m_canvas->selected())
                m_objects->setCurrentRow(row);
        load_properties();
    });
    connect(m_canvas, &DesignerCanvas::geometry_edited, this,
            [this](int index, const QRectF& r) { move_selected(index, r); });
    connect(m_canvas, &DesignerCanvas::delete_requested, this, [this] { delete_selected(); });
    connect(m_canvas, &DesignerCanvas::text_edit_requested, this, [this](int index) {
        if (m_history.current()->objects[size_t(index)].kind == ObjectKind::Memo) {
            m_text->setFocus();
            m_text->selectAll();
        }
    });
    connect(m_canvas, &DesignerCanvas::pointer_moved, this, [this](const QPointF& p) {
        m_status->setText(QStringLiteral("X %1 mm   Y %2 mm")
                              .arg(to_mm(p.x()), 0, 'f', 1)
                              .arg(to_mm(p.y()), 0, 'f', 1));
    });
    connect(m_objects, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            m_canvas->select(m_objects->item(row)->data(Qt::UserRole).toInt());
    });
    connect(m_variables, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString name = item->data(0, Qt::UserRole).toString();
        if (!name.isEmpty())
            insert_variable(name);
    });
}

void Designer::build_actions() {
    auto* tools = findChild<QToolBar*>(QStringLiteral("designerTools"));
    auto add = [&](const char* name, const QString& text, const QKeySequence& key,
                   const std::function<void()>& run) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setToolTip(text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) +
                          QLatin1Char(')'));
        }
        connect(a, &QAction::triggered, this, run);
        tools->addAction(a);
        addAction(a);
        return a;
    };
    add("saveAction", QStringLiteral("Save"), QKeySequence::Save, [this] { save(); });
    tools->addSeparator();
    add("undoAction", QStringLiteral("Undo"), QKeySequence::Undo, [this] { undo(); });
    add("redoAction", QStringLiteral("Redo"), QKeySequence(QStringLiteral("Ctrl+Y")),
        [this] { redo(); });
    tools->addSeparator();
    add("newTextAction", QStringLiteral("Text"), {}, [this] { add_object(NewObject::Text); });
    add("newLineAction", QStringLiteral("Line"), {}, [this] { add_object(NewObject::Line); });
    add("newRectangleAction", QStringLiteral("Rectangle"), {},
        [this] { add_object(NewObject::Rectangle); });
    add("newPictureAction", QStringLiteral("Picture"), {},
        [this] { add_object(NewObject::Picture); });
    add("deleteAction", QStringLiteral("Delete"), {}, [this] { delete_selected(); });
    tools->addSeparator();
    add("previewAction", QStringLiteral("Preview"), QKeySequence(Qt::Key_F5),
        [this] { show_preview(); });
    tools->addSeparator();

    auto* snap = add("snapAction", QStringLiteral("Snap to Grid"), {}, {});
    snap->setCheckable(true);
    snap->setChecked(true);
    connect(snap, &QAction::toggled, this, [this](bool on) { m_canvas->set_snap(on); });

    // Zoom and page are actions, not bare widgets, so that a tool bar too narrow for them
    // (a small screen at a large scale) still offers them in its overflow menu.
    m_zoom = new ToolChoiceAction(QStringLiteral("Zoom"), QStringLiteral("zoomCombo"), this);
    m_zoom->setObjectName(QStringLiteral("zoomAction"));
    for (int percent : {50, 75, 100, 125, 150, 200, 300})
        m_zoom->add_choice(QString::number(percent) + QLatin1Char('%'), percent / 100.0);
    m_zoom->set_current_index(2);
    m_canvas->set_zoom(1.0);
    connect(m_zoom, &ToolChoiceAction::current_index_changed, this,
            [this] { m_canvas->set_zoom(m_zoom->current_data().toDouble()); });
    tools->addAction(m_zoom);

    m_page = new ToolChoiceAction(QStringLiteral("Page"), QStringLiteral("pageCombo"), this);
    m_page->setObjectName(QStringLiteral("pageAction"));
    const int pages = m_history.current() ? int(m_history.current()->pages.size()) : 0;
    for (int p = 1; p <= pages; ++p)
        m_page->add_choice(QStringLiteral("Page %1").arg(p), p - 1);
    connect(m_page, &ToolChoiceAction::current_index_changed, this, [this](int page) {
        if (page >= 0) {
            m_canvas->set_page(page);
            fill_object_list();
            load_properties();
        }
    });
    if (pages > 1)
        tools->addAction(m_page);

    auto* spacer = new QWidget(tools);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tools->addWidget(spacer);
    add("closeAction", QStringLiteral("Close"), {}, [this] { reject(); });
}

void Designer::fill_variables() {
    m_variables->clear();
    QTreeWidgetItem* category = nullptr;
    for (const Variable& v : m_report.variables()) {
        if (v.is_category()) {
            category = new QTreeWidgetItem(m_variables, {v.name.trimmed()});
            category->setFlags(Qt::ItemIsEnabled);
            QFont bold = category->font(0);
            bold.setBold(true);
            category->setFont(0, bold);
            category->setExpanded(true);
            continue;
        }
        if (v.name.trimmed().isEmpty())
            continue;
        auto* item = category ? new QTreeWidgetItem(category, {v.name})
                              : new QTreeWidgetItem(m_variables, {v.name});
        item->setData(0, Qt::UserRole, v.name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    m_variables->expandAll();
}

void Designer::fill_object_list() {
    const QSignalBlocker block(m_objects);
    m_objects->clear();
    const TemplatePtr& t = m_history.current();
    if (!t)
        return;
    for (int i : objects_of_page(*t, m_canvas->page())) {
        const ReportObject& o = t->objects[size_t(i)];
        auto* item =
            new QListWidgetItem(o.name + QStringLiteral("  (") + kind_text(o) + QLatin1Char(')'));
        item->setData(Qt::UserRole, i);
        const QStringList unknown = unknown_variables(o, m_report.variables());
        if (!unknown.isEmpty()) {
            item->setForeground(QColor(0xC0, 0x20, 0x20));
            item->setToolTip(QStringLiteral("Prints nothing for the unknown variable ") +
                             QStringLiteral("[%1]").arg(unknown.join(QStringLiteral("], ["))));
        }
        m_objects->addItem(item);
        if (i == m_canvas->selected())
            m_objects->setCurrentItem(item);
    }
}

void Designer::show_template() {
    const TemplatePtr& t = m_history.current();
    std::vector<int> marked;
    if (t)
        for (size_t i = 0; i < t->objects.size(); ++i)
            if (!unknown_variables(t->objects[i], m_report.variables()).isEmpty())
                marked.push_back(int(i));
    m_canvas->set_marked(std::move(marked));
    m_canvas->set_template(t);
    fill_object_list();
    load_properties();
    update_title();
    if (QAction* a = action(QStringLiteral("undoAction")))
        a->setEnabled(m_history.can_undo());
    if (QAction* a = action(QStringLiteral("redoAction")))
        a->setEnabled(m_history.can_redo());
}

bool Designer::eventFilter(QObject* watched, QEvent* event) {
    // The text box would take Ctrl+Z and Ctrl+Y for itself; the designer's undo covers typing.
    if (watched == m_text && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)) {
            event->ignore();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Designer::update_title() {
    setWindowTitle(QStringLiteral("Template Designer - ") +
                   QFileInfo(m_report.template_path()).fileName() + QStringLiteral("[*]"));
    setWindowModified(m_history.modified());
}

void Designer::report_error(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    DialogSeam::exec(box);
}

bool run_designer(Report& report, QWidget* parent, ValueCallback preview_values) {
    if (!report.has_template()) {
        // A template that could not be loaded is the engine's to report.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Cannot Open Template"),
                        report.error_text().isEmpty() ? QStringLiteral("No template is loaded.")
                                                      : report.error_text(),
                        QMessageBox::Ok, parent);
        DialogSeam::exec(box);
        return false;
    }
    Designer designer(report, parent, std::move(preview_values));
    if (open_hook())
        QTimer::singleShot(0, &designer, [&designer] {
            if (open_hook())
                open_hook()(designer);
        });
    designer.exec();
    return true;
}

} // namespace report::designer
