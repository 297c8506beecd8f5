// The designer's property panel: the selected object's name, place, text, font, alignment,
// frame and word wrap, and the edits made through it.
#include "report/designer/Designer.h"

#include "report/designer/DesignerCanvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace report::designer {
namespace {

// Texts keep the template's CR LF line breaks; the editor shows plain line breaks.
QString editor_text(const QString& template_text) {
    // The result has the form toPlainText gives, so load_properties can compare the two directly:
    // "A\r\nB" becomes "A\nB".
    QString t = template_text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

// Expects plain line breaks, as the editor returns them. Text that already had CR LF would come
// out with a doubled CR.
QString template_text(const QString& editor) {
    QString t = editor;
    t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return t;
}

QDoubleSpinBox* mm_box(QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    // Wider than a sheet on purpose of typing freely: the limit that counts is applied by
    // move_selected, which brings the rectangle back onto the paper.
    box->setRange(-1000, 2000);
    box->setDecimals(2);
    box->setSingleStep(1);
    box->setSuffix(QStringLiteral(" mm"));
    // Without this, typing 120 would move the object to 1, then 12, then 120 mm. Now the value is
    // signalled on Enter, on leaving the box or on a step.
    box->setKeyboardTracking(false);
    return box;
}

} // namespace

void Designer::build_property_panel(QWidget* properties) {
    auto* column = new QVBoxLayout(properties);
    column->setContentsMargins(0, 0, 0, 0);
    // With no object chosen the panel says how to choose one and shows the page it is on.
    m_no_selection = new QLabel(properties);
    m_no_selection->setObjectName(QStringLiteral("noSelectionLabel"));
    m_no_selection->setWordWrap(true);
    m_no_selection->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_no_selection->setContentsMargins(9, 9, 9, 9);
    column->addWidget(m_no_selection);
    // Shares the column with the label above; load_properties shows one of the two and hides the
    // other.
    m_object_fields = new QWidget(properties);
    column->addWidget(m_object_fields);
    column->addStretch(1);
    auto* form = new QFormLayout(m_object_fields);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    add_place_rows(form, m_object_fields);
    add_text_rows(form, m_object_fields);
    add_font_rows(form, m_object_fields);
    add_layout_rows(form, m_object_fields);
    // Must come after the rows are added, since it connects the controls that they create.
    connect_property_edits();
}

// Name, place and size of the object, in millimetres from the paper's corner.
void Designer::add_place_rows(QFormLayout* form, QWidget* panel) {
    m_name = new QLineEdit(panel);
    m_name->setObjectName(QStringLiteral("nameEdit"));
    form->addRow(QStringLiteral("Name"), m_name);
    m_left = mm_box(panel);
    m_top = mm_box(panel);
    m_width = mm_box(panel);
    m_height = mm_box(panel);
    // Narrows the range mm_box has set: left and top may be typed as negative, a size may not.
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
}

// The text with its variable references, and the names among them the report does not have.
void Designer::add_text_rows(QFormLayout* form, QWidget* panel) {
    m_text = new QPlainTextEdit(panel);
    m_text->setObjectName(QStringLiteral("textEdit"));
    m_text->setUndoRedoEnabled(false); // the designer's own undo covers the text
    m_text->installEventFilter(this);
    m_text->setMinimumHeight(80);
    form->addRow(QStringLiteral("Text"), m_text);
    m_unknown = new QLabel(panel);
    m_unknown->setObjectName(QStringLiteral("unknownVariablesLabel"));
    m_unknown->setWordWrap(true);
    m_unknown->setStyleSheet(QStringLiteral("color: #C02020;"));
    // Stays hidden until show_unknown_variables has names to list.
    m_unknown->hide();
    form->addRow(QString(), m_unknown);
}

// Font family, size and style.
void Designer::add_font_rows(QFormLayout* form, QWidget* panel) {
    m_font = new QFontComboBox(panel);
    m_font->setObjectName(QStringLiteral("fontCombo"));
    // Sized by a short name, not by the longest family installed.
    m_font->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_font->setMinimumContentsLength(12);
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
}

// Alignment, frame and word wrap.
void Designer::add_layout_rows(QFormLayout* form, QWidget* panel) {
    m_halign = new QComboBox(panel);
    m_halign->setObjectName(QStringLiteral("hAlignCombo"));
    // The position in the list is the stored value: it is cast to HAlign on a change and set from
    // the object on loading. The items must keep the order of that enum; the vertical list below
    // depends on VAlign in the same way.
    m_halign->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right"),
                        QStringLiteral("Justify")});
    form->addRow(QStringLiteral("Horizontal"), m_halign);
    m_valign = new QComboBox(panel);
    m_valign->setObjectName(QStringLiteral("vAlignCombo"));
    m_valign->addItems({QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")});
    form->addRow(QStringLiteral("Vertical"), m_valign);

    auto* frame = new QWidget(panel);
    // Two sides a row keeps the panel narrow enough for a small screen.
    auto* frame_layout = new QGridLayout(frame);
    frame_layout->setContentsMargins(0, 0, 0, 0);
    // The order fixes the bits of frame_typ: side i is bit 1 << i, so Left is 1, Right 2, Top 4
    // and Bottom 8.
    const char* const sides[] = {"Left", "Right", "Top", "Bottom"};
    for (int i = 0; i < 4; ++i) {
        m_frame[i] = new QCheckBox(QLatin1String(sides[i]), frame);
        // Left and Right (0 and 1) land in the first row, Top and Bottom (2 and 3) in the second.
        frame_layout->addWidget(m_frame[i], i / 2, i % 2);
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
}

// Every control of the panel edits the chosen object as it changes (numbers once confirmed).
void Designer::connect_property_edits() {
    // Waits for Enter or the loss of focus, so a half-typed name is not checked against the other
    // objects.
    connect(m_name, &QLineEdit::editingFinished, this, [this] { rename_selected(); });
    auto geometry = [this] {
        if (m_loading_properties || m_canvas->selected() < 0)
            return;
        // A change in one box sends all four values, so they must all belong to the selected
        // object by then. The check above holds this back while load_properties is still filling
        // them.
        const QRectF r(to_px(m_left->value()), to_px(m_top->value()), to_px(m_width->value()),
                       to_px(m_height->value()));
        move_selected(m_canvas->selected(), r);
    };
    for (QDoubleSpinBox* box : {m_left, m_top, m_width, m_height})
        connect(box, &QDoubleSpinBox::valueChanged, this, geometry);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        // Runs at each change of the text, not only when the editor is left, so the template
        // follows the typing.
        const QString text = template_text(m_text->toPlainText());
        edit_selected(QStringLiteral("text"), [&](ReportObject& o) { o.text = text; });
    });
    connect(m_font, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        edit_selected(QStringLiteral("font"), [&](ReportObject& o) {
            o.font.family = f.family();
            // The object now has a font choice of its own; the size and style edits below clear
            // the flag as well.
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
            // Bit 8 has no check box here and is carried over. A style of 11 with Italic switched
            // off becomes (11 & 8) | 1 = 9.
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
                // Changes one side and leaves the others: switching Top on (i = 2) takes 3 to 7,
                // and switching it off takes 7 back to 3.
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

// Fills the panel from the selected object without causing edits. Two guards work together: the
// flag makes the edit methods return early, and blocked signals keep the controls from calling
// them at all.
void Designer::load_properties() {
    m_loading_properties = true;
    const TemplatePtr& t = m_history.current();
    const int index = m_canvas->selected();
    // An index past the end of the objects is treated as no selection, so a template with fewer
    // objects is not read out of bounds.
    const bool any = t && index >= 0 && size_t(index) < t->objects.size();
    m_object_fields->setVisible(any);
    m_no_selection->setVisible(!any);
    show_unknown_variables(any ? &t->objects[size_t(index)] : nullptr);
    if (!any)
        show_page_summary();
    // Takes nested widgets too, such as the check boxes inside the style and frame rows. The same
    // list is used for unblocking, so no control is left silent.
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
        // Setting the text again would throw away the cursor's place, so text that already matches
        // is left alone when the panel reloads during typing. For an object that is not a text the
        // editor is emptied.
        if (m_text->toPlainText() != editor_text(o.text) || !memo) {
            m_text->setPlainText(memo ? editor_text(o.text) : QString());
            m_text->moveCursor(QTextCursor::End); // variables are inserted after the text
        }
        for (QWidget* w :
             std::initializer_list<QWidget*>{m_text, m_font, m_font_size, m_bold, m_italic,
                                             m_underline, m_halign, m_valign, m_word_wrap})
            w->setEnabled(memo);
        m_font->setCurrentFont(QFont(o.font.family));
        // Shows the family named in the template even where it is not installed and the list has
        // no entry to select.
        m_font->setEditText(o.font.family);
        m_font_size->setValue(o.font.size_pt);
        m_bold->setChecked(o.font.style & 1);
        m_italic->setChecked(o.font.style & 2);
        m_underline->setChecked(o.font.style & 4);
        m_halign->setCurrentIndex(int(o.halign));
        m_valign->setCurrentIndex(int(o.valign));
        for (int i = 0; i < 4; ++i) {
            m_frame[i]->setChecked(o.frame_typ & (1 << i));
            // Frame sides can be set for texts and pictures, while the controls in the loop above
            // are for texts alone.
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
    // Cleared last, once the fields all show the same object.
    m_loading_properties = false;
}

void Designer::show_page_summary() {
    QString text = QStringLiteral("No object is chosen. Click an object on the page or in the "
                                  "Objects list to see and change its properties.");
    const TemplatePtr& t = m_history.current();
    const int page = m_canvas->page();
    if (t && page >= 0 && size_t(page) < t->pages.size()) {
        const Page& p = t->pages[size_t(page)];
        const auto mm = [](double v) { return QString::number(v, 'f', 1); };
        // The placeholders are filled lowest first over three calls: the page number takes %1, the
        // seven strings take %2 to %8, and the object count takes %9. Adding a value means keeping
        // that order.
        text += QStringLiteral("\n\nPage %1: %2 x %3 mm, %4\nMargins: left %5, top %6, right %7, "
                               "bottom %8 mm\nObjects: %9")
                    .arg(page + 1)
                    .arg(mm(p.paper_width_mm), mm(p.paper_height_mm),
                         p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"),
                         mm(p.left_mm), mm(p.top_mm), mm(p.right_mm), mm(p.bottom_mm))
                    .arg(objects_of_page(*t, page).size());
    }
    m_no_selection->setText(text);
}

void Designer::show_unknown_variables(const ReportObject* o) {
    // A null object gives an empty list, which hides the label and leaves its old text unused.
    const QStringList unknown = o ? unknown_variables(*o, m_report.variables()) : QStringList();
    m_unknown->setVisible(!unknown.isEmpty());
    if (unknown.isEmpty())
        return;
    // The outer brackets come from the message and the inner ones from the join, so the names A
    // and B read as [A], [B].
    m_unknown->setText((unknown.size() == 1
                            ? QStringLiteral("No variable is named [%1]: it prints nothing. ")
                            : QStringLiteral("No variables are named [%1]: they print nothing. "))
                           .arg(unknown.join(QStringLiteral("], ["))) +
                       QStringLiteral("Choose a name from the Variables list."));
    // The form lays rows out by their size hints, which take a wrapped label as wide as it
    // likes; its height at the text box's width keeps every line of it on screen.
    if (m_text->width() > 0)
        m_unknown->setMinimumHeight(m_unknown->heightForWidth(m_text->width()));
}

// The common path of the panel's edits, apart from place and size: it checks the selection,
// changes a copy and commits it. The change runs before this returns, so callers may capture their
// local variables by reference.
void Designer::edit_selected(const QString& key, const std::function<void(ReportObject&)>& change) {
    const int index = m_canvas->selected();
    const TemplatePtr& t = m_history.current();
    if (m_loading_properties || !t || index < 0 || size_t(index) >= t->objects.size())
        return;
    // The current template is shared with the history, so it is copied and not altered in place;
    // otherwise undo would bring back an object that already carries the change.
    auto next = std::make_shared<ReportTemplate>(*t);
    change(next->objects[size_t(index)]);
    // Done on the copy before the commit, so the template handed to the history is already laid
    // out with the change.
    next->relayout();
    // Joins the property and the object, as in "text:3", so that edits of another property or
    // another object carry a different key.
    commit(next, key + QLatin1Char(':') + QString::number(index));
}

void Designer::move_selected(int index, const QRectF& page_rect) {
    const TemplatePtr& t = m_history.current();
    if (!t || index < 0 || size_t(index) >= t->objects.size())
        return;
    // From here on only the rectangle kept on the paper counts, both for deciding whether anything
    // moved and for the edit itself.
    const QRectF kept = kept_on_paper(*t, index, page_rect);
    if (t->objects[size_t(index)].page_rect == kept) {
        // A value typed past the paper's edge that changes nothing shows the kept place again.
        if (kept != page_rect)
            load_properties();
        return;
    }
    // Moves pass no merge key, and the break before the commit sets each one apart from the edits
    // made earlier.
    m_history.break_merge();
    commit(with_page_rect(*t, index, kept));
}

void Designer::rename_selected() {
    const int index = m_canvas->selected();
    const TemplatePtr& t = m_history.current();
    if (m_loading_properties || !t || index < 0)
        return;
    // Spaces around the name are dropped first, so adding only those counts as no change.
    const QString name = m_name->text().trimmed();
    const QString old = t->objects[size_t(index)].name;
    if (name == old)
        return;
    const ReportObject* same = t->find(name);
    // Names must be filled in and unique, since objects are looked up by name. Finding the object
    // itself is not a clash.
    if (name.isEmpty() || (same && same != &t->objects[size_t(index)])) {
        report_error(QStringLiteral("Name Not Accepted"),
                     name.isEmpty() ? QStringLiteral("An object needs a name.")
                                    : QStringLiteral("Another object is named ") + name + '.');
        // Setting the text from code does not emit editingFinished, so putting the old name back
        // does not start another rename.
        m_name->setText(old);
        return;
    }
    edit_selected(QStringLiteral("name"), [&](ReportObject& o) { o.name = name; });
}

// Save and close call this because a shortcut can start them while the cursor is still in a field.
// The name and the numbers are otherwise taken only on Enter or on leaving the field; the other
// controls commit as they change.
void Designer::commit_pending_edits() {
    rename_selected();
    // interpretText makes a box read what has been typed, and a new value then goes through
    // valueChanged like any confirmed one.
    for (QDoubleSpinBox* box : m_properties->findChildren<QDoubleSpinBox*>())
        box->interpretText();
}

} // namespace report::designer
