// The program's real start-up, as the `ledgerwick` executable runs it. Once the event loop runs,
// it changes a setting and an account field the way the user's clicks and typing do, says
// "changed" on one line, and waits for the test to ask it to end with a signal.
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "Program.h"
#include "WindowTestAccess.h"
#include "ui_MainUnit.h"

#include <QTimer>
#include <cstdio>

namespace {

void change_then_wait() {
    // Boxes that the start-up shows in an empty test home answer themselves.
    BoxSeam::arm();
    // Edits count once the window has been activated: start-up has loaded what it shows.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll] {
        if (!MainForm || !state().activated_once)
            return;
        poll->deleteLater();
        WindowTestAccess::ui(MainForm)->YearFirstRadio->click();
        WindowTestAccess::ui(MainForm)->NameEdit->setText("Renamed Bakery");
        std::printf("changed\n");
        std::fflush(stdout);
    });
    poll->start(10);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(change_then_wait)

int main(int argc, char** argv) {
    return run_program(argc, argv);
}
