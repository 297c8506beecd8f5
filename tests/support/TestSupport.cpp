#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cups/cups.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace test_support {

void ensure_test_home() {
    const QString home = qEnvironmentVariable("HOME");
    if (!home.contains("test-home")) {
        std::fprintf(stderr, "Refusing to run with HOME=%s: run the tests through ctest.\n",
                     qPrintable(home));
        std::exit(2);
    }
    for (const char* var :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_DIRS"})
        if (qEnvironmentVariableIsSet(var))
            QDir().mkpath(qEnvironmentVariable(var));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The small file systems FullDisk mounts are the test's own: in a mount namespace of this
    // process (made while it has one thread, as the system requires) they go with the process,
    // even one that crashed, and nobody else on the machine sees them. Without the right to
    // make one, FullDisk cannot mount either and its tests skip.
    if (::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0)
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    // A CUPS user name of this process's own, so that its print jobs are told from anyone
    // else's on a shared queue (QueueWatch). Child processes print under the same name.
    qputenv("CUPS_USER", QByteArray("ledgerwick-test-") +
                             QByteArray::number(QCoreApplication::applicationPid()) + '-' +
                             QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
}

QString source_dir() {
    const QString dir = qEnvironmentVariable("LEDGERWICK_SOURCE_DIR");
    return dir.isEmpty() ? QString(LEDGERWICK_SOURCE_DIR_FALLBACK) : dir;
}

bool copy_tree(const QString& from, const QString& to) {
    QDir source(from);
    if (!source.exists() || !QDir().mkpath(to))
        return false;
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + "/" + entry.fileName();
        if (entry.isDir()) {
            if (!copy_tree(entry.filePath(), target))
                return false;
        } else {
            QFile::remove(target);
            if (!QFile::copy(entry.filePath(), target))
                return false;
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    return true;
}

QString pdf_text(const QString& pdfPath) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdfPath, "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<PdfWord> pdf_words(const QString& pdfPath) {
    QProcess p;
    p.start("pdftotext", {"-bbox", pdfPath, "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    static const QRegularExpression word(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    QList<PdfWord> words;
    int page = -1;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(u"<page")) {
            ++page;
            continue;
        }
        const QPointF top_left(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottom_right(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.append({page, m.captured(5), QRectF(top_left, bottom_right)});
    }
    return words;
}

QString cups_pdf_out() {
    const QString dir = qEnvironmentVariable("LEDGERWICK_PDF_OUT");
    return dir.isEmpty() ? QString("/var/spool/ledgerwick-checkpdf") : dir;
}

QString write_file(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

namespace {

struct OwnJob {
    int id = 0;
    bool finished = false;
};

// This process's jobs on the queue, oldest first: "my jobs" are those of the CUPS user name
// the process prints as.
QList<OwnJob> own_jobs(const QString& queue) {
    cups_job_t* jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 1, CUPS_WHICHJOBS_ALL);
    QList<OwnJob> own;
    for (int i = 0; i < count; ++i)
        own << OwnJob{jobs[i].id, jobs[i].state >= IPP_JSTATE_CANCELED};
    cupsFreeJobs(count, jobs);
    std::sort(own.begin(), own.end(), [](const OwnJob& a, const OwnJob& b) { return a.id < b.id; });
    return own;
}

QList<OwnJob> own_jobs_after(const QString& queue, int mark) {
    QList<OwnJob> jobs = own_jobs(queue);
    jobs.removeIf([mark](const OwnJob& job) { return job.id <= mark; });
    return jobs;
}

bool all_finished(const QList<OwnJob>& jobs) {
    return std::all_of(jobs.cbegin(), jobs.cend(), [](const OwnJob& job) { return job.finished; });
}

QString job_pdf(int id) {
    const QStringList found =
        QDir(cups_pdf_out()).entryList({QStringLiteral("*-job_%1.pdf").arg(id)}, QDir::Files);
    return found.isEmpty() ? QString() : QDir(cups_pdf_out()).filePath(found.first());
}

} // namespace

QueueWatch::QueueWatch(const QString& queue) : m_queue(queue) {
    const QList<OwnJob> jobs = own_jobs(queue);
    m_mark = jobs.isEmpty() ? 0 : jobs.last().id;
}

QList<int> QueueWatch::jobs() const {
    QList<int> ids;
    for (const OwnJob& job : own_jobs_after(m_queue, m_mark))
        ids << job.id;
    return ids;
}

QStringList QueueWatch::pdfs(int expected, int timeoutMs) const {
    QElapsedTimer t;
    t.start();
    QList<OwnJob> jobs = own_jobs_after(m_queue, m_mark);
    while ((jobs.size() < expected || !all_finished(jobs)) && t.elapsed() < timeoutMs) {
        QThread::msleep(50);
        jobs = own_jobs_after(m_queue, m_mark);
    }
    QStringList files;
    for (const OwnJob& job : jobs) {
        // cups-pdf has written the file by the time its job completes.
        const QString file = job_pdf(job.id);
        if (!file.isEmpty())
            files << file;
    }
    return files;
}

QList<QStringList> read_csv(const QString& text) {
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    qsizetype i = 0;
    auto next_is = [&](QChar wanted) { return i + 1 < text.size() && text[i + 1] == wanted; };
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"' && next_is('"')) {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record << field;
            field.clear();
        } else if (c == '\r' && next_is('\n')) {
            records << (record << field);
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !record.isEmpty())
        records << (record << field);
    return records;
}

namespace {

qint64 tree_size(const QString& folder) {
    qint64 size = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        size += it.fileInfo().size();
    }
    return size;
}

// Writes until the file system has no byte left, in ever smaller pieces.
void fill_up(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    const std::vector<char> block(64 * 1024, 'x');
    for (size_t piece = block.size(); piece > 0; piece /= 2) {
        while (::write(fd, block.data(), piece) == ssize_t(piece)) {
        }
    }
    ::close(fd);
}

} // namespace

FullDisk::FullDisk(const QString& folder) : m_folder(QDir(folder).absolutePath()) {
    QTemporaryDir kept;
    if (!kept.isValid() || !copy_tree(m_folder, kept.path())) {
        m_why_not = QStringLiteral("the folder's files cannot be copied aside");
        return;
    }
    // Room for the folder's files, and then some, before the filler takes the rest.
    const qint64 size = tree_size(m_folder) * 2 + 1024 * 1024;
    const QByteArray options = "size=" + QByteArray::number(size);
    if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        m_why_not = QStringLiteral("a small file system cannot be mounted here (%1)")
                        .arg(qt_error_string(errno));
        return;
    }
    m_mounted = true;
    if (!copy_tree(kept.path(), m_folder)) {
        m_why_not = QStringLiteral("the folder's files cannot be copied onto the small disk");
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        m_mounted = false;
        return;
    }
    fill_up(m_folder + "/" + filler_name());
}

FullDisk::~FullDisk() {
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void FullDisk::free_space() {
    QFile::remove(m_folder + "/" + filler_name());
}

} // namespace test_support
