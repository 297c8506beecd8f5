#include "shell/NamedMutex.h"

#include <QByteArray>
#include <QDir>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString named_mutex_path(const QString& name) {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    return folder + "/" + name + ".lock";
}

bool create_named_mutex(const QString& name) {
    const QByteArray path = named_mutex_path(name).toLocal8Bit();
    // The descriptor is kept open on purpose: the lock lives until the process ends.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true;
}
