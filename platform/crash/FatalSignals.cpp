// Fatal signals: the report is written to a file with nothing but write(2) and friends.
//
// Everything a report needs is formatted ahead, whenever a value changes, into one of two
// fixed buffers; the buffer in use is switched atomically, so a signal always finds a whole
// text. The handler only adds the time (plain arithmetic) and the signal's name.
#include "crash/CrashReporterState.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

struct PreparedReport {
    char folder[4096];
    size_t folder_len;
    char app[128];
    size_t app_len;
    char head[1024]; // title and version
    size_t head_len;
    char note[1024]; // an error line known before the signal (an uncaught exception)
    size_t note_len;
    char tail[12288]; // the custom fields
    size_t tail_len;
};

PreparedReport g_prepared[2];
std::atomic<int> g_active{0};
QString g_note;

void copy_text(char* to, size_t capacity, size_t& length, const QByteArray& text) {
    length = std::min(static_cast<size_t>(text.size()), capacity);
    std::memcpy(to, text.constData(), length);
}

// Async-signal-safe helpers: no allocation, no locale, no stdio.
struct Out {
    char* buf;
    size_t cap;
    size_t len = 0;
    void add(const char* s, size_t n) {
        n = std::min(n, cap - len);
        std::memcpy(buf + len, s, n);
        len += n;
    }
    void add(const char* s) { add(s, std::strlen(s)); }
    void number(long long v, int width) {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0 && n < 23);
        while (n < width && n < 23)
            digits[n++] = '0';
        while (n > 0)
            add(&digits[--n], 1);
    }
};

void write_all(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n <= 0)
            return;
        data += n;
        length -= static_cast<size_t>(n);
    }
}

// Civil date of a day count since 1970-01-01 (H. Hinnant's algorithm), all in integers.
void civil_from_days(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// "2026-12-17<sep>22<tsep>16<tsep>18".
void add_time(Out& out, long long seconds, char time_sep) {
    long long y;
    unsigned m, d;
    const long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    long long rest = seconds - days * 86400;
    civil_from_days(days, y, m, d);
    out.number(y, 4);
    out.add("-");
    out.number(m, 2);
    out.add("-");
    out.number(d, 2);
    out.add(" ");
    out.number(rest / 3600, 2);
    out.add(&time_sep, 1);
    out.number(rest / 60 % 60, 2);
    out.add(&time_sep, 1);
    out.number(rest % 60, 2);
}

const char* signal_name(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV (invalid memory access)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGFPE:
        return "SIGFPE (arithmetic error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGABRT:
        return "SIGABRT (program aborted)";
    default:
        return "unknown signal";
    }
}

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void add_file_name(Out& out, const PreparedReport& p, long long seconds) {
    out.add(p.app, p.app_len);
    out.add(" crash report ");
    add_time(out, seconds, '-');
}

extern "C" void on_fatal_signal(int sig) {
    const int saved_errno = errno;
    const PreparedReport& p = g_prepared[g_active.load()];
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);

    static char text_buf[sizeof(PreparedReport) + 512];
    Out text{text_buf, sizeof(text_buf)};
    text.add(p.head, p.head_len);
    text.add("Time: ");
    add_time(text, now.tv_sec, ':');
    text.add(" UTC\nError: Fatal signal ");
    text.add(signal_name(sig));
    text.add("\n");
    text.add(p.note, p.note_len);
    text.add(p.tail, p.tail_len);

    static char path_buf[4096 + 256];
    int fd = -1;
    if (p.folder_len > 0) {
        Out path{path_buf, sizeof(path_buf) - 1};
        path.add(p.folder, p.folder_len);
        add_file_name(path, p, now.tv_sec);
        const size_t stem = path.len;
        path.add(".txt");
        path_buf[path.len] = '\0';
        fd = ::open(path_buf, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) { // a second crash in the same second
            path.len = stem;
            path.add("-");
            path.number(getpid(), 1);
            path.add(".txt");
            path_buf[path.len] = '\0';
            fd = ::open(path_buf, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        }
    }
    if (fd >= 0) {
        write_all(fd, text.buf, text.len);
        ::close(fd);
        static char note_buf[4096 + 512];
        Out note{note_buf, sizeof(note_buf)};
        note.add("Crash report written to ");
        note.add(path_buf);
        note.add("\n");
        write_all(STDERR_FILENO, note.buf, note.len);
    } else {
        write_all(STDERR_FILENO, text.buf, text.len);
    }

    // End the program as the signal would have.
    errno = saved_errno;
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

[[noreturn]] void on_terminate() {
    QString what = "an exception nobody caught";
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what = QString::fromUtf8(x.what());
        } catch (...) {
        }
    }
    crash_detail::set_fatal_note("Uncaught exception: " + what);
    std::abort();
}

} // namespace

namespace crash_detail {

void set_fatal_note(const QString& note) {
    g_note = note;
    prepare_fatal_report();
}

void prepare_fatal_report() {
    const ReporterState& s = reporter();
    const int next = 1 - g_active.load();
    PreparedReport& p = g_prepared[next];
    QString folder = s.folder;
    if (!folder.isEmpty() && !folder.endsWith('/'))
        folder += '/';
    const QString app = QCoreApplication::applicationName().isEmpty()
                            ? QString("Program")
                            : QCoreApplication::applicationName();
    copy_text(p.folder, sizeof(p.folder), p.folder_len, folder.toLocal8Bit());
    copy_text(p.app, sizeof(p.app), p.app_len, app.toUtf8());
    copy_text(p.head, sizeof(p.head), p.head_len,
              (app + " error report\nVersion: " + s.version + "\n").toUtf8());
    copy_text(p.note, sizeof(p.note), p.note_len,
              g_note.isEmpty() ? QByteArray() : (g_note + "\n").toUtf8());
    QString tail;
    for (const CrashReporter::Field& f : s.fields)
        tail += f.name + ": " + f.value + "\n";
    copy_text(p.tail, sizeof(p.tail), p.tail_len, tail.toUtf8());
    g_active.store(next);
}

} // namespace crash_detail

void CrashReporter::install_fatal_handlers() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    crash_detail::prepare_fatal_report();

    // Its own stack, so that a stack overflow can still be reported.
    static char alt_stack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof(alt_stack);
    sigaltstack(&ss, nullptr);

    struct sigaction sa {};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int sig : kFatalSignals)
        sigaction(sig, &sa, nullptr);
    std::set_terminate(on_terminate);
}

QString CrashReporter::fatal_report_file_name(qint64 utc_seconds) {
    PreparedReport p{};
    const QByteArray app = QCoreApplication::applicationName().isEmpty()
                               ? QByteArray("Program")
                               : QCoreApplication::applicationName().toUtf8();
    copy_text(p.app, sizeof(p.app), p.app_len, app);
    char buf[512];
    Out out{buf, sizeof(buf)};
    add_file_name(out, p, utc_seconds);
    out.add(".txt");
    return QString::fromUtf8(buf, static_cast<qsizetype>(out.len));
}
