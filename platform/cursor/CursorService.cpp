#include "CursorService.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

struct Registry {
    std::shared_ptr<IFMXCursorService> service;
    bool ever_registered = false;
};

Registry& registry() {
    static Registry r;
    return r;
}

QGuiApplication* gui_app() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

} // namespace

Qt::CursorShape cursor_shape(TCursor cursor) {
    switch (cursor) {
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait:
        return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag:
        return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo:
        return Qt::ForbiddenCursor;
    case crHSplit:
        return Qt::SplitHCursor;
    case crVSplit:
        return Qt::SplitVCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crHelp:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crSizeAll:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void QtCursorService::SetCursor(TCursor ACursor) {
    QGuiApplication* app = gui_app();
    if (!app)
        return;
    if (m_app != app) {
        // A new application object: whatever we pushed went with the old one.
        m_app = app;
        m_pushed = false;
    }
    if (ACursor == crDefault) {
        if (m_pushed)
            QGuiApplication::restoreOverrideCursor();
        m_pushed = false;
    } else if (m_pushed) {
        QGuiApplication::changeOverrideCursor(QCursor(cursor_shape(ACursor)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(cursor_shape(ACursor)));
        m_pushed = true;
    }
    m_current = ACursor;
}

TCursor QtCursorService::GetCursor() {
    if (!gui_app() || m_app != gui_app())
        return crDefault;
    return m_current;
}

std::shared_ptr<IFMXCursorService> platform_cursor_service() {
    return registry().service;
}

void register_cursor_service(std::shared_ptr<IFMXCursorService> service) {
    registry().service = std::move(service);
    registry().ever_registered = true;
}

void unregister_cursor_service() {
    registry().service.reset();
}

void register_toolkit_cursor_service() {
    if (registry().ever_registered || !gui_app())
        return;
    register_cursor_service(std::make_shared<QtCursorService>());
}
