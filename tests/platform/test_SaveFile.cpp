// Every whole-file save of the program on a full disk: the save is refused with the system's
// reason, the old file stays byte for byte and nothing is left beside it; once there is room
// the same save goes through.
#include "TestSupport.h"
#include "crash/CrashReporter.h"
#include "files/SaveFile.h"
#include "ini/IniFile.h"
#include "report/PdfExport.h"
#include "report/Report.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <memory>

using test_support::FullDisk;

namespace {

// Six kinds of save run through one data-driven test, each against two sorts of full disk: a file
// system filled by FullDisk, and a seam that makes saves under a folder fail with a chosen errno.
// save() turns each writer's own way of reporting failure into an Outcome, so the test compares
// only success, error text, file bytes and the folder listing. Rounds 1, 2 and 3 are the old file,
// the refused save and the save after room returns. The seam is shared by the whole process, so it
// is cleared after each test.
enum class Kind { SmallFile, LargeFile, Settings, Template, CrashReport, Pdf };
enum class Disk { FileSystem, Seam };

// A file that cannot be opened also gives empty bytes, so a comparison with the result means
// something only when the expected bytes are not empty.
QByteArray read_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString fixture(const QString& name) {
    return test_support::source_dir() + "/tests/fixtures/report/" + name;
}

// A settings file of the size the program writes for one account.
QByteArray settings_bytes() {
    QByteArray bytes = "[Ledgerwick]\nLastTab=0\nAccount=Household\n[Household]\n";
    // The size is checked before each append, so the last line is whole and the result overshoots:
    // the head is 53 bytes, Line0 to Line9 add 21 each (263), and Line10 to Line15 add 22 each,
    // ending at 395.
    for (int i = 0; bytes.size() < 376; ++i)
        bytes += "Line" + QByteArray::number(i) + "=12 Main Street\n";
    return bytes;
}

struct Outcome {
    bool saved = false;
    QString error;
};

// One save of the kind to `path`; `round` makes each save's content differ from the last.
Outcome save(Kind kind, const QString& path, int round) {
    const QByteArray content = "round " + QByteArray::number(round) + "\n";
    switch (kind) {
    case Kind::SmallFile:
    case Kind::LargeFile: {
        files::SaveFile file(path);
        // "round 1\n" is 8 bytes, so the large file repeats it 131072 times and comes to exactly 1
        // MiB.
        const QByteArray bytes =
            kind == Kind::SmallFile ? content : content.repeated(1024 * 1024 / content.size());
        // The chain stops at the first failure, so commit() is not reached after a failed open or
        // write.
        const bool saved = file.open() && file.write(bytes) && file.commit();
        return {saved, file.error_text()};
    }
    case Kind::Settings:
        try {
            // settings_bytes() has no NextCheck line, so a save that works must change the file's
            // bytes.
            IniFile(path).write_integer("Household", "NextCheck", 1000 + round);
            return {true, {}};
        } catch (const IniFileError& e) {
            return {false, QString::fromUtf8(e.what())};
        }
    case Kind::Template: {
        report::Report r;
        if (!r.load_from_file(fixture("layout.fr3")))
            return {false, "the fixture does not load: " + r.error_text()};
        r.set_variable("Round", QString::number(round));
        const bool saved = r.save_to_file(path);
        return {saved, r.error_text()};
    }
    case Kind::CrashReport: {
        QString error;
        const CrashReporter::Report report{
            "Round " + QString::number(round), "1.0", QDateTime::currentDateTimeUtc(), {}};
        const bool saved = CrashReporter::save_report(report, path, &error);
        return {saved, error};
    }
    case Kind::Pdf: {
        report::Report r;
        if (!r.load_from_file(fixture("layout.fr3")) || !r.prepare())
            return {false, "the fixture does not prepare: " + r.error_text()};
        report::PdfExport pdf;
        // Nobody answers a dialog in a test run, so the export must go ahead without one.
        pdf.settings().show_dialog = false;
        pdf.settings().show_progress = false;
        pdf.settings().file_name = path;
        pdf.settings().title = "Round " + QString::number(round);
        const bool saved = pdf.export_report(r) == report::ExportResult::Written;
        return {saved, pdf.error_text()};
    }
    }
    return {};
}

QString file_name(Kind kind) {
    switch (kind) {
    case Kind::Settings:
        return "Ledgerwick.ini";
    case Kind::Template:
        return "Check.fr3";
    case Kind::CrashReport:
        return "Ledgerwick error report.txt";
    case Kind::Pdf:
        return "Checks 1001-1004.pdf";
    default:
        return "saved.txt";
    }
}

// Hidden files are listed too, so a leftover temporary file with a dot name is noticed. FullDisk's
// filler is taken out because the test put it there, not the save.
QStringList files_in(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(FullDisk::filler_name());
    return names;
}

} // namespace

