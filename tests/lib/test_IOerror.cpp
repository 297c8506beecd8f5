/*
 * Checks the lookup from numeric I/O codes to message text, and the mapping from POSIX errno
 * values to those codes. Each function ending in _data fills a table, and Qt Test runs the slot of
 * the same name once per row. The errno checks chain both lookups and compare only the final text,
 * so the code in between is never tested by itself. The last slot takes its errno values from real
 * failing open calls instead of constants.
 */
#include "IOerror.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

class TestIOerror : public QObject {
    Q_OBJECT
private slots:
    void table_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Texts are compared exactly, so the mix of upper-case and title-case messages is part of
        // what is checked.
        const QList<QPair<int, const char*>> rows = {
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
        // The code doubles as the row name, so a failure for code 103 is reported under "103".
        for (const auto& [code, text] : rows)
            QTest::addRow("%d", code) << code << QString(text);
        // Codes without a message must give an empty text. Many sit right beside a filled range:
        // 99 and 107 enclose 100 to 106, and 149 and 163 enclose 150 to 162. Zero and negatives,
        // down to the 16-bit minimum, are covered too.
        for (int code : {0, 1, 4, 7, 9, 19, 31, 33, 99, 107, 149, 163, 901, 909, -1, -2, -32768})
            QTest::addRow("%d empty", code) << code << QString();
    }
    void table() {
        QFETCH(int, code);
        QFETCH(QString, text);
        // The old content makes a lookup that leaves its output untouched fail: for code 1 the
        // text must become empty, not stay "held before".
        QString out = "held before";
        io_error_text(code, out);
        QCOMPARE(out, text);
        QCOMPARE(io_error_text(code), text);
    }

    void errno_mapping_data() {
        QTest::addColumn<int>("errnum");
        QTest::addColumn<QString>("text");
        QTest::newRow("ENOENT") << ENOENT << "FILE NOT FOUND";
        QTest::newRow("ENOTDIR") << ENOTDIR << "PATH NOT FOUND";
        QTest::newRow("EACCES") << EACCES << "FILE ACCESS DENIED";
        // Several errno values share one message: EACCES, EPERM and EISDIR all read as access
        // denied, as ENOSPC and EDQUOT both read as a full disk.
        QTest::newRow("EPERM") << EPERM << "FILE ACCESS DENIED";
        QTest::newRow("EISDIR") << EISDIR << "FILE ACCESS DENIED";
        QTest::newRow("EBUSY") << EBUSY << "File Open by Another App";
        QTest::newRow("ENOSPC") << ENOSPC << "DISK IS FULL";
        QTest::newRow("EDQUOT") << EDQUOT << "DISK IS FULL";
        QTest::newRow("EBADF") << EBADF << "FILE NOT OPEN";
        QTest::newRow("EROFS") << EROFS << "DISK IS WRITE PROTECTED";
        QTest::newRow("EIO") << EIO << "HARDWARE FAILURE";
        QTest::newRow("no error") << 0 << "";
        // A real error can still have no message, so an empty text does not prove success.
        QTest::newRow("EINVAL has no text") << EINVAL << "";
        QTest::newRow("EMFILE has no text") << EMFILE << "";
    }
    void errno_mapping() {
        QFETCH(int, errnum);
        QFETCH(QString, text);
        QCOMPARE(io_error_text(io_error_code_from_errno(errnum)), text);
    }

    void real_failures() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        errno = 0;
        // O_CREAT creates only the last path component, so the absent parent folder makes the call
        // fail with ENOENT.
        QVERIFY(::open(qPrintable(dir.filePath("missing/x.csv")), O_WRONLY | O_CREAT, 0644) < 0);
        QCOMPARE(io_error_text(io_error_code_from_errno(errno)), QString("FILE NOT FOUND"));
        // A regular file used as a folder in the next path gives ENOTDIR instead of ENOENT.
        QFile plain(dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        errno = 0;
        QVERIFY(::open(qPrintable(dir.filePath("plain/x.csv")), O_WRONLY | O_CREAT, 0644) < 0);
        QCOMPARE(io_error_text(io_error_code_from_errno(errno)), QString("PATH NOT FOUND"));
        errno = 0;
        // Opening a folder for writing fails with EISDIR whatever the user's permissions, so this
        // step also holds when run as root.
        QVERIFY(::open(qPrintable(dir.path()), O_WRONLY) < 0);
        QCOMPARE(io_error_text(io_error_code_from_errno(errno)), QString("FILE ACCESS DENIED"));
    }
};

LEDGERWICK_TEST_MAIN(TestIOerror)
#include "test_IOerror.moc"
