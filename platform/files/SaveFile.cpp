#include "files/SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <mutex>
#include <unistd.h>

namespace files {

namespace {

struct Fault {
    QString folder;
    int errnum = 0;
    int failed = 0;
};

std::mutex fault_mutex;
Fault fault;

bool inside(const QString& path, const QString& folder) {
    const QString file = QFileInfo(path).absoluteFilePath();
    const QString prefix = QDir(folder).absolutePath() + QLatin1Char('/');
    return file.startsWith(prefix);
}

} // namespace

SaveFile::SaveFile(const QString& path) : m_file(path) {}

SaveFile::~SaveFile() {
    cancel();
}

bool SaveFile::open() {
    m_error.clear();
    if (m_file.open(QIODevice::WriteOnly))
        return true;
    // Qt refuses a read-only file before the system is asked, in words of its own that repeat
    // the path; the system's reason says the same.
    const QFileInfo existing(m_file.fileName());
    if (existing.exists() && !existing.isWritable())
        return fail(qt_error_string(EACCES));
    return fail(m_file.errorString());
}

bool SaveFile::write(const QByteArray& bytes) {
    if (m_file.write(bytes) == bytes.size())
        return true;
    return fail(m_file.errorString());
}

bool SaveFile::commit() {
    if (!m_file.isOpen())
        return fail(m_error.isEmpty() ? QStringLiteral("The file is not open") : m_error);
    if (const int errnum = SaveFaultSeam::fault_for(m_file.fileName()))
        return fail(qt_error_string(errnum));
    // The buffer is written out here, where a failure can still be seen, and not inside
    // commit(), which would rename the short file over the old one.
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        return fail(m_file.errorString());
    // A disk can refuse the data only at the sync (a network file system, a failing disk).
    // A file system that cannot sync at all holds the data as well as it ever will.
    if (::fsync(m_file.handle()) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        return fail(qt_error_string(errno));
    if (!m_file.commit())
        return fail(m_file.errorString());
    return true;
}

void SaveFile::cancel() {
    if (!m_file.isOpen())
        return;
    // cancelWriting() only marks the save as failed; the commit after it removes the temporary
    // file instead of renaming it.
    m_file.cancelWriting();
    m_file.commit();
}

bool SaveFile::fail(const QString& reason) {
    m_error = reason;
    cancel();
    return false;
}

void SaveFaultSeam::fail_saves_under(const QString& folder, int errnum) {
    std::lock_guard lock(fault_mutex);
    fault = Fault{folder, errnum, 0};
}

void SaveFaultSeam::clear() {
    std::lock_guard lock(fault_mutex);
    fault = Fault{};
}

int SaveFaultSeam::failed_saves() {
    std::lock_guard lock(fault_mutex);
    return fault.failed;
}

int SaveFaultSeam::fault_for(const QString& path) {
    std::lock_guard lock(fault_mutex);
    if (fault.errnum == 0 || !inside(path, fault.folder))
        return 0;
    ++fault.failed;
    return fault.errnum;
}

} // namespace files
