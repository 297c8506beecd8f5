#include "report/designer/Designer.h"

#include "report/DialogSeam.h"
#include "report/Fonts.h"
#include "report/designer/DesignerCanvas.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace report::designer {
namespace {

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

double to_mm(double px) {
    return px / kPixelsPerMm;
}

double to_px(double mm) {
    return mm * kPixelsPerMm;
}

// Texts keep the template's CR LF line breaks; the editor shows plain line breaks.
QString editor_text(const QString& template_text) {
    QString t = template_text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

QString template_text(const QString& editor) {
    QString t = editor;
    t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return t;
}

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

QDoubleSpinBox* mm_box(QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(-1000, 2000);
    box->setDecimals(2);
    box->setSingleStep(1);
    box->setSuffix(QStringLiteral(" mm"));
    box->setKeyboardTracking(false);
    return box;
}

} // namespace

Designer::Designer(Report& report, QWidget* parent)
    : QDialog(parent), m_report(report),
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
    if (QScreen* screen = parent ? parent->screen() : this->screen()) {
        const QRect area = screen->availableGeometry();
        resize(int(area.width() * 0.92), int(area.height() * 0.9));
    }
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

    auto* properties_scroll = new QScrollArea(split);
    properties_scroll->setWidgetResizable(true);
    m_properties = new QWidget;
    build_property_panel(m_properties);
    properties_scroll->setWidget(m_properties);

    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    split->setSizes({230, 800, 300});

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

    tools->addWidget(new QLabel(QStringLiteral("  Zoom "), tools));
    m_zoom = new QComboBox(tools);
    m_zoom->setObjectName(QStringLiteral("zoomCombo"));
    for (int percent : {50, 75, 100, 125, 150, 200, 300})
        m_zoom->addItem(QString::number(percent) + QLatin1Char('%'), percent / 100.0);
    m_zoom->setCurrentIndex(2);
    m_canvas->set_zoom(1.0);
    connect(m_zoom, &QComboBox::currentIndexChanged, this,
            [this] { m_canvas->set_zoom(m_zoom->currentData().toDouble()); });
    tools->addWidget(m_zoom);

    m_page = new QComboBox(tools);
    m_page->setObjectName(QStringLiteral("pageCombo"));
    const int pages = m_history.current() ? int(m_history.current()->pages.size()) : 0;
    for (int p = 1; p <= pages; ++p)
        m_page->addItem(QStringLiteral("Page %1").arg(p));
    connect(m_page, &QComboBox::currentIndexChanged, this, [this](int page) {
        if (page >= 0) {
            m_canvas->set_page(page);
            fill_object_list();
            load_properties();
        }
    });
    if (pages > 1)
        tools->addWidget(m_page);
    else
        m_page->hide();

    auto* spacer = new QWidget(tools);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tools->addWidget(spacer);
    add("closeAction", QStringLiteral("Close"), {}, [this] { reject(); });
}

