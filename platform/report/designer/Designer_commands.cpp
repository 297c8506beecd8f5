// The designer's commands: undo and redo, new and deleted objects, variables into texts,
// preview, save and the question before closing.
#include "report/designer/Designer.h"

#include "report/DialogSeam.h"
#include "report/designer/DesignerCanvas.h"
#include "report/designer/ToolChoiceAction.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace report::designer {

// Turns the user's commands into steps of the template history. Adding or deleting an object
// builds a new template from the current one and passes it to commit, which records it and
// refreshes the display; undo and redo move through that history instead. The report itself is
// lent an edited template for a preview or a save, and goes back to m_saved when the preview ends,
// the save fails or the designer is closed. Save and close first flush values still being typed,
// so that the history holds them before it is written or asked whether it was modified.
void Designer::commit(TemplatePtr next, const QString& merge_key) {
    if (!next)
        return;
    m_history.commit(std::move(next), merge_key);
    show_template();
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

// Returns the index of the new object, or -1 with the history unchanged when there is no template,
// the picture is not chosen or cannot be read, or the object is refused.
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
        QString why;
        picture = read_picture_file(dialog.selectedFiles().constFirst(), why);
        if (picture.isNull()) {
            report_error(QStringLiteral("Cannot Read Picture"), why);
            return -1;
        }
    }
    // New objects appear in the middle of what the page shows, on the grid.
    const QRect view = m_scroll->viewport()->rect().translated(
        m_scroll->horizontalScrollBar()->value(), m_scroll->verticalScrollBar()->value());
    // The scroll offsets move the viewport's rectangle into canvas coordinates, and to_page then
    // turns its centre into page pixels. That point becomes the new object's top left corner, not
    // its middle.
    QPointF at = m_canvas->to_page(view.center());
    const Page& page = t->pages[size_t(m_canvas->page())];
    at.setX(std::clamp(at.x(), 0.0, page.paper_width_mm * kPixelsPerMm - to_px(50)));
    at.setY(std::clamp(at.y(), 0.0, page.paper_height_mm * kPixelsPerMm - to_px(20)));
    // Rounds to whole millimetres whether or not snapping is on: a corner at 83.4 mm goes to 83
    // mm.
    at = QPointF(to_px(std::round(to_mm(at.x()))), to_px(std::round(to_mm(at.y()))));
    // Indexed by the value of kind, so the stems must stay in the order of NewObject, and a new
    // kind needs a stem here.
    static const char* const stems[] = {"Memo", "Line", "Shape", "Picture"};
    const QString name = unique_name(*t, QLatin1String(stems[int(kind)]));
    QSizeF size;
    switch (kind) {
    case NewObject::Text:
        size = QSizeF(to_px(50), to_px(6));
        break;
    case NewObject::Line:
        // A height of zero makes the new line horizontal.
        size = QSizeF(to_px(50), 0);
        break;
    case NewObject::Rectangle:
        size = QSizeF(to_px(40), to_px(20));
        break;
    case NewObject::Picture: {
        size = QSizeF(to_px(30), to_px(20));
        // Fits the picture into 30 by 20 mm without distorting it: one of 1200 by 600 pixels
        // becomes 30 by 15 mm.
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
    // The selection works with indices, so the object is found again by its unique name and its
    // distance from the start of the array is taken. It can be selected only after the commit, as
    // the earlier template does not hold it.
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
    // Cleared before the commit, because an index counts the objects of one template: kept over
    // the deletion, it could name another object or none.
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
        m_page->set_current_index(page);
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
    // Typing into the editor rather than changing the template here lets the editor's textChanged
    // signal make the edit, the same way as a key press. The text goes in at the cursor and
    // replaces any selected text.
    m_text->insertPlainText(QLatin1Char('[') + name + QLatin1Char(']'));
    m_text->setFocus();
}

QImage Designer::preview_image() {
    const TemplatePtr& t = m_history.current();
    if (!t)
        return {};
    m_report.set_template(t);
    // Kept so that the report gets its own callback back after m_preview_values has stood in for
    // it.
    const ValueCallback own = m_report.value_callback();
    if (m_preview_values)
        m_report.set_value_callback(m_preview_values);
    const bool prepared = m_report.prepare();
    QImage image;
    if (prepared && m_report.prepared_page_count() > m_canvas->page()) {
        const QSizeF mm = m_report.page_size_mm(m_canvas->page());
        image = QImage(QSize(qRound(mm.width() * kPixelsPerMm), qRound(mm.height() * kPixelsPerMm)),
                       QImage::Format_RGB32);
        // 96 dots in 0.0254 m make 3779.5, rounded to 3780 dots a metre. Fonts given in points are
        // sized by this resolution when painted on the image.
        image.setDotsPerMeterX(qRound(96 / 0.0254));
        image.setDotsPerMeterY(qRound(96 / 0.0254));
        // A new QImage holds uninitialised pixels, so the paper has to be painted before the page.
        image.fill(Qt::white);
        QPainter painter(&image);
        m_report.render_page(m_canvas->page(), painter);
    }
    // Read before the callback and the template are put back, so that those calls cannot change
    // the message.
    const QString why = m_report.error_text();
    m_report.set_value_callback(own);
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
    // An image of 794 by 1123 pixels asks for 854 by 1203, but the dialog gets no larger than the
    // designer; the scroll area reaches the rest.
    dialog.resize(std::min(image.width() + 60, width()), std::min(image.height() + 80, height()));
    DialogSeam::exec(dialog);
}

// Needs a current template, which save checks before calling. False means the save is to stop,
// with the first object concerned selected.
bool Designer::unknown_variables_accepted() {
    const std::vector<UnknownReference> unknown =
        unknown_references(*m_history.current(), m_report.variables());
    if (unknown.empty())
        return true;
    QString list;
    // Passing both names in one call keeps a percent sign inside the object's name from being
    // taken for the second placeholder.
    for (const UnknownReference& u : unknown)
        list += QStringLiteral("\n    %1: [%2]").arg(u.object, u.name);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Unknown Variables"),
                    QStringLiteral("These texts name variables the program does not have, so they "
                                   "print nothing there:%1\n\nSave the template anyway?")
                        .arg(list),
                    QMessageBox::Save | QMessageBox::Cancel, this);
    // Saving is what was asked for, and a name may be meant for a custom item not yet named.
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    if (ask(box) == QMessageBox::Save)
        return true;
    select_object(unknown.front().object);
    return false;
}

