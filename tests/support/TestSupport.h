#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

// Helpers shared by the tests. Every test binary runs with HOME and the XDG folders inside
// the build tree (set by ctest); ensure_test_home() makes those folders exist and refuses to
// run against what looks like a real home folder.
namespace test_support {

void ensure_test_home();
// The source tree (for starter/ and fixtures).
QString source_dir();
// Copies a folder recursively; returns false on the first failure.
bool copy_tree(const QString& from, const QString& to);
// Writes the bytes to a file in `folder` and returns its path.
QString write_file(const QString& folder, const QString& name, const QByteArray& bytes);
// Text of a PDF as pdftotext -layout reads it; empty when it cannot be read.
QString pdf_text(const QString& pdfPath);
// A word of a PDF as pdftotext -bbox reads it: its page (from 0) and its box in points from the
// page's top-left corner.
struct PdfWord {
    int page = 0;
    QString text;
    QRectF box;
};
// Every word of a PDF, page by page in reading order; empty when it cannot be read.
QList<PdfWord> pdf_words(const QString& pdfPath);
// The folder where the CheckPDF queue writes its files.
QString cups_pdf_out();

// The jobs this test process sent to a queue, told from anyone else's on the machine: every
// test process prints as a CUPS user of its own (ensure_test_home sets CUPS_USER), and cups-pdf
// names a job's PDF "...-job_<id>.pdf". Printing is done by the time a print call returns, so
// the jobs a press made are all listed as soon as the press is over.
class QueueWatch {
public:
    // Marks the moment: only this process's jobs sent after it count.
    explicit QueueWatch(const QString& queue = QStringLiteral("CheckPDF"));
    // Ids of this process's jobs since the mark, oldest first.
    QList<int> jobs() const;
    // Waits for at least `expected` jobs since the mark and for every one of them to finish
    // (up to timeoutMs), then returns the PDF each completed job wrote, in job order.
    QStringList pdfs(int expected, int timeoutMs = 60000) const;

private:
    QString m_queue;
    int m_mark = 0;
};

// A full disk under `folder`: a small file system (tmpfs) mounted over it, holding a copy of what
// the folder held, then filled to the last block by a filler file, so that no file in it can
// be made or grow. Mounting needs root; where it is refused, mounted() is false and why_not()
// says why, for the test to skip. The mount is taken off when the object goes.
class FullDisk {
public:
    explicit FullDisk(const QString& folder);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString why_not() const { return m_why_not; }
    // The filler's name inside the folder, to leave out when listing the folder.
    static QString filler_name() { return QStringLiteral(".filler"); }
    // Removes the filler: the disk has room again.
    void free_space();

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_why_not;
};

// Reads CSV text as RFC 4180 says, independently of the program's writer: fields separated by
// ",", a field in double quotes may hold commas, line breaks and doubled double quotes; records
// end with CR LF.
QList<QStringList> read_csv(const QString& text);

} // namespace test_support

// QTEST_MAIN with a test home made first.
#define LEDGERWICK_TEST_MAIN(TestObject) LEDGERWICK_TEST_MAIN_APP(TestObject, QApplication)

// The same with another application class (the program's own, for whole-program tests).
#define LEDGERWICK_TEST_MAIN_APP(TestObject, AppClass)                                             \
    int main(int argc, char** argv) {                                                              \
        test_support::ensure_test_home();                                                          \
        AppClass app(argc, argv);                                                                  \
        app.setApplicationName("Ledgerwick");                                                      \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
