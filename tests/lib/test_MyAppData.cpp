/*
 * Checks how the program works out its identity at start-up: version, web address, install folder
 * and data folder. The values come from a version block in a program file, from registry-style
 * settings and from the folders present on disk, with the program's own folder as the fallback for
 * both locations. Results land in process-wide globals, so each test first restores the defaults.
 * It also points the settings scopes and HOME into a fresh temporary folder, and the lookups read
 * only what the test put there.
 */
#include "MyAppData.h"
#include "TestSupport.h"
#include "registry/Registry.h"
#include "version/VersionResource.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Registry-style path without a root. The SOFTWARE part does not appear in the settings file's
// path, where the next two parts become folder and file name.
const QString product_key = "SOFTWARE/Brambleton Software/Ledgerwick";

// Expected values name the program's folder as "{program}".
QString expand(QString text) {
    // Turns an expected value into a real path. Texts without the placeholder pass through
    // unchanged.
    return text.replace("{program}", program_folder());
}

} // namespace

// Tests that need entries or folders create them before calling start-up, since init() leaves only
// an empty home folder and unwritten settings.
class TestMyAppData : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_home;

    // Usable only once init() has run, because m_tmp is null until then.
    QString path(const QString& relative) const { return m_tmp->filePath(relative); }

    // Creates missing parents too. A failed QVERIFY here records the failure but returns only from
    // this helper, not from the calling test.
    void make_folder(const QString& relative) const { QVERIFY(QDir().mkpath(path(relative))); }

    // Writes a file whose version block holds nothing but FileVersion and returns its path. The
    // text in front of the block means the reader has to find it inside the file instead of at
    // offset zero.
    QString block_file(const QString& name, const QString& fileVersion) const {
        VersionBlockContent c;
        c.tables << VersionStringTable{"040904E4", {{"FileVersion", fileVersion}}};
        const QString file = path(name);
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write("raw block follows:" + build_version_block(c));
        return file;
    }

