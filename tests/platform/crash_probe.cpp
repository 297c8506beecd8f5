// Dies the way the test asks, with the crash reporter installed:
//   crash_probe <report folder> segv|abort|throw
#include "crash/CrashReporter.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    CrashReportingApplication app(argc, argv);
    QCoreApplication::setApplicationName("Ledgerwick");
    CrashReporter::set_program_version("1.2.9.0");
    CrashReporter::set_custom_field("Compiler", "Probe Compiler 1");
    CrashReporter::set_custom_field("userfilespath", QString::fromLocal8Bit(argv[1]));
    CrashReporter::set_report_folder(QString::fromLocal8Bit(argv[1]));
    if (std::strcmp(argv[2], "segv") == 0)
        std::raise(SIGSEGV);
    if (std::strcmp(argv[2], "abort") == 0)
        std::abort();
    if (std::strcmp(argv[2], "throw") == 0)
        throw std::runtime_error("nobody catches this");
    return 0;
}
