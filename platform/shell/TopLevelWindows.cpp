#include "shell/TopLevelWindows.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

QWidget* find_top_level_window(const QString& caption) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == caption)
            return w;
    }
    return nullptr;
}

void show_window(QWidget* window) {
    if (window)
        window->show();
}

QWidget* application_main_window() {
    if (QWidget* w = QApplication::activeWindow())
        return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QDialog*>(w))
            return w;
    return nullptr;
}