void Designer::build_property_panel(QWidget* panel) {
    auto* form = new QFormLayout(panel);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_name = new QLineEdit(panel);
    m_name->setObjectName(QStringLiteral("nameEdit"));
    form->addRow(QStringLiteral("Name"), m_name);
    m_left = mm_box(panel);
    m_top = mm_box(panel);
    m_width = mm_box(panel);
    m_height = mm_box(panel);
    m_width->setMinimum(0);
    m_height->setMinimum(0);
    m_left->setObjectName(QStringLiteral("leftEdit"));
    m_top->setObjectName(QStringLiteral("topEdit"));
    m_width->setObjectName(QStringLiteral("widthEdit"));
    m_height->setObjectName(QStringLiteral("heightEdit"));
    m_left->setToolTip(QStringLiteral("From the left edge of the paper"));
    m_top->setToolTip(QStringLiteral("From the top edge of the paper"));
    form->addRow(QStringLiteral("Left"), m_left);
    form->addRow(QStringLiteral("Top"), m_top);
    form->addRow(QStringLiteral("Width"), m_width);
    form->addRow(QStringLiteral("Height"), m_height);

    m_text = new QPlainTextEdit(panel);
    m_text->setObjectName(QStringLiteral("textEdit"));
    m_text->setUndoRedoEnabled(false); // the designer's own undo covers the text
    m_text->installEventFilter(this);
    m_text->setMinimumHeight(80);
    form->addRow(QStringLiteral("Text"), m_text);

    m_font = new QFontComboBox(panel);
    m_font->setObjectName(QStringLiteral("fontCombo"));
    form->addRow(QStringLiteral("Font"), m_font);
    m_font_size = new QDoubleSpinBox(panel);
    m_font_size->setObjectName(QStringLiteral("fontSizeEdit"));
    m_font_size->setRange(1, 400);
    m_font_size->setDecimals(2);
    m_font_size->setSuffix(QStringLiteral(" pt"));
    m_font_size->setKeyboardTracking(false);
    form->addRow(QStringLiteral("Size"), m_font_size);
    auto* styles = new QWidget(panel);
    auto* styles_layout = new QHBoxLayout(styles);
    styles_layout->setContentsMargins(0, 0, 0, 0);
    m_bold = new QCheckBox(QStringLiteral("Bold"), styles);
    m_italic = new QCheckBox(QStringLiteral("Italic"), styles);
    m_underline = new QCheckBox(QStringLiteral("Underline"), styles);
    for (QCheckBox* c : {m_bold, m_italic, m_underline})
        styles_layout->addWidget(c);
    form->addRow(QString(), styles);

    m_halign = new QComboBox(panel);
    m_halign->setObjectName(QStringLiteral("hAlignCombo"));
    m_halign->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right"),
                        QStringLiteral("Justify")});
    form->addRow(QStringLiteral("Horizontal"), m_halign);
    m_valign = new QComboBox(panel);
    m_valign->setObjectName(QStringLiteral("vAlignCombo"));
    m_valign->addItems({QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")});
    form->addRow(QStringLiteral("Vertical"), m_valign);

    auto* frame = new QWidget(panel);
    auto* frame_layout = new QHBoxLayout(frame);
    frame_layout->setContentsMargins(0, 0, 0, 0);
    const char* const sides[] = {"Left", "Right", "Top", "Bottom"};
    for (int i = 0; i < 4; ++i) {
        m_frame[i] = new QCheckBox(QLatin1String(sides[i]), frame);
        frame_layout->addWidget(m_frame[i]);
    }
    form->addRow(QStringLiteral("Frame"), frame);
    m_frame_width = new QDoubleSpinBox(panel);
    m_frame_width->setObjectName(QStringLiteral("frameWidthEdit"));
    m_frame_width->setRange(0.1, 50);
    m_frame_width->setDecimals(1);
    m_frame_width->setSingleStep(0.5);
    m_frame_width->setKeyboardTracking(false);
    form->addRow(QStringLiteral("Line width"), m_frame_width);
    m_word_wrap = new QCheckBox(QStringLiteral("Word wrap"), panel);
    m_word_wrap->setObjectName(QStringLiteral("wordWrapCheck"));
    form->addRow(QString(), m_word_wrap);

    connect(m_name, &QLineEdit::editingFinished, this, [this] { rename_selected(); });
    auto geometry = [this] {
        if (m_loading_properties || m_canvas->selected() < 0)
            return;
        const QRectF r(to_px(m_left->value()), to_px(m_top->value()), to_px(m_width->value()),
                       to_px(m_height->value()));
        move_selected(m_canvas->selected(), r);
    };
    for (QDoubleSpinBox* box : {m_left, m_top, m_width, m_height})
        connect(box, &QDoubleSpinBox::valueChanged, this, geometry);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = template_text(m_text->toPlainText());
        edit_selected(QStringLiteral("text"), [&](ReportObject& o) { o.text = text; });
    });
    connect(m_font, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        edit_selected(QStringLiteral("font"), [&](ReportObject& o) {
            o.font.family = f.family();
            o.parent_font = false;
        });
    });
    connect(m_font_size, &QDoubleSpinBox::valueChanged, this, [this](double size) {
        edit_selected(QStringLiteral("size"), [&](ReportObject& o) {
            o.font.size_pt = size;
            o.parent_font = false;
        });
    });
    auto style = [this] {
        const int bits = (m_bold->isChecked() ? 1 : 0) | (m_italic->isChecked() ? 2 : 0) |
                         (m_underline->isChecked() ? 4 : 0);
        edit_selected(QStringLiteral("style"), [&](ReportObject& o) {
            o.font.style = (o.font.style & 8) | bits;
            o.parent_font = false;
        });
    };
    for (QCheckBox* c : {m_bold, m_italic, m_underline})
        connect(c, &QCheckBox::toggled, this, style);
    connect(m_halign, &QComboBox::currentIndexChanged, this, [this](int i) {
        edit_selected(QStringLiteral("halign"), [&](ReportObject& o) { o.halign = HAlign(i); });
    });
    connect(m_valign, &QComboBox::currentIndexChanged, this, [this](int i) {
        edit_selected(QStringLiteral("valign"), [&](ReportObject& o) { o.valign = VAlign(i); });
    });
    for (int i = 0; i < 4; ++i)
        connect(m_frame[i], &QCheckBox::toggled, this, [this, i](bool on) {
            edit_selected(QStringLiteral("frame"), [&](ReportObject& o) {
                o.frame_typ = on ? (o.frame_typ | (1 << i)) : (o.frame_typ & ~(1 << i));
            });
        });
    connect(m_frame_width, &QDoubleSpinBox::valueChanged, this, [this](double w) {
        edit_selected(QStringLiteral("framewidth"), [&](ReportObject& o) { o.frame_width = w; });
    });
    connect(m_word_wrap, &QCheckBox::toggled, this, [this](bool on) {
        edit_selected(QStringLiteral("wrap"), [&](ReportObject& o) { o.word_wrap = on; });
    });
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
        m_objects->addItem(item);
        if (i == m_canvas->selected())
            m_objects->setCurrentItem(item);
    }
}

