#pragma once

// The template designer: a modal window on the template loaded into a report. It shows the
// page with its margins and a millimetre grid, the object list, the properties of the selected
// object and the report's variables by category; it adds, moves, resizes, edits and deletes
// objects with undo and redo, previews the page filled through the report's value callback, and
// saves the template file (Ctrl+S). Closing with unsaved changes asks first.
//
//   report::designer::run_designer(report, main_window);   // returns when the user closes it
//
// The preview fills the page through the report's value callback, or through `preview_values`
// when given: the program passes made-up values there (a sample payee and amount, today's date,
// the account's next number), since what its own callback answers between runs is a check
// already printed, or nothing before the first.

#include "report/Report.h"
#include "report/designer/TemplateEdits.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;

namespace report::designer {

class DesignerCanvas;
class ToolChoiceAction;

class Designer : public QDialog {
    Q_OBJECT
public:
    // Works on the report's loaded template; the report must have one.
    explicit Designer(Report& report, QWidget* parent = nullptr, ValueCallback preview_values = {});
    ~Designer() override;

    // Test seam: called with the designer once its window is open inside run_designer.
    static void set_open_hook(std::function<void(Designer&)> hook);

    const TemplatePtr& current_template() const;
    bool modified() const;
    DesignerCanvas* canvas() const { return m_canvas; }
    QTreeWidget* variable_tree() const { return m_variables; }
    QPlainTextEdit* text_editor() const { return m_text; }
    QListWidget* object_list() const { return m_objects; }
    QAction* action(const QString& object_name) const;

    // Commands of the tool bar and the keys, usable from code as well.
    bool save();
    void undo();
    void redo();
    int add_object(NewObject kind);
    void delete_selected();
    void select_object(const QString& name);
    void insert_variable(const QString& name);
    QImage preview_image(); // the page filled through the preview values
    void reject() override; // closing (Esc, the close box): asks before changes are dropped

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit_to(const QRect& area); // size and place within the screen's free area
    void share_width_with_page_view(int window_width);
    void build_actions();
    void build_layout();
    void build_property_panel(QWidget* panel);
    void add_place_rows(QFormLayout* form, QWidget* panel);
    void add_text_rows(QFormLayout* form, QWidget* panel);
    void add_font_rows(QFormLayout* form, QWidget* panel);
    void add_layout_rows(QFormLayout* form, QWidget* panel);
    void connect_property_edits();
    void show_page_summary(); // what the panel shows while no object is chosen
    void show_unknown_variables(const ReportObject* o);
    // Before a save: a question naming each text's unknown variable; false when the user
    // chooses not to save now.
    bool unknown_variables_accepted();
    QMessageBox::StandardButton ask(QMessageBox& box);
    void fill_variables();
    void fill_object_list();
    void show_template(); // after any change of the current template
    void load_properties();
    void commit(TemplatePtr next, const QString& merge_key = {});
    void edit_selected(const QString& key, const std::function<void(ReportObject&)>& change);
    void move_selected(int index, const QRectF& page_rect);
    void rename_selected();
    // Takes in what is typed but not yet confirmed (a name, a number), as leaving the box would.
    void commit_pending_edits();
    void show_preview();
    bool confirm_close();
    void update_title();
    void report_error(const QString& title, const QString& text);

    Report& m_report;
    ValueCallback m_preview_values;
    TemplatePtr m_saved; // what the report holds and the file has
    History m_history;
    bool m_loading_properties = false;

    DesignerCanvas* m_canvas = nullptr;
    QScrollArea* m_scroll = nullptr;
    QListWidget* m_objects = nullptr;
    QTreeWidget* m_variables = nullptr;
    QLabel* m_status = nullptr;
    ToolChoiceAction* m_zoom = nullptr;
    ToolChoiceAction* m_page = nullptr;

    // Property panel
    QWidget* m_properties = nullptr;
    QLabel* m_no_selection = nullptr;
    QWidget* m_object_fields = nullptr;
    QLabel* m_unknown = nullptr;
    QLineEdit* m_name = nullptr;
    QDoubleSpinBox* m_left = nullptr;
    QDoubleSpinBox* m_top = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QFontComboBox* m_font = nullptr;
    QDoubleSpinBox* m_font_size = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_underline = nullptr;
    QComboBox* m_halign = nullptr;
    QComboBox* m_valign = nullptr;
    QCheckBox* m_frame[4] = {};
    QDoubleSpinBox* m_frame_width = nullptr;
    QCheckBox* m_word_wrap = nullptr;
};

// Runs the designer modally on the report's loaded template and returns when it is closed.
// When the report has no template (its load failed) it says why and returns false.
bool run_designer(Report& report, QWidget* parent = nullptr, ValueCallback preview_values = {});

} // namespace report::designer
