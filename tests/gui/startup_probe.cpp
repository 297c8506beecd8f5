// The program's real start-up, linked as the `ledgerwick` executable is: main calls run_program
// and nothing else of the program. A check runs once the event loop has started, prints what it
// found on one line and closes the main window, which ends the program. The check reaches the
// cursor service only through the platform's registry, so it links nothing of the library's
// cursor units that the program itself would not.
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "Program.h"

#include "cursor/CursorService.h"

#include <QGuiApplication>
#include <QTimer>
#include <cstdio>

namespace {

bool wait_cursor_shown() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

void check_once_running() {
    // Boxes that the start-up shows in an empty test home answer themselves.
    BoxSeam::arm();
    QTimer::singleShot(0, [] {
        const std::shared_ptr<IFMXCursorService> service = platform_cursor_service();
        const bool program = service && !dynamic_cast<QtCursorService*>(service.get());
        bool passed_on = false;
        if (service) {
            service->SetCursor(crHourGlass);
            passed_on = wait_cursor_shown();
            service->SetCursor(crDefault);
            passed_on = passed_on && !QGuiApplication::overrideCursor();
        }
        std::printf("cursor service:%s%s\n", program ? " program" : "",
                    passed_on ? " passes on" : "");
        std::fflush(stdout);
        MainForm->close();
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(check_once_running)

int main(int argc, char** argv) {
    return run_program(argc, argv);
}
