#include "FMXCursor.h"

#include <QCoreApplication>

TCursor forced_cursor = crDefault;

namespace {

std::shared_ptr<IFMXCursorService>& saved() {
    static std::shared_ptr<IFMXCursorService> s;
    return s;
}

bool& installed() {
    static bool done = false;
    return done;
}

} // namespace

void TWinCursorService::SetCursor(TCursor ACursor) {
    if (forced_cursor != crDefault)
        ACursor = forced_cursor;
    if (const auto& toolkit = saved())
        toolkit->SetCursor(ACursor);
}

TCursor TWinCursorService::GetCursor() {
    const auto& toolkit = saved();
    return toolkit ? toolkit->GetCursor() : crDefault;
}

void install_cursor_service() {
    if (installed() || !QCoreApplication::instance())
        return;
    installed() = true;
    // The toolkit's service goes in first, as the platform registers it with the application.
    register_toolkit_cursor_service();
    auto own = std::make_shared<TWinCursorService>();
    saved() = platform_cursor_service();
    unregister_cursor_service();
    register_cursor_service(own);
}

void finalize_cursor_service() {
    saved().reset();
}

std::shared_ptr<IFMXCursorService> saved_cursor_service() {
    return saved();
}
