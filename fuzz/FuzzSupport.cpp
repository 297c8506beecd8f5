#include "FuzzSupport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace fuzz {
namespace {

QTemporaryDir* scratch = nullptr;

} // namespace

void start_application(int* argc, char*** argv) {
    // A home of its own, so nothing the code under test writes reaches the real one.
    scratch = new QTemporaryDir;
    qputenv("HOME", scratch->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (scratch->path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (scratch->path() + "/.local/share").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (scratch->path() + "/.cache").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (scratch->path() + "/run").toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QFile::setPermissions(scratch->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
}

QString scratch_path(const QString& name) {
    return scratch->filePath(name);
}

QString write_scratch(const QString& name, const QByteArray& bytes) {
    const QString path = scratch_path(name);
    QFile f(path);
    check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(),
          "cannot write the scratch file");
    return path;
}

void check(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace fuzz
