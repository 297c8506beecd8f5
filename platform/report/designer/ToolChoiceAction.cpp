#include "report/designer/ToolChoiceAction.h"

#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

namespace report::designer {

ToolChoiceAction::ToolChoiceAction(const QString& label, const QString& combo_name, QObject* parent)
    : QWidgetAction(parent), m_combo_name(combo_name), m_menu(new QMenu(label)),
      m_group(new QActionGroup(this)) {
    setText(label);
    setMenu(m_menu);
    m_group->setExclusive(true);
    connect(m_group, &QActionGroup::triggered, this,
            [this](QAction* chosen) { set_current_index(m_group->actions().indexOf(chosen)); });
}

// An action never owns its menu.
ToolChoiceAction::~ToolChoiceAction() {
    delete m_menu;
}

void ToolChoiceAction::add_choice(const QString& text, const QVariant& data) {
    m_data << data;
    QAction* item = m_menu->addAction(text);
    item->setCheckable(true);
    m_group->addAction(item);
    for (QWidget* widget : createdWidgets())
        if (auto* combo = widget->findChild<QComboBox*>())
            combo->addItem(text);
    if (m_current < 0)
        set_current_index(0);
}

QVariant ToolChoiceAction::current_data() const {
    return m_current >= 0 ? m_data[m_current] : QVariant();
}

void ToolChoiceAction::set_current_index(int index) {
    if (index < 0 || index >= count() || index == m_current)
        return;
    m_current = index;
    m_group->actions()[index]->setChecked(true);
    for (QWidget* widget : createdWidgets())
        if (auto* combo = widget->findChild<QComboBox*>())
            combo->setCurrentIndex(index);
    emit current_index_changed(index);
}

QWidget* ToolChoiceAction::createWidget(QWidget* parent) {
    if (!qobject_cast<QToolBar*>(parent))
        return nullptr;
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("  ") + text() + QLatin1Char(' '), box);
    auto* combo = new QComboBox(box);
    combo->setObjectName(m_combo_name);
    label->setBuddy(combo);
    for (QAction* item : m_group->actions())
        combo->addItem(item->text());
    combo->setCurrentIndex(m_current);
    connect(combo, &QComboBox::currentIndexChanged, this,
            [this](int index) { set_current_index(index); });
    row->addWidget(label);
    row->addWidget(combo);
    return box;
}

} // namespace report::designer