void Designer::show_template() {
    const TemplatePtr& t = m_history.current();
    m_canvas->set_template(t);
    fill_object_list();
    load_properties();
    update_title();
    if (QAction* a = action(QStringLiteral("undoAction")))
        a->setEnabled(m_history.can_undo());
    if (QAction* a = action(QStringLiteral("redoAction")))
        a->setEnabled(m_history.can_redo());
}

void Designer::load_properties() {
    m_loading_properties = true;
    const TemplatePtr& t = m_history.current();
    const int index = m_canvas->selected();
    const bool any = t && index >= 0 && size_t(index) < t->objects.size();
    m_properties->setEnabled(any);
    QList<QWidget*> fields = m_properties->findChildren<QWidget*>();
    for (QWidget* w : fields)
        w->blockSignals(true);
    if (any) {
        const ReportObject& o = t->objects[size_t(index)];
        const QRectF r = o.page_rect;
        m_name->setText(o.name);
        m_left->setValue(to_mm(r.left()));
        m_top->setValue(to_mm(r.top()));
        m_width->setValue(to_mm(r.width()));
        m_height->setValue(to_mm(r.height()));
        const bool memo = o.kind == ObjectKind::Memo;
        if (m_text->toPlainText() != editor_text(o.text) || !memo) {
            m_text->setPlainText(memo ? editor_text(o.text) : QString());
            m_text->moveCursor(QTextCursor::End); // variables are inserted after the text
        }
        for (QWidget* w :
             std::initializer_list<QWidget*>{m_text, m_font, m_font_size, m_bold, m_italic,
                                             m_underline, m_halign, m_valign, m_word_wrap})
            w->setEnabled(memo);
        m_font->setCurrentFont(QFont(o.font.family));
        m_font->setEditText(o.font.family);
        m_font_size->setValue(o.font.size_pt);
        m_bold->setChecked(o.font.style & 1);
        m_italic->setChecked(o.font.style & 2);
        m_underline->setChecked(o.font.style & 4);
        m_halign->setCurrentIndex(int(o.halign));
        m_valign->setCurrentIndex(int(o.valign));
        for (int i = 0; i < 4; ++i) {
            m_frame[i]->setChecked(o.frame_typ & (1 << i));
            m_frame[i]->setEnabled(memo || o.kind == ObjectKind::Picture);
        }
        m_frame_width->setValue(o.frame_width);
        m_word_wrap->setChecked(o.word_wrap);
    } else {
        m_name->clear();
        m_text->clear();
    }
    for (QWidget* w : fields)
        w->blockSignals(false);
    m_loading_properties = false;
}

void Designer::commit(TemplatePtr next, const QString& merge_key) {
    if (!next)
        return;
    m_history.commit(std::move(next), merge_key);
    show_template();
}

void Designer::edit_selected(const QString& key, const std::function<void(ReportObject&)>& change) {
    const int index = m_canvas->selected();
    const TemplatePtr& t = m_history.current();
    if (m_loading_properties || !t || index < 0 || size_t(index) >= t->objects.size())
        return;
    auto next = std::make_shared<ReportTemplate>(*t);
    change(next->objects[size_t(index)]);
    next->relayout();
    commit(next, key + QLatin1Char(':') + QString::number(index));
}

