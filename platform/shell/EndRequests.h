#pragma once

#include <functional>

class QObject;

// A desktop asks a program to end with a signal: SIGTERM when the session logs out or the
// machine shuts down, SIGHUP when its terminal goes, SIGINT for Ctrl+C in that terminal. By
// default each one ends the process on the spot, and whatever the user changed since the last
// save is lost. Here the signal is only noted by its handler, and `on_end` runs in the event
// loop (owned by `context`) once it gets there, so it may save as closing the window does.
// After `on_end` returns, the process ends by that same signal, as it would have without it,
// so whoever sent it sees the usual outcome.
void handle_end_requests(QObject* context, std::function<void(int signal)> on_end);
