#include "shell/DialogPlacement.h"

#include "shell/TopLevelWindows.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// The frame's extra size around the client area; zero before a window manager decorated it.
QMargins frame_margins(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

// Where a dialog, about to be shown by the program, is placed; a window that comes back from
// being minimised keeps its place.
class OpenerPlacement : public QObject {
public:
    explicit OpenerPlacement(QWidget* dialog) : QObject(dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_dialog && event->type() == QEvent::Show && !event->spontaneous())
            place_over(m_dialog, opener());
        return QObject::eventFilter(watched, event);
    }

private:
    const QWidget* opener() const {
        if (const QWidget* parent = m_dialog->parentWidget())
            return parent->window();
        const QWidget* active = QApplication::activeWindow();
        if (active && active != m_dialog)
            return active;
        return application_main_window();
    }

    QWidget* m_dialog;
};

} // namespace

QPoint centred_frame_position(const QRect& opener_frame, const QSize& dialog_frame,
                              const QRect& available) {
    QPoint corner =
        opener_frame.center() - QPoint(dialog_frame.width() / 2, dialog_frame.height() / 2);
    // The right and bottom edges first, then the left and top: a dialog too large for the free
    // area keeps its title bar reachable.
    corner.setX(std::min(corner.x(), available.x() + available.width() - dialog_frame.width()));
    corner.setY(std::min(corner.y(), available.y() + available.height() - dialog_frame.height()));
    corner.setX(std::max(corner.x(), available.x()));
    corner.setY(std::max(corner.y(), available.y()));
    return corner;
}

void place_over(QWidget* dialog, const QWidget* opener) {
    if (!opener || opener == dialog || !opener->isVisible())
        return;
    opener = opener->window();
    QScreen* screen = opener->screen();
    if (!screen)
        return;
    QMargins margins = frame_margins(dialog);
    if (margins.isNull())
        margins = frame_margins(opener);
    const QSize frame = dialog->size().grownBy(margins);
    const QPoint corner =
        centred_frame_position(opener->frameGeometry(), frame, screen->availableGeometry());
    // The client area is placed, not the frame: before a window is first shown the toolkit does
    // not know its frame, and would take a frame position for the client's (on X11 the title
    // bar would then stand above the place meant, even off the screen).
    dialog->setGeometry(QRect(corner + QPoint(margins.left(), margins.top()), dialog->size()));
}

void keep_over_opener(QWidget* dialog) {
    dialog->installEventFilter(new OpenerPlacement(dialog));
}