void Designer::move_selected(int index, const QRectF& page_rect) {
    const TemplatePtr& t = m_history.current();
    if (!t || index < 0 || size_t(index) >= t->objects.size() ||
        t->objects[size_t(index)].page_rect == page_rect)
        return;
    m_history.break_merge();
    commit(with_page_rect(*t, index, page_rect));
}

void Designer::rename_selected() {
    const int index = m_canvas->selected();
    const TemplatePtr& t = m_history.current();
    if (m_loading_properties || !t || index < 0)
        return;
    const QString name = m_name->text().trimmed();
    const QString old = t->objects[size_t(index)].name;
    if (name == old)
        return;
    const ReportObject* same = t->find(name);
    if (name.isEmpty() || (same && same != &t->objects[size_t(index)])) {
        report_error(QStringLiteral("Name Not Accepted"),
                     name.isEmpty() ? QStringLiteral("An object needs a name.")
                                    : QStringLiteral("Another object is named ") + name + '.');
        m_name->setText(old);
        return;
    }
    edit_selected(QStringLiteral("name"), [&](ReportObject& o) { o.name = name; });
}

void Designer::undo() {
    if (!m_history.can_undo())
        return;
    m_history.undo();
    show_template();
}

void Designer::redo() {
    if (!m_history.can_redo())
        return;
    m_history.redo();
    show_template();
}

int Designer::add_object(NewObject kind) {
    const TemplatePtr& t = m_history.current();
    if (!t)
        return -1;
    QImage picture;
    if (kind == NewObject::Picture) {
        QFileDialog dialog(this, QStringLiteral("Choose Picture"),
                           QFileInfo(m_report.template_path()).absolutePath(),
                           QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        const int result = DialogSeam::exec(dialog, [&dialog](const DialogAnswer& a) {
            if (!a.file_name.isEmpty())
                dialog.selectFile(a.file_name);
        });
        if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return -1;
        const QString path = dialog.selectedFiles().constFirst();
        picture = QImage(path);
        if (picture.isNull()) {
            report_error(QStringLiteral("Cannot Read Picture"), path);
            return -1;
        }
    }
    // New objects appear in the middle of what the page shows, on the grid.
    const QRect view = m_scroll->viewport()->rect().translated(
        m_scroll->horizontalScrollBar()->value(), m_scroll->verticalScrollBar()->value());
    QPointF at = m_canvas->to_page(view.center());
    const Page& page = t->pages[size_t(m_canvas->page())];
    at.setX(std::clamp(at.x(), 0.0, page.paper_width_mm * kPixelsPerMm - to_px(50)));
    at.setY(std::clamp(at.y(), 0.0, page.paper_height_mm * kPixelsPerMm - to_px(20)));
    at = QPointF(to_px(std::round(to_mm(at.x()))), to_px(std::round(to_mm(at.y()))));
    static const char* const stems[] = {"Memo", "Line", "Shape", "Picture"};
    const QString name = unique_name(*t, QLatin1String(stems[int(kind)]));
    QSizeF size;
    switch (kind) {
    case NewObject::Text:
        size = QSizeF(to_px(50), to_px(6));
        break;
    case NewObject::Line:
        size = QSizeF(to_px(50), 0);
        break;
    case NewObject::Rectangle:
        size = QSizeF(to_px(40), to_px(20));
        break;
    case NewObject::Picture: {
        size = QSizeF(to_px(30), to_px(20));
        size = QSizeF(picture.size()).scaled(size, Qt::KeepAspectRatio);
        break;
    }
    }
    QString error;
    TemplatePtr next =
        with_new_object(*t, m_canvas->page(), kind, QRectF(at, size), name, picture, error);
    if (!next) {
        report_error(QStringLiteral("Cannot Add Object"), error);
        return -1;
    }
    m_history.break_merge();
    commit(next);
    const ReportObject* added = next->find(name);
    const int index = added ? int(added - next->objects.data()) : -1;
    m_canvas->select(index);
    m_canvas->setFocus();
    return index;
}

void Designer::delete_selected() {
    const int index = m_canvas->selected();
    const TemplatePtr& t = m_history.current();
    if (!t || index < 0)
        return;
    QString error;
    TemplatePtr next = without_object(*t, index, error);
    if (!next) {
        report_error(QStringLiteral("Cannot Delete Object"), error);
        return;
    }
    m_history.break_merge();
    m_canvas->select(-1);
    commit(next);
}

void Designer::select_object(const QString& name) {
    const TemplatePtr& t = m_history.current();
    const ReportObject* o = t ? t->find(name) : nullptr;
    if (!o)
        return;
    const int index = int(o - t->objects.data());
    const int page = placement_of(*t, index).page;
    if (page != m_canvas->page())
        m_page->setCurrentIndex(page);
    m_canvas->select(index);
}

void Designer::insert_variable(const QString& name) {
    const TemplatePtr& t = m_history.current();
    const int index = m_canvas->selected();
    if (!t || index < 0 || t->objects[size_t(index)].kind != ObjectKind::Memo) {
        m_status->setText(QStringLiteral("Choose a text object to insert [") + name +
                          QStringLiteral("] into."));
        return;
    }
    m_text->insertPlainText(QLatin1Char('[') + name + QLatin1Char(']'));
    m_text->setFocus();
}

QImage Designer::preview_image() {
    const TemplatePtr& t = m_history.current();
    if (!t)
        return {};
    m_report.set_template(t);
    const bool prepared = m_report.prepare();
    QImage image;
    if (prepared && m_report.prepared_page_count() > m_canvas->page()) {
        const QSizeF mm = m_report.page_size_mm(m_canvas->page());
        image = QImage(QSize(qRound(mm.width() * kPixelsPerMm), qRound(mm.height() * kPixelsPerMm)),
                       QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(96 / 0.0254));
        image.setDotsPerMeterY(qRound(96 / 0.0254));
        image.fill(Qt::white);
        QPainter painter(&image);
        m_report.render_page(m_canvas->page(), painter);
    }
    const QString why = m_report.error_text();
    m_report.set_template(m_saved);
    if (!prepared)
        report_error(QStringLiteral("Cannot Preview"), why);
    return image;
}

void Designer::show_preview() {
    const QImage image = preview_image();
    if (image.isNull())
        return;
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Preview"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* scroll = new QScrollArea(&dialog);
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(image));
    scroll->setWidget(label);
    scroll->setBackgroundRole(QPalette::Dark);
    layout->addWidget(scroll);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(std::min(image.width() + 60, width()), std::min(image.height() + 80, height()));
    DialogSeam::exec(dialog);
}

