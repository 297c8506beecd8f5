#include "TestSupport.h"
#include "verinfo2.h"
#include "version/VersionResource.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Bytes placed right before an unreadable page (and after another), so that any read past
// either end faults instead of passing unnoticed.
class GuardedBytes {
public:
    explicit GuardedBytes(const QByteArray& bytes) {
        m_page = sysconf(_SC_PAGESIZE);
        m_pages = (bytes.size() + m_page - 1) / m_page + 2;
        m_base = static_cast<char*>(
            mmap(nullptr, m_pages * m_page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        char* body = m_base + m_page;
        const qsizetype bodySize = (m_pages - 2) * m_page;
        mprotect(body, bodySize, PROT_READ | PROT_WRITE);
        m_data = body + bodySize - bytes.size();
        memcpy(m_data, bytes.constData(), bytes.size());
        m_size = bytes.size();
    }
    ~GuardedBytes() { munmap(m_base, m_pages * m_page); }
    QByteArray view() const { return QByteArray::fromRawData(m_data, m_size); }

private:
    qsizetype m_page = 0;
    qsizetype m_pages = 0;
    char* m_base = nullptr;
    char* m_data = nullptr;
    qsizetype m_size = 0;
};

QByteArray block_with(const QString& table, const QList<QPair<QString, QString>>& strings,
                      const QString& version = "1.2.9.0") {
    VersionBlockContent c;
    parse_version_numbers(version, c.file_version);
    parse_version_numbers(version, c.product_version);
    c.tables << VersionStringTable{table, strings};
    return build_version_block(c);
}

const QList<QPair<QString, QString>> full_strings = {
    {"CompanyName", "Acme Tools"},
    {"FileDescription", "Acme Writer"},
    {"FileVersion", "3.4.5.6"},
    {"InternalName", "acmew"},
    {"LegalCopyright", "(C) Acme"},
    {"LegalTrademarks", "Acme(TM)"},
    {"OriginalFilename", "acmew.exe"},
    {"ProductName", "Acme Suite"},
    {"ProductVersion", "3.4"},
    {"Comments", "https://acme.example"},
    {"LastCompiledTime", "2025-01-02 03:04"},
};

QStringList values_of(const TEPInfoExe& info) {
    return {info.CompanyName(),      info.FileDescription(), info.FileVersion(),
            info.InternalName(),     info.LegalCopyright(),  info.LegalTradeMarks(),
            info.OriginalFilename(), info.ProductName(),     info.ProductVersion(),
            info.Comments(),         info.LastCompiledTime()};
}

QStringList read_values(const QString& file, const QString& lang = "0409") {
    TEPInfoExe info;
    info.setExeName(file);
    info.setLangId(lang);
    info.Execute();
    return values_of(info);
}

const QStringList none(11);

} // namespace

class TestVerinfo2 : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A copy of the program without a block, with `block` added as its version section.
    QString probe_with(const QString& name, const QByteArray& block) {
        const QString blockFile = m_dir.filePath(name + ".bin");
        QFile f(blockFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(block) != block.size())
            return {};
        f.close();
        const QString target = m_dir.filePath(name);
        QProcess objcopy;
        objcopy.start(LEDGERWICK_OBJCOPY,
                      {"--add-section", QString(version_block_section) + "=" + blockFile,
                       VERSION_PROBE_PLAIN, target});
        if (!objcopy.waitForFinished(30000) || objcopy.exitCode() != 0) {
            qWarning() << objcopy.readAllStandardError();
            return {};
        }
        return target;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void create_values() {
        TEPInfoExe info;
        QCOMPARE(info.LangId(), QString("0409"));
        QVERIFY(info.ExeName().isEmpty());
        QCOMPARE(values_of(info), none);
        // Owned by another object like any component.
        QObject owner;
        auto* owned = new TEPInfoExe(&owner);
        QCOMPARE(owned->parent(), &owner);
    }

    void program_built_with_its_block() {
        // The block the build links into a program (the same one the application gets).
        const QStringList v = read_values(VERSION_PROBE);
        QCOMPARE(v[0], QString("Brambleton Software"));
        QCOMPARE(v[1], QString("Ledgerwick"));
        QCOMPARE(v[2], QString("1.2.9.0"));
        QCOMPARE(v[7], QString("Ledgerwick"));
        QCOMPARE(v[9], QString(LEDGERWICK_WEB_ADDRESS));
        // Never filled, although the block has both.
        QVERIFY(v[6].isEmpty());
        QVERIFY(v[8].isEmpty());
        // The section starts with the block itself.
        const auto block = read_version_block(VERSION_PROBE);
        QVERIFY(block);
        QCOMPARE(version_block_string(*block, "StringFileInfo/040904E4/OriginalFilename"),
                 std::optional<QString>("ledgerwick"));
    }

    void bare_name_found_in_program_folder() {
        QCOMPARE(resolve_program_file(QFileInfo(VERSION_PROBE).fileName()),
                 QCoreApplication::applicationDirPath() + "/" +
                     QFileInfo(VERSION_PROBE).fileName());
        QCOMPARE(read_values(QFileInfo(VERSION_PROBE).fileName())[2], QString("1.2.9.0"));
        QVERIFY(resolve_program_file("no-such-program-anywhere").isEmpty());
    }

    void added_block_every_key() {
        const QString file = probe_with("full", block_with("040904E4", full_strings));
        QVERIFY(!file.isEmpty());
        const QStringList expected = {"Acme Tools",
                                      "Acme Writer",
                                      "3.4.5.6",
                                      "acmew",
                                      "(C) Acme",
                                      "Acme(TM)",
                                      "",
                                      "Acme Suite",
                                      "",
                                      "https://acme.example",
                                      "2025-01-02 03:04"};
        QCOMPARE(read_values(file), expected);
    }

    void files_without_block_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("program without block") << QString(VERSION_PROBE_PLAIN);
        QTest::newRow("missing file") << QString("/nonexistent/ledgerwick-probe");
        QTest::newRow("empty name") << QString();
        QTest::newRow("text file") << QString(LEDGERWICK_SOURCE_DIR "/README.md");
    }
    void files_without_block() {
        QFETCH(QString, file);
        QCOMPARE(read_values(file), none);
    }