private slots:
    // Qt Test runs this once, before the first init(). That makes it the one place where the
    // globals still hold their starting values, untouched by init_identity_defaults().
    void initTestCase() {
        // Before anything sets them: the values the program starts with.
        QCOMPARE(web_address, QString(LEDGERWICK_WEB_ADDRESS));
        QCOMPARE(version_text, QString("1.2.6"));
        QVERIFY(version_prefix.isEmpty());
        QVERIFY(install_folder.isEmpty());
        QCOMPARE(default_web_address(), QString(LEDGERWICK_WEB_ADDRESS));
    }

    // Runs before every test and again before every data row, so rows cannot see each other's
    // folders or settings.
    void init() {
        // The new folder is made before the old one is released, and releasing a QTemporaryDir
        // deletes it with its contents.
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        // Without these two redirects the tests would read and write the real settings of the
        // machine and the user. QSettings applies a new path only to objects created afterwards,
        // so this must come before any registry call.
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, path("machine"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path("user"));
        m_home = path("home");
        make_folder("home");
        // The user's documents folder is looked up below HOME. Only home itself is created, so
        // each test decides whether home/Documents exists.
        qputenv("HOME", m_home.toUtf8());
        // The globals survive from one test to the next, so they go back to their defaults here.
        init_identity_defaults();
    }

    void registry_stays_in_redirected_scopes() {
        QVERIFY(
            registry_write_text(RegistryRoot::LocalMachine, product_key + "/1.2", "Path", "/m"));
        QVERIFY(registry_write_text(RegistryRoot::CurrentUser, product_key + "/1.2", "Path", "/u"));
        // The first part of the key is dropped and the rest splits into folder and file:
        // SOFTWARE/Brambleton Software/Ledgerwick becomes Brambleton Software/Ledgerwick.conf
        // below the scope's folder.
        QCOMPARE(registry_file_of(RegistryRoot::LocalMachine, product_key),
                 path("machine/Brambleton Software/Ledgerwick.conf"));
        QCOMPARE(registry_file_of(RegistryRoot::CurrentUser, product_key),
                 path("user/Brambleton Software/Ledgerwick.conf"));
        QCOMPARE(registry_read_text(RegistryRoot::LocalMachine, product_key + "/1.2", "Path"),
                 QString("/m"));
        QCOMPARE(registry_read_text(RegistryRoot::CurrentUser, product_key + "/1.2", "Path"),
                 QString("/u"));
        // No key is created explicitly. Writing the Path value below 1.2 is enough to make that
        // key exist.
        QVERIFY(registry_key_exists(RegistryRoot::LocalMachine, product_key + "/1.2"));
        QVERIFY(!registry_key_exists(RegistryRoot::LocalMachine, product_key + "/2.0"));
        // Value names match as stored.
        QVERIFY(
            registry_read_text(RegistryRoot::LocalMachine, product_key + "/1.2", "path").isEmpty());
    }

    // QSettings by default falls back from the user scope to the system scope. Here a missing user
    // value must stay missing, or a machine entry would pass for the user's own.
    void scopes_never_answer_for_each_other() {
        QVERIFY(registry_write_text(RegistryRoot::LocalMachine, product_key, "Version", "1.2"));
        QVERIFY(registry_read_text(RegistryRoot::CurrentUser, product_key, "Version").isEmpty());
        QVERIFY(!registry_key_exists(RegistryRoot::CurrentUser, product_key));
        QVERIFY(registry_write_text(RegistryRoot::CurrentUser, product_key + "/9", "X", "user"));
        QVERIFY(registry_read_text(RegistryRoot::LocalMachine, product_key + "/9", "X").isEmpty());
        // The classes root is the machine's, not the user's.
        QVERIFY(registry_write_text(RegistryRoot::LocalMachine,
                                    "SOFTWARE/Classes/Applications/tool/shell/open", "FriendlyName",
                                    "Tool"));
        QCOMPARE(registry_read_text(RegistryRoot::ClassesRoot, "Applications/tool/shell/open",
                                    "FriendlyName"),
                 QString("Tool"));
    }

    // The test program carries its own version block, which replaces the default version 1.2.6 and
    // the default address. With no settings and no documents folder, install and data folder both
    // fall back to the program's folder.
    void identity_from_own_block() {
        const QString data = init_app_identity();
        QCOMPARE(version_text, QString("1.2.9.0"));
        QCOMPARE(version_prefix, QString("1.2"));
        QCOMPARE(web_address, QString("https://tests.example/ledgerwick"));
        QCOMPARE(install_folder, program_folder());
        QCOMPARE(data, program_folder());
        QVERIFY(program_folder().endsWith('/'));
    }

    // A file without version information clears the version instead of leaving the default 1.2.6
    // in place, while the web address returns to its default.
    void identity_without_block() {
        QString data;
        init_app_identity_from(VERSION_PROBE_PLAIN, data);
        QCOMPARE(web_address, default_web_address());
        QVERIFY(version_text.isEmpty());
        QVERIFY(version_prefix.isEmpty());
        QCOMPARE(install_folder, program_folder());
        QCOMPARE(data, program_folder());
    }

    void prefix_of_version_data() {
        QTest::addColumn<QString>("fileVersion");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("1.2.9.0") << "1.2.9.0"
                                 << "1.2";
        QTest::newRow("two-digit major keeps the point") << "10.1.0.0"
                                                         << "10.";
        QTest::newRow("shorter than three") << "12"
                                            << "12";
    }
    void prefix_of_version() {
        QFETCH(QString, fileVersion);
        QFETCH(QString, prefix);
        QString data;
        init_app_identity_from(block_file("v.bin", fileVersion), data);
        QCOMPARE(version_text, fileVersion);
        QCOMPARE(version_prefix, prefix);
        // The block has no Comments: the maker's address.
        QCOMPARE(web_address, default_web_address());
    }

    // The lookup takes two steps: the Version value under the product key names a subkey, and that
    // subkey's Path is the folder. Each list holds those two values, and an empty list means
    // nothing is written for that root.
    void install_folder_lookup_data() {
        QTest::addColumn<QStringList>("machine"); // Version, Path
        QTest::addColumn<QStringList>("user");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no entries") << QStringList{} << QStringList{} << "{program}";
        QTest::newRow("machine path gains a slash")
            << QStringList{"1.2", "/opt/ledgerwick"} << QStringList{} << "/opt/ledgerwick/";
        // Both roots have a path here, and the machine's wins over the user's "/u".
        QTest::newRow("one slash kept") << QStringList{"1.2", "/opt/ledgerwick/"}
                                        << QStringList{"1.2", "/u"} << "/opt/ledgerwick/";
        QTest::newRow("version names the subkey")
            << QStringList{"2.0", "/opt/lw2"} << QStringList{} << "/opt/lw2/";
        QTest::newRow("only the user's")
            << QStringList{} << QStringList{"1.2", "/home/x/lw"} << "/home/x/lw/";
        // A machine Version alone does not end the search. Without a Path it falls through to the
        // user's entry.
        QTest::newRow("machine version without path")
            << QStringList{"1.2", ""} << QStringList{"1.2", "/home/x/lw"} << "/home/x/lw/";
    }
    void install_folder_lookup() {
        QFETCH(QStringList, machine);
        QFETCH(QStringList, user);
        QFETCH(QString, expected);
        for (auto [root, values] : {std::pair{RegistryRoot::LocalMachine, machine},
                                    std::pair{RegistryRoot::CurrentUser, user}}) {
            if (values.isEmpty())
                continue;
            QVERIFY(registry_write_text(root, product_key, "Version", values[0]));
            // An empty path is left unwritten, so the subkey has no Path value at all instead of
            // an empty one.
            if (!values[1].isEmpty())
                QVERIFY(
                    registry_write_text(root, product_key + "/" + values[0], "Path", values[1]));
        }
        QString folder;
        // The company and product names passed here lead to the same key as product_key, where the
        // entries were written.
        get_install_folder("Brambleton Software", "Ledgerwick", folder);
        QCOMPARE(folder, expand(expected));
        // The same through start-up.
        init_app_identity();
        QCOMPARE(install_folder, expand(expected));
    }

    void data_folder_data() {
        QTest::addColumn<QStringList>("folders"); // made below the temporary folder
        QTest::addColumn<QString>("machineUserFiles");
        QTest::addColumn<QString>("userUserFiles");
        QTest::addColumn<QString>("expected"); // "{tmp}" the temporary folder
        QTest::newRow("documents with the data folder")
            << QStringList{"home/Documents/Brambleton/Ledgerwick"} << ""
            << ""
            << "{tmp}/home/Documents/Brambleton/Ledgerwick/";
        // An existing documents folder settles the search. The data folder is missing from it, so
        // the result is the program's folder, even though UserFilesPath points to a place that has
        // one.
        QTest::newRow("documents without it: UserFilesPath not read")
            << QStringList{"home/Documents", "other/Brambleton/Ledgerwick"} << "{tmp}/other"
            << ""
            << "{program}";
        QTest::newRow("no documents: machine UserFilesPath")
            << QStringList{"other/Brambleton/Ledgerwick"} << "{tmp}/other"
            << ""
            << "{tmp}/other/Brambleton/Ledgerwick/";
        // A slash is added without looking for one already there, so the doubled slash is expected
        // in the result.
        QTest::newRow("UserFilesPath ending in a slash")
            << QStringList{"other/Brambleton/Ledgerwick"} << "{tmp}/other/"
            << ""
            << "{tmp}/other//Brambleton/Ledgerwick/";
        // The setting counts only if Brambleton/Ledgerwick exists below it, and the bare folder is
        // not used.
        QTest::newRow("UserFilesPath without the data folder")
            << QStringList{"other"} << "{tmp}/other"
            << ""
            << "{program}";
        QTest::newRow("the user's UserFilesPath is not read")
            << QStringList{"other/Brambleton/Ledgerwick"} << ""
            << "{tmp}/other"
            << "{program}";
        QTest::newRow("nothing at all") << QStringList{} << ""
                                        << ""
                                        << "{program}";
    }
    void data_folder() {
        QFETCH(QStringList, folders);
        QFETCH(QString, machineUserFiles);
        QFETCH(QString, userUserFiles);
        QFETCH(QString, expected);
        // The placeholder is filled in here because the _data function runs before init() creates
        // this row's folder.
        const QString tmp = m_tmp->path();
        for (const QString& f : folders)
            make_folder(f);
        const QString versionKey = product_key + "/1.2";
        if (!machineUserFiles.isEmpty())
            registry_write_text(RegistryRoot::LocalMachine, versionKey, "UserFilesPath",
                                QString(machineUserFiles).replace("{tmp}", tmp));
        if (!userUserFiles.isEmpty())
            registry_write_text(RegistryRoot::CurrentUser, versionKey, "UserFilesPath",
                                QString(userUserFiles).replace("{tmp}", tmp));
        // Start-up reads this program's block, version 1.2.9.0, so the key is .../1.2.
        const QString data = init_app_identity();
        QCOMPARE(data, expand(expected).replace("{tmp}", tmp));
        // Whichever branch was taken, the folder returned must already exist.
        QVERIFY(QFileInfo(data).isDir());
        QVERIFY(data.endsWith('/'));
    }

    void data_folder_through_a_link() {
        make_folder("elsewhere/Brambleton/Ledgerwick");
        // Linking works only because init() does not create home/Documents. The expected path
        // keeps the link's name and is not resolved to the elsewhere folder.
        QVERIFY(QFile::link(path("elsewhere"), path("home/Documents")));
        QCOMPARE(init_app_identity(), path("home/Documents/Brambleton/Ledgerwick/"));
    }

    // Documents exists but the data folder does not, the one case where start-up might be tempted
    // to create it. It must leave the disk unchanged.
    void never_creates_the_data_folder() {
        make_folder("home/Documents");
        init_app_identity();
        QVERIFY(!QFileInfo::exists(path("home/Documents/Brambleton")));
    }

    void finalize_empties() {
        init_app_identity();
        finalize_identity_globals();
        QVERIFY(web_address.isEmpty() && version_text.isEmpty() && version_prefix.isEmpty() &&
                install_folder.isEmpty());
        init_identity_defaults();
        QCOMPARE(version_text, QString("1.2.6"));
        QCOMPARE(web_address, default_web_address());
    }
};

LEDGERWICK_TEST_MAIN(TestMyAppData)
#include "test_MyAppData.moc"
