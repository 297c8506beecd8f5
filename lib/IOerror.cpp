#include "IOerror.h"

#include <cerrno>

namespace {

struct Entry {
    int code;
    const char* text;
};

constexpr Entry table[] = {
    {2, "FILE NOT FOUND"},
    {3, "PATH NOT FOUND"},
    {5, "FILE ACCESS DENIED"},
    {6, "Library Requires Separate Data Segments"},
    {10, "Wrong Windows Version"},
    {11, "Invalid .EXE File"},
    {12, "OS/2 Application"},
    {13, "Dos 4.0 Application"},
    {14, "Unknown .EXE Type"},
    {15, "Earlier Windows Version"},
    {16, "Can't Load Second Instance"},
    {17, "EMS Error on Second Loading"},
    {18, "Can't Load Protected Mode Program"},
    {32, "File Open by Another App"},
    {100, "ATTEMPT TO READ PAST END OF FILE"},
    {101, "DISK IS FULL"},
    {102, "FILE NOT ASSIGNED"},
    {103, "FILE NOT OPEN"},
    {104, "FILE NOT OPEN FOR INPUT"},
    {105, "FILE NOT OPEN FOR OUTPUT"},
    {106, "INVALID NUMERIC FORMAT"},
    {150, "DISK IS WRITE PROTECTED"},
    {151, "UNKNOWN DRIVE"},
    {152, "DRIVE NOT READY"},
    {153, "UNKNOWN COMMAND"},
    {154, "CRC ERROR IN DATA"},
    {155, "BAD DRIVE REQUEST STRUCTURE LENGTH"},
    {156, "DISK SEEK ERROR"},
    {157, "UNKNOWN MEDIA TYPE"},
    {158, "SECTOR NOT FOUND"},
    {159, "PRINTER OUT OF PAPER"},
    {160, "DEVICE WRITE FAULT"},
    {161, "DEVICE READ FAULT"},
    {162, "HARDWARE FAILURE"},
    {902, "PARALLEL LINES"},
    {903, "UNDEFINED LINE"},
    {904, "ARC DOES NOT INTERSECT"},
    {905, "RADIUS DOES NOT INTERSECT"},
    {906, "CONCENTRIC CIRCLES"},
    {907, "CAN'T ALLOCATE MEMORY"},
    {908, "3 POINTS ON SAME LINE"},
};

} // namespace

void io_error_text(int Code, QString& Text) {
    Text.clear();
    for (const Entry& e : table) {
        if (e.code == Code) {
            Text = QString::fromLatin1(e.text);
            return;
        }
    }
}

QString io_error_text(int Code) {
    QString text;
    io_error_text(Code, text);
    return text;
}

int io_error_code_from_errno(int errnum) {
    switch (errnum) {
    case ENOENT:
        return 2; // file not found
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3; // path not found
    case EACCES:
    case EPERM:
    case EISDIR:
        return 5; // access denied
    case ETXTBSY:
    case EBUSY:
        return 32; // in use
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 101; // disk full
    case EBADF:
        return 103; // not open
    case EROFS:
        return 150; // write protected
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return 152; // drive not ready
    case EIO:
        return 162; // hardware failure
    default:
        return 0;
    }
}