    void other_tables_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("read");
        QTest::newRow("unicode code page is another table") << "040904B0"
                                                            << "0409" << false;
        QTest::newRow("german table with german language") << "040704E4"
                                                           << "0407" << true;
        QTest::newRow("german table with default language") << "040704E4"
                                                            << "0409" << false;
        QTest::newRow("lower-case hex digits") << "040904e4"
                                               << "0409" << true;
    }
    void other_tables() {
        QFETCH(QString, table);
        QFETCH(QString, lang);
        QFETCH(bool, read);
        const QString file = probe_with("table-" + table, block_with(table, full_strings));
        QVERIFY(!file.isEmpty());
        const QStringList v = read_values(file, lang);
        if (read)
            QCOMPARE(v[0], QString("Acme Tools"));
        else
            QCOMPARE(v, none);
    }

    void language_picks_its_table() {
        VersionBlockContent c;
        c.tables << VersionStringTable{"040904E4", {{"CompanyName", "English"}}}
                 << VersionStringTable{"040704E4", {{"CompanyName", "Deutsch"}}};
        const QString file = probe_with("two-tables", build_version_block(c));
        QCOMPARE(read_values(file, "0407")[0], QString("Deutsch"));
        QCOMPARE(read_values(file, "0409")[0], QString("English"));
    }

    void missing_key_is_empty_not_the_previous_value() {
        const QString file =
            probe_with("no-description",
                       block_with("040904E4", {{"CompanyName", "A"}, {"FileVersion", "9.8"}}));
        const QStringList v = read_values(file);
        QCOMPARE(v[0], QString("A"));
        QVERIFY(v[1].isEmpty());
        QCOMPARE(v[2], QString("9.8"));
    }

    void second_execute_without_block_keeps_values() {
        const QString file = probe_with("first", block_with("040904E4", full_strings));
        TEPInfoExe info;
        info.setExeName(file);
        info.Execute();
        const QStringList first = values_of(info);
        QCOMPARE(first[0], QString("Acme Tools"));
        info.setExeName(VERSION_PROBE_PLAIN);
        info.Execute();
        QCOMPARE(values_of(info), first);
        // A second file with a block replaces all of them, with empties for missing keys.
        info.setExeName(probe_with("second", block_with("040904E4", {{"Comments", "c"}})));
        info.Execute();
        QStringList expected(11);
        expected[9] = "c";
        QCOMPARE(values_of(info), expected);
    }

    void block_inside_other_file_is_found() {
        // A non-ELF file (a Windows program, say) is searched for the block.
        QByteArray bytes = "MZ" + QByteArray(301, 'x');
        bytes += block_with("040904E4", {{"ProductName", "Found"}});
        bytes += QByteArray(77, '\0');
        const QString file = m_dir.filePath("program.exe");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QCOMPARE(read_values(file)[7], QString("Found"));
    }

    void file_full_of_signatures_is_scanned_once() {
        // A data file holding the block's signature a million times, none of them
        // a block, then a real one. Each signature is looked at in place (no copy of the rest
        // of the file), so this takes a moment, not hours; the ctest timeout is the only clock.
        QByteArray key;
        for (const char c : QByteArray("VS_VERSION_INFO"))
            key += QByteArray(1, c) + '\0';
        key += QByteArray(2, '\0');
        QByteArray decoy = QByteArray(6, '\x01') + key; // a length too short for any block
        const QByteArray block = block_with("040904E4", {{"ProductName", "Found"}});
        const QByteArray bytes = decoy.repeated(1000000) + block;
        const auto found = find_version_block(bytes);
        QVERIFY(found);
        QCOMPARE(*found, block);
        QCOMPARE(version_block_string(*found, "StringFileInfo/040904E4/ProductName"),
                 std::optional<QString>("Found"));
    }

    void truncated_section_is_no_block() {
        const QByteArray block = block_with("040904E4", full_strings);
        const QString file = probe_with("truncated", block.left(block.size() - 40));
        QCOMPARE(read_values(file), none);
    }

    void damaged_blocks_stay_in_bounds() {
        // Every prefix and every word overwritten with a lying length: the reader must neither
        // read outside the bytes nor fail to come back.
        const QByteArray block = block_with("040904E4", full_strings);
        const QString path = "StringFileInfo/040904E4/Comments";
        for (qsizetype n = 0; n <= block.size(); ++n) {
            GuardedBytes g(block.left(n));
            find_version_block(g.view());
            version_block_string(g.view(), path);
        }
        for (qsizetype at = 0; at + 2 <= block.size(); at += 2) {
            for (quint16 lie :
                 {quint16(0), quint16(3), quint16(7), quint16(0x7FFF), quint16(0xFFFF)}) {
                QByteArray damaged = block;
                damaged[at] = char(lie & 0xFF);
                damaged[at + 1] = char(lie >> 8);
                GuardedBytes g(damaged);
                if (const auto found = find_version_block(g.view())) {
                    GuardedBytes inner(*found);
                    version_block_string(inner.view(), path);
                }
                version_block_string(g.view(), path);
            }
        }
        // Undamaged, it reads.
        GuardedBytes g(block);
        QCOMPARE(version_block_string(g.view(), path),
                 std::optional<QString>("https://acme.example"));
    }

    void damaged_elf_headers_stay_in_bounds() {
        QFile f(VERSION_PROBE);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray elf = f.readAll();
        QVERIFY(find_version_block(elf));
        // The header fields that locate the section table and the section names.
        for (qsizetype at = 0x20; at < 0x40; ++at) {
            for (char lie : {char(0), char(0x7F), char(0xFF)}) {
                QByteArray damaged = elf;
                damaged[at] = lie;
                GuardedBytes g(damaged);
                find_version_block(g.view());
            }
        }
        for (qsizetype n :
             {qsizetype(4), qsizetype(20), qsizetype(63), elf.size() / 2, elf.size() - 1}) {
            GuardedBytes g(elf.left(n));
            find_version_block(g.view());
        }
    }
};

LEDGERWICK_TEST_MAIN(TestVerinfo2)
#include "test_verinfo2.moc"
