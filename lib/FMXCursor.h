#pragma once

#include "cursor/CursorService.h"

#include <memory>

// The program's own cursor service. The program's start-up installs it once the application
// object exists (in place of the toolkit's service, which it then passes every request on to),
// so one forced cursor can override every cursor request of the whole program.

// 0 when no cursor is forced; otherwise the cursor every request shows. (So the default cursor
// itself cannot be forced.)
extern TCursor forced_cursor;

class TWinCursorService : public IFMXCursorService {
public:
    void SetCursor(TCursor ACursor) override;
    TCursor GetCursor() override;
};

// Registers the toolkit's service, then puts a TWinCursorService in the registry's place,
// keeping the toolkit's service (or none) to pass requests on to. Called by the program's
// start-up once the application object exists; later calls (and calls before the application
// object exists) do nothing.
void install_cursor_service();
// Lets go of the toolkit's service; the program's service stays registered.
void finalize_cursor_service();
// The toolkit's service that requests are passed on to (none when there was none).
std::shared_ptr<IFMXCursorService> saved_cursor_service();
