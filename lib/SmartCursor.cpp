#include "SmartCursor.h"

TSmartCursor::TSmartCursor() {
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
