// Build-time tool: makes a new SQLite file from an SQL script (the starter check register).
//   ledgerwick_make_database <script.sql> <file.sqlite>
// An existing file is replaced, so the result holds exactly what the script makes.
#include "sqlite/Sqlite.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <script.sql> <file.sqlite>\n", argv[0]);
        return 2;
    }
    QFile script(QString::fromLocal8Bit(argv[1]));
    if (!script.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString temporary = out + QStringLiteral(".new");
    QFile::remove(temporary);
    try {
        sqlite::Connection db;
        db.set_database(temporary);
        db.connect(true);
        db.execute_script(QString::fromUtf8(script.readAll()));
    } catch (const sqlite::Error& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(e.message()));
        QFile::remove(temporary);
        return 1;
    }
    QFile::remove(out);
    if (!QFile::rename(temporary, out)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
