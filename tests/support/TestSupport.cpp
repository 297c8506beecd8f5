#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <cstdlib>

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

QString cups_pdf_out() {
    const QString dir = qEnvironmentVariable("LEDGERWICK_PDF_OUT");
    return dir.isEmpty() ? QString("/var/spool/ledgerwick-checkpdf") : dir;
}

bool wait_for_queue_empty(const QString& queue, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        QProcess p;
        p.start("lpstat", {"-o", queue});
        p.waitForFinished(10000);
        if (p.readAllStandardOutput().trimmed().isEmpty())
            return true;
        QThread::msleep(100);
    }
    return false;
}

QString write_file(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

QStringList pdf_files(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, {"*.pdf"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).lastModified() < QFileInfo(b).lastModified();
    });
    return files;
}

QString wait_for_new_pdf(const QString& folder, const QStringList& before, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        for (const QString& f : pdf_files(folder)) {
            if (!before.contains(f)) {
                // cups-pdf writes the file in place: wait until its size settles.
                qint64 last = -1;
                while (QFileInfo(f).size() != last && t.elapsed() < timeoutMs) {
                    last = QFileInfo(f).size();
                    QThread::msleep(200);
                }
                return f;
            }
        }
        QThread::msleep(100);
    }
    return {};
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

} // namespace test_support
