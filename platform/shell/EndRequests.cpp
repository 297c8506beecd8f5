#include "shell/EndRequests.h"

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written by the signal handler, read by the event loop: the only work safe in a handler is
// a write(2) of the signal's number.
int end_request_fds[2] = {-1, -1};

void note_end_request(int signal) {
    const int saved_errno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(end_request_fds[1], &number, 1);
    errno = saved_errno;
}

void end_by(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    // A signal whose default is to go on (should one ever be routed here) ends the process too.
    std::_Exit(128 + signal);
}

} // namespace

void handle_end_requests(QObject* context, std::function<void(int)> on_end) {
    if (end_request_fds[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, end_request_fds) != 0)
        return;
    auto* notifier = new QSocketNotifier(end_request_fds[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [notifier, on_end = std::move(on_end)] {
                         unsigned char number = 0;
                         if (::read(end_request_fds[0], &number, 1) != 1)
                             return;
                         // A second request while the first is being served ends the process
                         // at once: the user (or the system) is not waiting for it any more.
                         notifier->setEnabled(false);
                         const int signal = number;
                         for (int s : {SIGTERM, SIGHUP, SIGINT})
                             std::signal(s, SIG_DFL);
                         on_end(signal);
                         end_by(signal);
                     });
    struct sigaction action {};
    action.sa_handler = note_end_request;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(s, &action, nullptr);
}
