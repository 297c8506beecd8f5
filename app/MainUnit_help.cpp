// The main window's help button and the call-up of a crash report from the "Settings" tab.
#include "MainUnit.h"

#include "Help1Unit.h"
#include "ui_MainUnit.h"

#include <QMouseEvent>
#include <stdexcept>

namespace {

// Hands the mouse releases of one widget to a handler (a QLabel has no signal for them). The
// handler runs as its own event, just after the release: an exception it raises then reaches
// the crash reporter straight from the event loop instead of unwinding through the toolkit's
// mouse delivery, which does not clean up after exceptions.
class MouseUpFilter : public QObject {
public:
    using Handler = std::function<void(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)>;
    MouseUpFilter(QObject* watched, Handler handler)
        : QObject(watched), m_handler(std::move(handler)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* e = static_cast<QMouseEvent*>(event);
            QMetaObject::invokeMethod(
                this,
                [this, watched, button = e->button(), modifiers = e->modifiers(),
                 at = e->position().toPoint()] { m_handler(watched, button, modifiers, at); },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    Handler m_handler;
};

} // namespace

void TMainForm::wire_help_handlers() {
    connect(ui->HelpBatchButton, &QPushButton::clicked, this, [this] { HelpBatchButtonClick(); });
    new MouseUpFilter(ui->UserDataFolderLabel, [this](QObject* sender, Qt::MouseButton button,
                                                      Qt::KeyboardModifiers modifiers, QPoint at) {
        UserDataFolderLabelMouseUp(sender, button, modifiers, at.x(), at.y());
    });
}

void TMainForm::HelpBatchButtonClick() {
    if (HelpForm)
        HelpForm->show_help_for_tab(ui->TabControl1->currentWidget()->property("Tag").toInt());
}

void TMainForm::UserDataFolderLabelMouseUp(QObject*, Qt::MouseButton Button,
                                           Qt::KeyboardModifiers Shift, int, int) {
    // Ctrl + left click calls up a crash report with the computer's diagnostic values.
    if (Button == Qt::LeftButton && (Shift & Qt::ControlModifier))
        throw std::runtime_error("Computer Info");
}
