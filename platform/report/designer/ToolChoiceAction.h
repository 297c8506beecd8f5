#pragma once

// A choice of the designer's tool bar (zoom, page) that stays reachable when the tool bar is
// too narrow for it. In the tool bar it is a label and a combo box; in the tool bar's overflow
// menu, where a widget cannot go, it is a submenu of the same choices. Every copy shows the
// one current choice.
//
//   auto* zoom = new ToolChoiceAction("Zoom", "zoomCombo", this);
//   zoom->add_choice("100%", 1.0);
//   tool_bar->addAction(zoom);

#include <QVariant>
#include <QWidgetAction>

class QActionGroup;
class QMenu;

namespace report::designer {

class ToolChoiceAction : public QWidgetAction {
    Q_OBJECT
public:
    // `label` names the choice beside its combo box and in the overflow menu; the combo boxes
    // made for tool bars take `combo_name` as their object name.
    ToolChoiceAction(const QString& label, const QString& combo_name, QObject* parent);
    ~ToolChoiceAction() override;

    void add_choice(const QString& text, const QVariant& data);
    int count() const { return int(m_data.size()); }
    int current_index() const { return m_current; }
    QVariant current_data() const;
    // Makes choice `index` current everywhere; says so through current_index_changed when it
    // changed.
    void set_current_index(int index);

signals:
    void current_index_changed(int index);

protected:
    // A combo box for a tool bar; nothing for a menu, which then shows the submenu.
    QWidget* createWidget(QWidget* parent) override;

private:
    QString m_combo_name;
    QList<QVariant> m_data;
    QMenu* m_menu;
    QActionGroup* m_group;
    int m_current = -1;
};

} // namespace report::designer
