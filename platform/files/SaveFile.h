#pragma once

#include <QSaveFile>
#include <QString>

namespace files {

// A file replaced whole or not at all: written to a temporary file beside it and renamed over
// it only once every byte is known to be on the disk. Qt 6.4's QSaveFile::commit() flushes its
// buffer on its own and does not look at the result, so on a full disk it renames a short or
// empty temporary file over the old one and reports success; here the buffer is flushed and
// synced first and any failure drops the temporary file, leaving the old file as it was.
//
// Every save of the program goes through this class. error_text() is the system's reason for
// the failure ("No space left on device", "Permission denied").
class SaveFile {
public:
    explicit SaveFile(const QString& path);
    // A save that was not committed is dropped: the old file stays.
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    bool open();
    // For writers that need a device of their own (the PDF writer).
    QIODevice& device() { return m_file; }
    // False when not all the bytes could be taken; the save is then dropped.
    bool write(const QByteArray& bytes);
    // Puts the new content in place of the old file. False, with the old file untouched and no
    // temporary file left, when any byte failed to reach the disk.
    bool commit();
    // Drops the save; the old file stays.
    void cancel();

    QString error_text() const { return m_error; }

private:
    bool fail(const QString& reason);

    QSaveFile m_file;
    QString m_error;
};

// Test seam: a full disk. While set, every save whose file lies inside `folder` fails where a
// full disk makes it fail, at the flush before the rename, with the reason of `errnum`. Tests
// use it where a real small file system cannot be mounted.
class SaveFaultSeam {
public:
    static void fail_saves_under(const QString& folder, int errnum);
    static void clear();
    // How many saves the seam has failed since it was set.
    static int failed_saves();

    // The reason a save of `path` fails with, or 0 when the seam lets it through.
    static int fault_for(const QString& path);
};

} // namespace files
