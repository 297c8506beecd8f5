#pragma once

// Tests drive a window's own controls the way a user does. A window whose controls are its
// own (its `ui` private) names this struct its friend, so the tests, and nothing in the
// program, reach them: WindowTestAccess::ui(ExportForm3)->FilterButton.
struct WindowTestAccess {
    template <class Window> static auto* ui(Window* window) { return window->ui; }
    // The further check numbers the main window's page asked for while it was prepared.
    template <class Window> static auto& page_extra_numbers(Window* window) {
        return window->m_page_extra_numbers;
    }
};