void Designer::commit_pending_edits() {
    rename_selected();
    for (QDoubleSpinBox* box : m_properties->findChildren<QDoubleSpinBox*>())
        box->interpretText();
}

bool Designer::save() {
    commit_pending_edits();
    const TemplatePtr t = m_history.current();
    if (!t)
        return false;
    m_report.set_template(t);
    if (!m_report.save_to_file(m_report.template_path())) {
        m_report.set_template(m_saved);
        report_error(QStringLiteral("Cannot Save Template"), m_report.error_text());
        return false;
    }
    m_saved = t;
    m_history.mark_saved();
    update_title();
    m_status->setText(QStringLiteral("Saved ") + m_report.template_path());
    return true;
}

bool Designer::confirm_close() {
    commit_pending_edits();
    if (!m_history.modified())
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Template Designer"),
                    QStringLiteral("Save the changes to %1 before closing?")
                        .arg(QFileInfo(m_report.template_path()).fileName()),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    DialogSeam::exec(box, [&box](const DialogAnswer& a) {
        for (QAbstractButton* b : box.buttons())
            if (!a.button.isEmpty() && b->text().remove(QLatin1Char('&')) == a.button)
                b->click();
    });
    QMessageBox::StandardButton choice = box.standardButton(box.clickedButton());
    if (!box.clickedButton() && DialogSeam::armed())
        choice = DialogSeam::last_answer().accept ? QMessageBox::Save : QMessageBox::Cancel;
    if (choice == QMessageBox::Save)
        return save();
    return choice == QMessageBox::Discard;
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

void Designer::reject() {
    if (!confirm_close())
        return;
    // The report keeps the template as it was saved.
    m_report.set_template(m_saved);
    QDialog::reject();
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

bool run_designer(Report& report, QWidget* parent) {
    if (!report.has_template()) {
        // A template that could not be loaded is the engine's to report.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Cannot Open Template"),
                        report.error_text().isEmpty() ? QStringLiteral("No template is loaded.")
                                                      : report.error_text(),
                        QMessageBox::Ok, parent);
        DialogSeam::exec(box);
        return false;
    }
    Designer designer(report, parent);
    if (open_hook())
        QTimer::singleShot(0, &designer, [&designer] {
            if (open_hook())
                open_hook()(designer);
        });
    designer.exec();
    return true;
}

} // namespace report::designer
