#include "shell/WindowMenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

WindowMenu::WindowMenu(QWidget* window) : QObject(window), m_window(window) {
    m_menu = new QMenu(window);
    m_menu->setObjectName("WindowMenu");
    append_item(SC_RESTORE, "Restore");
    append_item(SC_MINIMIZE, "Minimise");
    append_item(SC_CLOSE, "Close");
    auto* shortcut = new QShortcut(QKeySequence("Alt+Space"), window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &WindowMenu::popup);
}

void WindowMenu::append_separator() {
    m_menu->addSeparator();
}

void WindowMenu::append_item(int command, const QString& text) {
    QAction* action = m_menu->addAction(text);
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { send_command(command); });
}

void WindowMenu::open_on_right_click(QWidget* widget) {
    widget->setContextMenuPolicy(Qt::DefaultContextMenu);
    widget->installEventFilter(this);
}

void WindowMenu::open_from_button(QAbstractButton* button) {
    connect(button, &QAbstractButton::clicked, this, [this, button] { popup_under(button); });
}

void WindowMenu::popup_under(const QWidget* widget) {
    const int left = widget->width() - m_menu->sizeHint().width();
    m_menu->popup(widget->mapToGlobal(QPoint(left, widget->height())));
}

void WindowMenu::popup() {
    m_menu->popup(m_window->mapToGlobal(QPoint(0, 0)));
}

bool WindowMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        auto* e = static_cast<QContextMenuEvent*>(event);
        m_menu->popup(e->globalPos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

WindowMenu::CommandHandler WindowMenu::install_handler(CommandHandler handler) {
    CommandHandler previous = std::move(m_handler);
    m_handler = std::move(handler);
    return previous;
}

void WindowMenu::send_command(int command) {
    if (m_handler)
        m_handler(command);
    else
        default_command(command);
}

void WindowMenu::default_command(int command) {
    switch (command) {
    case SC_RESTORE:
        m_window->showNormal();
        m_window->raise();
        m_window->activateWindow();
        break;
    case SC_MINIMIZE:
        m_window->showMinimized();
        break;
    case SC_CLOSE:
        m_window->close();
        break;
    default:
        break;
    }
}
