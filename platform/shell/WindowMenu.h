#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAbstractButton;
class QMenu;
class QWidget;

// Stand-in for a window's system menu and its window procedure: an in-window menu opened by
// Alt+Space (and by a right-click on widgets registered for it) that starts with Restore,
// Minimise and Close. Choosing an item sends its command id through the installed command
// handler; a handler that wants the standard behaviour calls default_command().
class WindowMenu : public QObject {
    Q_OBJECT
public:
    static constexpr int SC_RESTORE = 0xF120;
    static constexpr int SC_MINIMIZE = 0xF020;
    static constexpr int SC_CLOSE = 0xF060;

    using CommandHandler = std::function<void(int command)>;

    explicit WindowMenu(QWidget* window);

    QMenu* menu() const { return m_menu; }
    QWidget* window() const { return m_window; }

    void append_separator();
    void append_item(int command, const QString& text);
    // Opens the menu on a right-click anywhere on the given widget.
    void open_on_right_click(QWidget* widget);
    // Opens the menu under the given button when it is pressed (by the mouse or the keyboard):
    // the visible way to the menu, where a window manager keeps Alt+Space for its own menu.
    void open_from_button(QAbstractButton* button);
    void popup();
    // Opens the menu just below the widget, its right edge at the widget's right edge.
    void popup_under(const QWidget* widget);

    // Installs a handler for every command and returns the one it replaces (null: default).
    CommandHandler install_handler(CommandHandler handler);
    // Sends a command as if its item had been chosen.
    void send_command(int command);
    // What the window does with a command nobody else serves.
    void default_command(int command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QMenu* m_menu;
    CommandHandler m_handler;
};
