#pragma once

#include "FMXCursor.h"

#include <memory>

class TSmartCursor;
// A shared wait-cursor guard: the hourglass shows while any copy of it lives.
using ISmartCursor = std::shared_ptr<TSmartCursor>;

// Shows the hourglass when made and, when it goes, brings back the cursor that was in force
// when it was made (even when something changed the cursor in between). Guards keep no shared
// stack: two guards released in the order they were made leave the hourglass, because the
// second one saw the hourglass.
class TSmartCursor {
public:
    TSmartCursor();
    ~TSmartCursor();
    TSmartCursor(const TSmartCursor&) = delete;
    TSmartCursor& operator=(const TSmartCursor&) = delete;

    // Keep the result in a local for as long as the wait cursor should show.
    [[nodiscard]] static ISmartCursor HourGlass();

private:
    std::shared_ptr<IFMXCursorService> cs;
    TCursor Cursor = crDefault;
};