// QFETCH and addColumn need both enums as metatypes. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Disk)

class TestSaveFile : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this after each data row as well, even when a check failed and returned early,
    // so a seam left set cannot refuse saves in the next row.
    void cleanup() { files::SaveFaultSeam::clear(); }

    void full_disk_keeps_the_old_file_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Disk>("disk");
        const QList<std::pair<const char*, Kind>> kinds{
            {"small file", Kind::SmallFile},     {"large file", Kind::LargeFile},
            {"settings", Kind::Settings},        {"template", Kind::Template},
            {"crash report", Kind::CrashReport}, {"PDF", Kind::Pdf}};
        for (const auto& [name, kind] : kinds) {
            QTest::addRow("%s, full file system", name) << kind << Disk::FileSystem;
            QTest::addRow("%s, write seam", name) << kind << Disk::Seam;
        }
    }

    void full_disk_keeps_the_old_file() {
        QFETCH(Kind, kind);
        QFETCH(Disk, disk);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(file_name(kind));
        // The old file, as the program itself saved it.
        if (kind == Kind::Settings) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The bytes may still sit in QFile's buffer here; the end of this block closes the
            // file, before read_bytes() looks at it.
            QCOMPARE(f.write(settings_bytes()), qint64(settings_bytes().size()));
        } else {
            const Outcome first = save(kind, path, 1);
            QVERIFY2(first.saved, qPrintable(first.error));
        }
        const QByteArray old = read_bytes(path);
        // With empty old bytes the later comparison would also pass for a file that had vanished.
        QVERIFY(!old.isEmpty());

        // Declared after dir, so it is destroyed first, while the folder still exists. It stays
        // null in the seam rows, which is how the end of the test tells the two apart.
        std::unique_ptr<FullDisk> full;
        if (disk == Disk::FileSystem) {
            full = std::make_unique<FullDisk>(dir.path());
            // Only this row is skipped when the file system cannot be mounted; the seam row of the
            // same kind still runs.
            if (!full->mounted())
                QSKIP(qPrintable(full->why_not()));
            QCOMPARE(read_bytes(path), old);
        } else {
            files::SaveFaultSeam::fail_saves_under(dir.path(), ENOSPC);
        }

        const Outcome refused = save(kind, path, 2);
        QVERIFY(!refused.saved);
        // The expected reason is made from the same errno, so the check holds in whatever language
        // the system words it.
        QVERIFY2(refused.error.contains(qt_error_string(ENOSPC)), qPrintable(refused.error));
        QCOMPARE(read_bytes(path), old);
        QCOMPARE(files_in(dir.path()), QStringList{file_name(kind)});

        // With room again the same save goes through.
        if (full)
            full->free_space();
        else
            files::SaveFaultSeam::clear();
        const Outcome saved = save(kind, path, 3);
        QVERIFY2(saved.saved, qPrintable(saved.error));
        // Catches a save that reports success but leaves the old content in place.
        QVERIFY(read_bytes(path) != old);
        QCOMPARE(files_in(dir.path()), QStringList{file_name(kind)});
    }

    // A save dropped before its commit, as when the writer stopped half-way, leaves the old
    // file and no temporary file.
    void dropped_save_leaves_the_old_file() {
        QTemporaryDir dir;
        const QString path = test_support::write_file(dir.path(), "kept.txt", "old\n");
        {
            // The inner block ends the object's life without commit(), so its destructor has to
            // clean up before the checks below.
            files::SaveFile file(path);
            QVERIFY(file.open());
            QVERIFY(file.write(QByteArray(100000, 'n')));
        }
        QCOMPARE(read_bytes(path), QByteArray("old\n"));
        QCOMPARE(files_in(dir.path()), QStringList{"kept.txt"});
    }

    // The seam stands for one disk: saves elsewhere go on.
    void seam_fails_only_saves_inside_its_folder() {
        QTemporaryDir full_dir;
        QTemporaryDir other_dir;
        files::SaveFaultSeam::fail_saves_under(full_dir.path(), ENOSPC);
        QVERIFY(!save(Kind::SmallFile, full_dir.filePath("a.txt"), 1).saved);
        QVERIFY(save(Kind::SmallFile, other_dir.filePath("a.txt"), 1).saved);
        // A folder whose name only starts like the full one is another folder.
        QVERIFY(save(Kind::SmallFile, full_dir.path() + "-other.txt", 1).saved);
        // This file lies beside the temporary folder, not in it, so QTemporaryDir would not remove
        // it.
        QFile::remove(full_dir.path() + "-other.txt");
        // The seam rows of the test above refuse saves too, so a count of 1 relies on it starting
        // over when the seam is cleared or set.
        QCOMPARE(files::SaveFaultSeam::failed_saves(), 1);
    }
};

LEDGERWICK_TEST_MAIN(TestSaveFile)

#include "test_SaveFile.moc"
