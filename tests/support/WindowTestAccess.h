#pragma once

// Tests drive a window's own controls the way a user does. A window whose controls are its
// own (its `ui` private) names this struct its friend, so the tests, and nothing in the
// program, reach them: WindowTestAccess::ui(ExportForm3)->FilterButton.
struct WindowTestAccess {
    template <class Window> static auto* ui(Window* window) { return window->ui; }
};
