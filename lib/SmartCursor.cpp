#include "SmartCursor.h"

TSmartCursor::TSmartCursor() {
    // Normally done when the application object was made; this also makes sure the program's
    // service is linked in wherever a guard is used.
    install_cursor_service();
    cs = platform_cursor_service();
    if (cs) {
        Cursor = cs->GetCursor();
        cs->SetCursor(crHourGlass);
    }
}

TSmartCursor::~TSmartCursor() {
    if (cs)
        cs->SetCursor(Cursor);
}

ISmartCursor TSmartCursor::HourGlass() {
    return std::make_shared<TSmartCursor>();
}
