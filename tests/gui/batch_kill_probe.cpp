// Starts the program on the data folder the test made and presses "Run Template With CSV File"
// once, as a user would, printing "start" before the press and "done" after it. The test kills
// it while the run prints and starts it again, as a user restarts a program that died.
#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "MymessageFMX.h"
#include "Program.h"
#include "WindowTestAccess.h"
#include "ui_MainUnit.h"

#include "report/DialogSeam.h"

#include <QApplication>
#include <QTest>
#include <cstdio>

namespace {

void say(const char* what) {
    std::printf("%s\n", what);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Ledgerwick");
    // A box would stop the run; every box is answered and reported, none is expected.
    BoxSeam::arm();
    report::DialogSeam::arm();
    reset_state();
    create_forms();
    MainForm->show();
    MainForm->activateWindow();
    if (!QTest::qWaitForWindowActive(MainForm))
        return 3;
    say("start");
    QTest::mouseClick(WindowTestAccess::ui(MainForm)->RunBatchButton, Qt::LeftButton);
    for (const ShownBox& box : BoxSeam::shown())
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(box.title), qPrintable(box.text));
    if (!BoxSeam::shown().isEmpty())
        return 5;
    say("done");
    return 0;
}