QMessageBox::StandardButton Designer::ask(QMessageBox& box) {
    DialogSeam::exec(box, [&box](const DialogAnswer& a) {
        for (QAbstractButton* b : box.buttons())
            if (!a.button.isEmpty() && b->text().remove(QLatin1Char('&')) == a.button)
                b->click();
    });
    QMessageBox::StandardButton choice = box.standardButton(box.clickedButton());
    // An armed seam may answer without naming a button. Its accept flag then picks the default or
    // the escape button, so a box passed here needs both set; the two callers use Save and Cancel.
    if (!box.clickedButton() && DialogSeam::armed())
        choice = DialogSeam::last_answer().accept
                     ? box.standardButton(static_cast<QAbstractButton*>(box.defaultButton()))
                     : box.standardButton(box.escapeButton());
    return choice;
}

bool Designer::save() {
    commit_pending_edits();
    const TemplatePtr t = m_history.current();
    if (!t || !unknown_variables_accepted())
        return false;
    m_report.set_template(t);
    if (!m_report.save_to_file(m_report.template_path())) {
        // Only the report steps back to the saved template. The edits stay in the history, still
        // unsaved, and the save can be tried again.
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
    const QMessageBox::StandardButton choice = ask(box);
    // A save that fails or is cancelled at the unknown variables returns false here, which keeps
    // the designer open.
    if (choice == QMessageBox::Save)
        return save();
    return choice == QMessageBox::Discard;
}

// QDialog brings both the Escape key and the window's close button here, so neither gets past the
// question.
void Designer::reject() {
    if (!confirm_close())
        return;
    // The report keeps the template as it was saved.
    m_report.set_template(m_saved);
    QDialog::reject();
}

} // namespace report::designer
