// The INI engine against real files: hand-written files read as the profile functions read
// them, writes change only what they must, and a refused write leaves the old file whole.
#include "TestSupport.h"
#include "ini/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <grp.h>
#include <memory>
#include <unistd.h>

namespace {

// Passed as the default wherever a test must tell an absent key from an empty value: a read that
// gives this text back found no key.
const QString missing("<default>");

// An unreadable file and an empty one both give an empty array. Where that difference matters, the
// tests ask QFile::exists instead.
QByteArray read_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly cuts an existing file to nothing first, so the bytes given become the
// whole content. A short write counts as failure.
bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The fixed start of the error text. Tests add ": " and the system's reason, or compare only this
// start.
QString unable(const QString& path) {
    return "Unable to write to " + path;
}

// A write run in another process as the unprivileged user "nobody", so that file permissions
// bite even when the tests run as root. Returns the probe's output: "ok" or the error text;
// empty when the probe could not be started as that user.
QString write_as_nobody(const QString& path, const QString& section, const QString& key,
                        const QString& value) {
    QProcess probe;
    // Runs in the child between fork and exec. The order matters: after setuid the process has
    // lost the right to change its groups, so setgroups and setgid come first. _exit ends the
    // child at once, without running the exit handlers it shares with the test process.
    probe.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(97);
    });
    probe.start(INI_WRITE_PROBE, {path, section, key, value});
    // Exit code 97 is the mark set above for a failed change of user. A probe that never started
    // or ran longer than 30 seconds ends here too, and the caller takes the empty string as a
    // reason to skip.
    if (!probe.waitForFinished(30000) || probe.exitCode() == 97)
        return {};
    return QString::fromUtf8(probe.readAllStandardOutput());
}

} // namespace

// Runs IniFile against real files in a temporary folder that is new for each test and each data
// row. Most tests write exact bytes, make one or a few calls and compare either the value read or
// the whole file byte for byte, so that a changed blank, line end or comment is noticed. The data
// functions supply rows to the function of the same name without "_data". Later tests cover
// refused writes, batches, several objects on one file and changes made from outside.
class TestIniFile : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_temp;
    // Points into the folder owned by m_temp, so it is valid only until init replaces that folder.
    QDir m_dir;
    QString m_path;

private slots:
    // Qt Test calls this before every test function and every data row, so no test sees files left
    // by another.
    void init() {
        // Assigning the new folder destroys the previous QTemporaryDir, which removes its files.
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        m_dir.setPath(m_temp->path());
        // Open to others, so the probe running as another user can reach it.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther |
                                                QFile::ReadGroup | QFile::ExeGroup);
        // Only the name is set. The file does not exist until a test writes it, and several tests
        // rely on that.
        m_path = m_dir.filePath("Ledgerwick.ini");
    }

    void reads_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain") << QByteArray("[Ledgerwick]\nLastPrinter=CheckPDF\n") << "Ledgerwick"
                               << "LastPrinter"
                               << "CheckPDF";
        // Blanks and tabs around the header, the key and the value are dropped, but the two blanks
        // inside "My  Printer" stay.
        QTest::newRow("odd spacing")
            << QByteArray("   [Ledgerwick]   \n \t LastPrinter  =\t  My  Printer \t \n")
            << "Ledgerwick"
            << "LastPrinter"
            << "My  Printer";
        QTest::newRow("CRLF") << QByteArray("[A]\r\nName=Joe\r\nCity=Leeds\r\n") << "A"
                              << "Name"
                              << "Joe";
        // The mark stands directly before "[A]". If it were taken as part of the line, the header
        // would not be recognised and the key would have no section.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[A]\nName=Jo\xC3\xAB\n") << "A"
                                         << "Name" << QString::fromUtf8("Jo\xC3\xAB");
        QTest::newRow("names without regard to case")
            << QByteArray("[ledgerWICK]\nlastprinter=x\n") << "Ledgerwick"
            << "LastPrinter"
            << "x";
        // The section asked for differs in the case of its last letter, which is not ASCII, so it
        // is another name. The next row asks with the same accented letter and matches, although
        // the ASCII letters differ in case.
        QTest::newRow("only ASCII letters fold")
            << QByteArray("[Caf\xC3\xA9]\nK=x\n") << QString::fromUtf8("CAF\xC3\x89") << "K"
            << missing;
        QTest::newRow("non-ASCII matched exactly")
            << QByteArray("[Caf\xC3\xA9]\nK=x\n") << QString::fromUtf8("CAF\xC3\xA9") << "k"
            << "x";
        QTest::newRow("first of two sections wins")
            << QByteArray("[A]\nK=1\n[B]\nK=b\n[a]\nK=2\nJ=3\n") << "A"
            << "K"
            << "1";
        // Same content as the row before. "[a]" counts as a second copy of "[A]", so J, which
        // stands only there, is not found.
        QTest::newRow("second copy is never read")
            << QByteArray("[A]\nK=1\n[B]\nK=b\n[a]\nK=2\nJ=3\n") << "A"
            << "J" << missing;
        QTest::newRow("first of two keys wins") << QByteArray("[A]\nK=1\nk=2\n") << "A"
                                                << "K"
                                                << "1";
        QTest::newRow("keys before any section are not in a section")
            << QByteArray("K=0\n[A]\nK=1\n") << "A"
            << "K"
            << "1";
        // An empty section name is no way to reach the keys that stand before the first header.
        QTest::newRow("no nameless section") << QByteArray("K=0\n[A]\nK=1\n") << ""
                                             << "K" << missing;
        QTest::newRow("comment is not a key") << QByteArray("[A]\n;K=9\n  ; J=8\n") << "A"
                                              << "K" << missing;
        QTest::newRow("missing key") << QByteArray("[A]\nK=1\n") << "A"
                                     << "J" << missing;
        QTest::newRow("missing section") << QByteArray("[A]\nK=1\n") << "B"
                                         << "K" << missing;
        QTest::newRow("key of the next section") << QByteArray("[A]\nK=1\n[B]\nJ=2\n") << "A"
                                                 << "J" << missing;
        QTest::newRow("empty file") << QByteArray() << "A"
                                    << "K" << missing;
        // A key with nothing after the equals sign exists and gives "", so value_exists must be
        // true here as well.
        QTest::newRow("empty value is not the default") << QByteArray("[A]\nK=\n") << "A"
                                                        << "K"
                                                        << "";
        // A semicolon starts a comment only at the beginning of a line. Inside a value it is
        // ordinary text.
        QTest::newRow("semicolons are part of the value")
            << QByteArray("[A]\nMemo=First;;Third;\n") << "A"
            << "Memo"
            << "First;;Third;";
        // The line is split at its first equals sign, so the rest, "a=b", is the value.
        QTest::newRow("equals sign in the value") << QByteArray("[A]\nK=a=b\n") << "A"
                                                  << "K"
                                                  << "a=b";
        // One surrounding pair of quotes is removed after the blanks outside it are trimmed, so
        // the blanks inside survive. A quote without a partner, as in the next row, is kept.
        QTest::newRow("quotes keep blanks") << QByteArray("[A]\nK=\"  padded \"\n") << "A"
                                            << "K"
                                            << "  padded ";
        QTest::newRow("lone quote kept") << QByteArray("[A]\nK=\"x\n") << "A"
                                         << "K"
                                         << "\"x";
        // The name runs to the last closing bracket of the line. Stopping at the first would give
        // "Smith [old".
        QTest::newRow("bracket inside a section name")
            << QByteArray("[Smith [old]]\nK=1\n") << "Smith [old]"
            << "K"
            << "1";
        QTest::newRow("blanks inside brackets are part of the name")
            << QByteArray("[ Smith ]\nK=1\n") << " Smith "
            << "K"
            << "1";
        QTest::newRow("last line without a line end") << QByteArray("[A]\nK=1") << "A"
                                                      << "K"
                                                      << "1";
        // The bare "K" does not count as the first of two keys, so it does not hide the "K=2"
        // below it.
        QTest::newRow("line without equals sign is no key") << QByteArray("[A]\nK\nK=2\n") << "A"
                                                            << "K"
                                                            << "2";
    }

    void reads() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QVERIFY(write_bytes(m_path, content));
        const IniFile ini(m_path);
        QCOMPARE(ini.read_string(section, key, missing), expected);
        // Ties both calls together: value_exists is true exactly for the rows whose read does not
        // fall back to the default.
        QCOMPARE(ini.value_exists(section, key), expected != missing);
    }

    void missing_file_reads_defaults() {
        const IniFile ini(m_path);
        QCOMPARE(ini.read_string("A", "K", "d"), QString("d"));
        QCOMPARE(ini.read_integer("A", "K", 7), 7);
        QCOMPARE(ini.read_bool("A", "K", true), true);
        QVERIFY(ini.section_names().isEmpty());
        QVERIFY(!ini.section_exists("A"));
        // Reading must not create the file as a side effect.
        QVERIFY(!QFile::exists(m_path));
    }

    void integers_data() {
        QTest::addColumn<QByteArray>("stored"); // empty: no key at all
        QTest::addColumn<int>("expected");      // with 7 as the default

        QTest::newRow("plain") << QByteArray("K=12") << 12;
        QTest::newRow("blanks and sign") << QByteArray("K=  -3 ") << -3;
        QTest::newRow("plus sign") << QByteArray("K=+4") << 4;
        QTest::newRow("zero") << QByteArray("K=0") << 0;
        // Hexadecimal is accepted after "0x": 1 * 16 + 15 = 31.
        QTest::newRow("hex") << QByteArray("K=0x1F") << 31;
        QTest::newRow("largest") << QByteArray("K=2147483647") << 2147483647;
        // Written as a long long and converted, because 2147483648 without its minus sign does not
        // fit an int.
        QTest::newRow("smallest") << QByteArray("K=-2147483648") << int(-2147483648LL);
        // One above the largest int gives the default 7. The number is not wrapped round to a
        // negative one or cut to the limit.
        QTest::newRow("too large") << QByteArray("K=2147483648") << 7;
        QTest::newRow("far too large") << QByteArray("K=99999999999999999999") << 7;
        QTest::newRow("not a number") << QByteArray("K=abc") << 7;
        // The whole text must be a number. The leading 12 is not used on its own.
        QTest::newRow("trailing text") << QByteArray("K=12abc") << 7;
        QTest::newRow("decimal point") << QByteArray("K=1.5") << 7;
        QTest::newRow("sign alone") << QByteArray("K=-") << 7;
        // For a number an empty value falls back to the default, unlike read_string, which returns
        // the empty text.
        QTest::newRow("empty") << QByteArray("K=") << 7;
        QTest::newRow("missing") << QByteArray() << 7;
    }

    void integers() {
        QFETCH(QByteArray, stored);
        QFETCH(int, expected);
        // For the "missing" row this leaves a section holding only an empty line, so the key is
        // truly absent. The reads below use lower-case names against "[A]" and "K".
        QVERIFY(write_bytes(m_path, "[A]\n" + stored + "\n"));
        QCOMPARE(IniFile(m_path).read_integer("a", "k", 7), expected);
        // A value of a multi-value read, converted afterwards, gives the same.
        const QString text = IniFile(m_path).read_strings("a", {"k"}, {"7"}).value(0);
        // In the "missing" row the text is the default "7" handed to read_strings. In the other
        // rows it is the stored text, and integer_value applies the same fallback to it.
        QCOMPARE(IniFile::integer_value(text, 7), expected);
    }

    void booleans_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("default_value");
        QTest::addColumn<bool>("expected");

        QTest::newRow("1") << QByteArray("K=1") << false << true;
        QTest::newRow("0") << QByteArray("K=0") << true << false;
        QTest::newRow("any other number is true") << QByteArray("K=2") << false << true;
        QTest::newRow("negative is true") << QByteArray("K=-1") << false << true;
        // The words "on" and "off" are not understood. Each of the two rows stores the word
        // opposite to its default, so an answer taken from the word would fail.
        QTest::newRow("text gives the default off") << QByteArray("K=on") << false << false;
        QTest::newRow("text gives the default on") << QByteArray("K=off") << true << true;
        QTest::newRow("missing gives the default") << QByteArray() << true << true;
    }

    void booleans() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, default_value);
        QFETCH(bool, expected);
        QVERIFY(write_bytes(m_path, "[A]\n" + stored + "\n"));
        QCOMPARE(IniFile(m_path).read_bool("A", "K", default_value), expected);
    }

    void round_trip_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("line"); // the line written, when it matters

        QTest::newRow("plain") << "CheckPDF" << QByteArray("K=CheckPDF");
        QTest::newRow("empty") << "" << QByteArray("K=");
        // Quotes are added when the value starts or ends with a blank or tab, since reading would
        // trim these otherwise.
        QTest::newRow("leading blank") << "  x" << QByteArray("K=\"  x\"");
        QTest::newRow("trailing tab") << "x\t" << QByteArray("K=\"x\t\"");
        QTest::newRow("blanks only") << "   " << QByteArray();
        // The reader removes one pair of quotes, so a value that already has a pair is written
        // with a second one around it.
        QTest::newRow("quoted") << "\"abc\"" << QByteArray("K=\"\"abc\"\"");
        // A single quote character is both first and last, but it is no pair. It is written bare
        // and must not be read back as empty.
        QTest::newRow("one quote") << "\"" << QByteArray("K=\"");
        // Written bare, these two quotes would read back as an empty value. The row leaves the
        // written line open and checks only that the value returns.
        QTest::newRow("two quotes") << "\"\"" << QByteArray();
        QTest::newRow("quote at the start") << "\"x" << QByteArray("K=\"x");
        QTest::newRow("memo") << "First;;Third;" << QByteArray("K=First;;Third;");
        // Safe as a value because the line begins with "K=": it is neither a header nor split at
        // the second equals sign.
        QTest::newRow("equals and brackets") << "[a]=b" << QByteArray("K=[a]=b");
        QTest::newRow("comment-like") << ";x" << QByteArray("K=;x");
        QTest::newRow("inner blanks") << "a  \t b" << QByteArray("K=a  \t b");
        QTest::newRow("UTF-8") << QString::fromUtf8("Zo\xC3\xAB \xE2\x82\xAC 5 \xF0\x9F\x98\x80")
                               << QByteArray();
        QTest::newRow("longer than 2047") << QString(5000, 'x') << QByteArray();
        // The 11 characters repeated 9091 times make 100001, which left() cuts to exactly 100000.
        QTest::newRow("100000 characters")
            << QString("0123456789;").repeated(9091).left(100000) << QByteArray();
    }

    void round_trip() {
        QFETCH(QString, value);
        QFETCH(QByteArray, line);
        {
            IniFile ini(m_path);
            ini.write_string("A", "Other", "kept");
            // Gives the next write a line to replace. If that write added a second K instead, the
            // first would win and the read would return "old value".
            ini.write_string("A", "K", "old value");
            ini.write_string("A", "K", value); // replaced in place
            ini.write_string("B", "K", value); // a new section
        }
        // A new object reads the result, so the values must come from the file and not from
        // anything the writer kept.
        const IniFile ini(m_path);
        QCOMPARE(ini.read_string("A", "K", missing), value);
        QCOMPARE(ini.read_string("B", "K", missing), value);
        QCOMPARE(ini.read_string("A", "Other"), QString("kept"));
        // For "CheckPDF" the whole file is "[A]", "Other=kept", "K=CheckPDF", "[B]", "K=CheckPDF",
        // one per line. Rows without a line are checked through the reads alone.
        if (!line.isEmpty())
            QCOMPARE(read_bytes(m_path), "[A]\nOther=kept\n" + line + "\n[B]\n" + line + "\n");
    }

    void rewrite_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // Mixes what a rewrite must carry over: comments, a stray key, indentation, blanks around
        // the equals sign, an empty line and names not in sorted order.
        const QByteArray hand("; written by hand\n"
                              "Stray=before any section\n"
                              "\n"
                              "[Ledgerwick]\n"
                              "  LastPrinter = CheckPDF   \n"
                              "; the tab\n"
                              "LastTab=2\n"
                              "\n"
                              "[Unknown Section]\n"
                              "Zeta=1\n"
                              "Alpha=2\n");
        // The names given differ in case from those in the file. The line keeps its own spelling,
        // its indentation and the blanks around the equals sign; only the value and the blanks
        // after it are replaced.
        QTest::newRow("value replaced in place")
            << hand << "LEDGERWICK"
            << "lastprinter"
            << "Office"
            << QByteArray(hand).replace("LastPrinter = CheckPDF   ", "LastPrinter = Office");
        // The new line goes directly after "LastTab=2", before the empty line that sets off the
        // next section.
        QTest::newRow("new key after the last line of its section")
            << hand << "Ledgerwick"
            << "LastAccount"
            << "Main" << QByteArray(hand).replace("LastTab=2\n", "LastTab=2\nLastAccount=Main\n");
        QTest::newRow("new key at the end of the last section") << hand << "unknown section"
                                                                << "Beta"
                                                                << "3" << hand + "Beta=3\n";
        QTest::newRow("new section at the end") << hand << "Payee"
                                                << "Amount"
                                                << "1.00" << hand + "[Payee]\nAmount=1.00\n";
        // The new line takes the CR LF of the file. The last line, "J=2", still has no line end,
        // because nothing was added after it.
        QTest::newRow("CRLF and byte-order mark kept")
            << QByteArray("\xEF\xBB\xBF[A]\r\nK=1\r\n\r\n[B]\r\nJ=2") << "A"
            << "New"
            << "x" << QByteArray("\xEF\xBB\xBF[A]\r\nK=1\r\nNew=x\r\n\r\n[B]\r\nJ=2");
        // "K=1" must be closed before a header can follow it. Otherwise the file would hold
        // "K=1[C]" as one line and the new section would be lost.
        QTest::newRow("last line gets its line end")
            << QByteArray("[A]\r\nK=1") << "C"
            << "K"
            << "3" << QByteArray("[A]\r\nK=1\r\n[C]\r\nK=3\r\n");
        // Reads use the first copy of a section, so a write to the second one would never be seen.
        // The next two rows keep the same rule for a new key and for a repeated key.
        QTest::newRow("first of two sections is written")
            << QByteArray("[A]\nK=1\n[B]\n[a]\nK=2\n") << "A"
            << "K"
            << "9" << QByteArray("[A]\nK=9\n[B]\n[a]\nK=2\n");
        QTest::newRow("new key goes to the first of two sections")
            << QByteArray("[A]\nK=1\n[B]\n[a]\nK=2\n") << "a"
            << "J"
            << "9" << QByteArray("[A]\nK=1\nJ=9\n[B]\n[a]\nK=2\n");
        QTest::newRow("first of two keys is written") << QByteArray("[A]\nK=1\nk=2\n") << "A"
                                                      << "K"
                                                      << "9" << QByteArray("[A]\nK=9\nk=2\n");
        QTest::newRow("section with only its header") << QByteArray("[A]\n\n[B]\n") << "A"
                                                      << "K"
                                                      << "1" << QByteArray("[A]\nK=1\n\n[B]\n");
        // The stray K=0 is not in section A, so it is left alone and the section is added below
        // it.
        QTest::newRow("stray keys before any section stay apart")
            << QByteArray("K=0\n") << "A"
            << "K"
            << "1" << QByteArray("K=0\n[A]\nK=1\n");
        QTest::newRow("new file") << QByteArray() << "Ledgerwick"
                                  << "LastTab"
                                  << "0" << QByteArray("[Ledgerwick]\nLastTab=0\n");
    }

    void rewrite() {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        // An empty "before" means no file at all, so that row also checks that a write creates
        // one.
        if (!before.isEmpty())
            QVERIFY(write_bytes(m_path, before));
        IniFile(m_path).write_string(section, key, value);
        QCOMPARE(read_bytes(m_path), after);
    }

    void numbers_written() {
        IniFile ini(m_path);
        ini.write_integer("A", "Places", -5);
        ini.write_bool("A", "On", true);
        ini.write_bool("A", "Off", false);
        // Booleans are stored as 1 and 0, and new keys appear in the order in which they were
        // written.
        QCOMPARE(read_bytes(m_path), QByteArray("[A]\nPlaces=-5\nOn=1\nOff=0\n"));
        QCOMPARE(ini.read_integer("A", "Places", 0), -5);
        QVERIFY(ini.read_bool("A", "On", false));
        QVERIFY(!ini.read_bool("A", "Off", true));
    }

    void section_lists() {
        // Zeta appears twice in different case, its key B likewise, and one key is commented out.
        // Each name is therefore listed once, in its first spelling, and D from the second copy is
        // not listed.
        QVERIFY(write_bytes(m_path, "Stray=1\n"
                                    "[Zeta]\nB=1\na=2\nb=3\n;C=4\n"
                                    "[Ledgerwick]\n"
                                    "[alpha]\n"
                                    "[ZETA]\nD=5\n"
                                    "[Smith [old]]\n"));
        const IniFile ini(m_path);
        QCOMPARE(ini.section_names(), QStringList({"Zeta", "Ledgerwick", "alpha", "Smith [old]"}));
        QCOMPARE(ini.section_keys("zeta"), QStringList({"B", "a"}));
        QVERIFY(ini.section_keys("Ledgerwick").isEmpty());
        QVERIFY(ini.section_keys("Nowhere").isEmpty());
        QVERIFY(ini.section_exists("ALPHA"));
        QVERIFY(ini.section_exists("Ledgerwick"));
        // "Stray" is the name of a key, not of a section.
        QVERIFY(!ini.section_exists("Stray"));

        // The names and one value from the same reading, as the two calls give them apart.
        QVERIFY(write_bytes(m_path, "[Zeta]\n[Ledgerwick]\nlast = \" Smith \"\n[alpha]\n"));
        // Starts with a wrong text so the test notices if the call leaves the variable as it was.
        QString last = "stale";
        QCOMPARE(ini.section_names("LEDGERWICK", "Last", last), ini.section_names());
        QCOMPARE(last, ini.read_string("Ledgerwick", "Last"));
        QCOMPARE(last, QString(" Smith "));
        // The variable holds " Smith " from the call before, so the check below shows that a
        // missing key clears it. The names are returned all the same.
        QVERIFY(ini.section_names("Ledgerwick", "Missing", last).size() == 3);
        QVERIFY(last.isEmpty());
        QVERIFY(IniFile(m_dir.filePath("none.ini")).section_names("A", "B", last).isEmpty());
        QVERIFY(last.isEmpty());
    }

    void erase_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QByteArray>("after");

        // A section reaches from its header to the next header, so the comment and the empty line
        // inside B go with it. The empty line before B belongs to A and stays.
        QTest::newRow("middle section")
            << QByteArray("; top\n[A]\nK=1\n\n[B]\nK=2\n; note\n\n[C]\nK=3\n") << "b"
            << QByteArray("; top\n[A]\nK=1\n\n[C]\nK=3\n");
        QTest::newRow("last section")
            << QByteArray("[A]\r\nK=1\r\n[B]\r\nK=2") << "B" << QByteArray("[A]\r\nK=1\r\n");
        // Unlike reading and writing, which use the first copy only, erasing takes all copies. If
        // one were left, its hidden keys would come to light.
        QTest::newRow("every copy")
            << QByteArray("[A]\nK=1\n[B]\n[a]\nK=2\n") << "A" << QByteArray("[B]\n");
        // Nothing is erased, so the bytes stay as they are, and the last line does not gain a line
        // end.
        QTest::newRow("missing section leaves the file alone")
            << QByteArray("Stray=1\n[A]\nK=1") << "Stray" << QByteArray("Stray=1\n[A]\nK=1");
    }

    void erase() {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QByteArray, after);
        QVERIFY(write_bytes(m_path, before));
        IniFile ini(m_path);
        ini.erase_section(section);
        QCOMPARE(read_bytes(m_path), after);
        QVERIFY(!ini.section_exists(section));
    }

    void erase_without_file_creates_nothing() {
        IniFile(m_path).erase_section("A");
        QVERIFY(!QFile::exists(m_path));
    }

    void missing_folder_is_not_created() {
        const QString path = m_dir.filePath("absent/Payees.ini");
        try {
            IniFile(path).write_string("A", "K", "v");
            // Reached only when no exception came. Without it a write that silently did nothing
            // would pass.
            QFAIL("the write did not raise");
        } catch (const IniFileError& e) {
            // The message is the fixed start, the path and the system's text for ENOENT, and
            // path() gives the file name on its own.
            QCOMPARE(QString::fromUtf8(e.what()), unable(path) + ": " + qt_error_string(ENOENT));
            QCOMPARE(e.path(), path);
        }
        QVERIFY(!m_dir.exists("absent"));
    }

    void refused_write_keeps_old_file_data() {
        QTest::addColumn<bool>("folder_read_only");
        QTest::newRow("read-only folder") << true;
        QTest::newRow("read-only file") << false;
    }

    void refused_write_keeps_old_file() {
        QFETCH(bool, folder_read_only);
        const QByteArray old("[Ledgerwick]\nLastTab=1\n");
        QVERIFY(write_bytes(m_path, old));
        const QString folder = m_dir.filePath("locked");
        QVERIFY(QDir().mkdir(folder));
        // The file is copied in while the folder is still open for writing. The permissions are
        // set afterwards, the file's first.
        const QString path = folder + "/Ledgerwick.ini";
        QVERIFY(QFile::copy(m_path, path));
        const auto r = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const auto x = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        const auto w = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        // In the first row the owner may write the file but not the folder; in the second the
        // folder is open and the file is read-only. Replacing a file by renaming needs only the
        // folder's permission, so the second row shows that a read-only file is respected even
        // where a rename would succeed.
        QVERIFY(QFile::setPermissions(path, folder_read_only ? r | QFile::WriteOwner : r));
        QVERIFY(QFile::setPermissions(folder, folder_read_only ? r | x : r | w | x));

        QString error;
        // Root is not bound by permission bits, so the write is handed to the probe. Any other
        // user makes the call directly, and "ok" stands for success in both branches.
        if (::geteuid() == 0) {
            error = write_as_nobody(path, "Ledgerwick", "LastTab", "3");
            if (error.isEmpty())
                QSKIP("running as root and cannot switch to the user nobody");
        } else {
            try {
                IniFile(path).write_string("Ledgerwick", "LastTab", "3");
                error = "ok";
            } catch (const IniFileError& e) {
                error = QString::fromUtf8(e.what());
            }
        }
        // Gives back write access before the comparisons, since a failed one leaves the function
        // and the temporary folder could then not be cleaned up.
        QFile::setPermissions(folder, r | x | QFile::WriteOwner);
        QCOMPARE(error, unable(path) + ": " + qt_error_string(EACCES));
        QCOMPARE(read_bytes(path), old);
        // Hidden files are listed too, so a temporary file left by the refused write would show
        // up.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Ledgerwick.ini"});
    }

    void unwritable_values_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        // A value lives on one line. Written as it is, "Second" would become a line of its own and
        // the value would read back as "First".
        QTest::newRow("LF in value") << "A"
                                     << "K"
                                     << "First\nSecond";
        QTest::newRow("CR LF in value") << "A"
                                        << "K"
                                        << "First\r\nSecond";
        QTest::newRow("CR in value") << "A"
                                     << "K"
                                     << "First\r";
        QTest::newRow("line break in section") << "A\nB"
                                               << "K"
                                               << "v";
        QTest::newRow("empty key") << "A"
                                   << ""
                                   << "v";
        // "K=J=v" would be split at the first equals sign and read back as key K with the value
        // "J=v".
        QTest::newRow("equals sign in key") << "A"
                                            << "K=J"
                                            << "v";
        QTest::newRow("key like a section") << "A"
                                            << "[K]"
                                            << "v";
        // ";K=v" would be read as a comment, so the value could never be found again.
        QTest::newRow("key like a comment") << "A"
                                            << ";K"
                                            << "v";
        // Blanks around a key are trimmed when reading, so " K" would turn into the existing key
        // K.
        QTest::newRow("blank around key") << "A"
                                          << " K"
                                          << "v";
        QTest::newRow("line break in key") << "A"
                                           << "K\nJ"
                                           << "v";
    }

    void unwritable_values() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray old("[A]\nK=1\n");
        QVERIFY(write_bytes(m_path, old));
        try {
            IniFile(m_path).write_string(section, key, value);
            QFAIL("the write did not raise");
        } catch (const IniFileError& e) {
            // Only the start of the message is compared; the reason after the colon may be worded
            // freely.
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(unable(m_path) + ": "), e.what());
        }
        // The refusal must come before the file is touched.
        QCOMPARE(read_bytes(m_path), old);
    }

    void folder_in_place_of_the_file() {
        QVERIFY(QDir().mkdir(m_path));
        IniFile ini(m_path);
        // A path that cannot be read as a file gives defaults, just like a missing file. Only
        // writing and erasing raise an error.
        QCOMPARE(ini.read_string("A", "K", "d"), QString("d"));
        QVERIFY_THROWS_EXCEPTION(IniFileError, ini.write_string("A", "K", "v"));
        QVERIFY_THROWS_EXCEPTION(IniFileError, ini.erase_section("A"));
        // rmdir removes only an empty folder, so this also shows that the failed calls put nothing
        // inside it.
        QVERIFY(QDir().rmdir(m_path));
    }

    void rewrite_keeps_permissions_and_leaves_no_temporary_files() {
        QVERIFY(write_bytes(m_path, "[A]\nK=1\n"));
        const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(m_path, mode));
        IniFile ini(m_path);
        // The index goes round S0, S1 and S2. The last numbers written are 18, 19 and 17, which is
        // why S2 is expected to hold 17 below.
        for (int i = 0; i < 20; ++i)
            ini.write_integer(QString("S%1").arg(i % 3), "K", i);
        ini.erase_section("S1");
        // On Unix, Qt reports the rights of the current user next to those of the owner. These
        // bits are masked out because mode does not contain them.
        QCOMPARE(QFile::permissions(m_path) & ~(QFile::ReadUser | QFile::WriteUser), mode);
        QCOMPARE(m_dir.entryList(QDir::Files | QDir::Hidden), QStringList{"Ledgerwick.ini"});
        QCOMPARE(ini.section_names(), QStringList({"A", "S0", "S2"}));
        QCOMPARE(ini.read_integer("S2", "K", 0), 17);
    }

    // A batch gives the same file as the same calls one by one, but only at commit.
    void batch_replaces_the_file_once_at_commit() {
        // Holds a comment, CR LF line ends and a section to be erased, so the comparison covers
        // more than the changed values.
        const QByteArray old = "; kept\r\n[A]\r\nK=1\r\n[Gone]\r\nX=1\r\n";
        const QString single = m_dir.filePath("single.ini");
        QVERIFY(write_bytes(m_path, old));
        QVERIFY(write_bytes(single, old));
        // Writes to A, to a new section and to A again, with an erase in between, so the steps of
        // a batch must build on one another.
        auto save = [](IniFile& ini) {
            ini.write_string("A", "K", "2");
            ini.write_integer("B", "N", 7);
            ini.erase_section("Gone");
            ini.write_bool("A", "On", true);
        };
        IniFile one_by_one(single);
        save(one_by_one);

        IniFile ini(m_path);
        ini.begin_batch();
        save(ini);
        QCOMPARE(read_bytes(m_path), old);
        // A second object reads the file and sees the old value, while the object with the open
        // batch sees its own pending change in the next line.
        QCOMPARE(IniFile(m_path).read_string("A", "K"), QString("1"));
        QCOMPARE(ini.read_string("A", "K"), QString("2"));
        QCOMPARE(ini.section_names(), QStringList({"A", "B"}));
        ini.commit();
        // The expected bytes come from the file written call by call, so the test fixes the
        // equality and not one spelling of the result.
        QCOMPARE(read_bytes(m_path), read_bytes(single));
        // After the commit the object writes straight to the file again.
        ini.write_string("A", "K", "3");
        QCOMPARE(IniFile(m_path).read_string("A", "K"), QString("3"));
    }

    void batch_dropped_before_commit_writes_nothing() {
        const QByteArray old = "[A]\nK=1\n";
        QVERIFY(write_bytes(m_path, old));
        try {
            IniFile ini(m_path);
            ini.begin_batch();
            ini.write_string("A", "K", "2");
            // This write raises, and the object is destroyed on the way out without a commit. The
            // valid change before it must be dropped as well.
            ini.write_string("A", "bad=key", "3");
            QFAIL("a key with \"=\" was written");
        } catch (const IniFileError&) {
        }
        QCOMPARE(read_bytes(m_path), old);

        const QString fresh = m_dir.filePath("fresh.ini");
        IniFile empty(fresh);
        empty.begin_batch();
        // A commit with no changes must not leave an empty file behind.
        empty.commit();
        QVERIFY(!QFileInfo::exists(fresh));
        QCOMPARE(m_dir.entryList(QDir::Files | QDir::Hidden), QStringList{"Ledgerwick.ini"});
    }

    void read_strings_reads_as_read_string_does() {
        QVERIFY(write_bytes(m_path, "[P]\nCustom1=a\ncustomfield1 = \" b \"\nEmpty=\n[Q]\nX=1\n"));
        const IniFile ini(m_path);
        // Five keys but only four defaults. "X" exists only in section Q, so for P it falls beyond
        // the end of the defaults and gives an empty string.
        const QStringList keys{"Custom1", "CustomField1", "Empty", "Missing", "X"};
        const QStringList defaults{"d1", "d2", "d3", "d4"};
        QStringList one_by_one;
        for (qsizetype i = 0; i < keys.size(); ++i)
            one_by_one << ini.read_string("p", keys[i], defaults.value(i));
        QCOMPARE(ini.read_strings("p", keys, defaults), one_by_one);
        // Spelled out as well, so that the two ways of reading cannot agree on a wrong answer.
        QCOMPARE(one_by_one, QStringList({"a", " b ", "", "d4", ""}));
        QCOMPARE(IniFile(m_dir.filePath("none.ini")).read_strings("P", {"A"}, {"d"}),
                 QStringList{"d"});
    }

    // The whole file in one reading, section by section, as the single calls read it: a copy of
    // a section or key later in the file is never read.
    void read_sections_reads_as_the_single_calls_do() {
        // "[p]" repeats P and "a=2" repeats A, so P is expected with the keys A and B only. The 9
        // and the key C must not appear.
        QVERIFY(write_bytes(m_path,
                            "k=before\n[P]\nA=1\na=2\n B = \" x \"\n;c=3\n[Q]\n[p]\nA=9\nC=4\n"));
        const IniFile ini(m_path);
        const QList<IniFile::Section> sections = ini.read_sections();
        QStringList names;
        for (const IniFile::Section& section : sections) {
            names << section.name;
            QCOMPARE(section.keys, ini.section_keys(section.name));
            // Names, keys and values are parallel: values[i] belongs to keys[i].
            QCOMPARE(section.values, ini.read_strings(section.name, section.keys));
        }
        QCOMPARE(names, ini.section_names());
        QCOMPARE(sections.first().keys, QStringList({"A", "B"}));
        QCOMPARE(sections.first().values, QStringList({"1", " x "}));
        QVERIFY(IniFile(m_dir.filePath("none.ini")).read_sections().isEmpty());
    }

    void each_call_sees_the_file_as_it_is_now() {
        IniFile first(m_path);
        IniFile second(m_path);
        first.write_string("A", "K", "1");
        // The second object was made before the file existed. Its write must start from the file
        // as the first one left it, or K would be lost.
        second.write_string("A", "J", "2");
        first.write_string("B", "K", "3");
        QCOMPARE(first.read_string("A", "J"), QString("2"));
        QCOMPARE(second.section_names(), QStringList({"A", "B"}));
    }

    void a_change_from_outside_is_seen_at_the_next_call() {
        // Another program changes the file in place, same size, in the same instant: the next
        // call reads the new value, and a write starts from the file as it is now.
        QVERIFY(write_bytes(m_path, "[A]\nK=1\nJ=x\n"));
        IniFile ini(m_path);
        QCOMPARE(ini.read_string("A", "K"), QString("1"));
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Offset 6 is the value of K: "[A]" and its line end take 4 bytes and "K=" takes 2.
        QVERIFY(file.seek(6));
        QCOMPARE(file.write("2"), qint64(1));
        file.close();
        QCOMPARE(ini.read_string("A", "K"), QString("2"));
        ini.write_string("A", "J", "y");
        // J is changed and the K=2 from outside survives. A write built on the text read earlier
        // would bring back K=1.
        QCOMPARE(read_bytes(m_path), QByteArray("[A]\nK=2\nJ=y\n"));
        QVERIFY(write_bytes(m_path, "[A]\nK=1\nJ=x\n")); // the first bytes again
        QCOMPARE(ini.read_string("A", "K"), QString("1"));
        QCOMPARE(ini.read_string("A", "J"), QString("x"));
    }

    void names_outside_utf8_read_as_they_are_listed() {
        // A payee file saved in Windows-1252, and a key that starts with a byte-order mark (a
        // file pasted together from two saved with one).
        const QByteArray original = "[Caf\xE9]\r\n"
                                    "Address=Rue de l'\xC9glise\r\n"
                                    "Phone=1\r\n"
                                    "[Other]\r\n"
                                    "\xEF\xBB\xBFKey=v\r\n";
        QVERIFY(write_bytes(m_path, original));
        IniFile ini(m_path);
        const QString cafe = QString::fromUtf8("Café");
        QCOMPARE(ini.section_names(), QStringList({cafe, "Other"}));
        // Only a mark at the very start of the file is skipped. Here it stands in the middle and
        // remains part of the key's name.
        QCOMPARE(ini.section_keys("Other"), QStringList{QChar(0xFEFF) + QString("Key")});
        // Every listed name reads back.
        for (const QString& section : ini.section_names()) {
            QVERIFY(ini.section_exists(section));
            for (const QString& key : ini.section_keys(section))
                QVERIFY2(ini.value_exists(section, key), qPrintable(section + "/" + key));
        }
        QCOMPARE(ini.read_string(cafe, "Address"), QString::fromUtf8("Rue de l'Église"));
        // The ASCII letters still match without regard to case, although the header is not stored
        // as UTF-8.
        QCOMPARE(ini.read_string(QString::fromUtf8("café"), "phone"), QString("1"));
        QCOMPARE(ini.read_string("Other", QChar(0xFEFF) + QString("Key")), QString("v"));

        // Writing the name as a value and another value of the section: the name reads back
        // as listed, and every line the writes did not change keeps its bytes.
        ini.write_string("Settings", "LastAccount", cafe);
        ini.write_string(cafe, "Phone", "2");
        QCOMPARE(ini.read_string("Settings", "LastAccount"), cafe);
        QCOMPARE(ini.read_string(ini.read_string("Settings", "LastAccount"), "Phone"),
                 QString("2"));
        QByteArray expected = original;
        expected.replace("Phone=1", "Phone=2");
        // The added section uses CR LF like the rest, and its accented letter takes the two bytes
        // C3 A9.
        expected += "[Settings]\r\nLastAccount=Caf\xC3\xA9\r\n";
        QCOMPARE(read_bytes(m_path), expected);
        ini.erase_section(cafe);
        QCOMPARE(ini.section_names(), QStringList({"Other", "Settings"}));
    }

    void lone_carriage_return_at_the_end_is_kept() {
        // The last line ends in a carriage return without a line feed. It does not become part of
        // the value.
        QVERIFY(write_bytes(m_path, "[A]\r\nKey=1\r"));
        IniFile ini(m_path);
        QCOMPARE(ini.read_string("A", "Key"), QString("1"));
        ini.write_string("A", "Key", "2");
        QCOMPARE(read_bytes(m_path), QByteArray("[A]\r\nKey=2\r"));
        ini.write_string("A", "New", "3");
        // Once a line follows, the lone carriage return is completed to CR LF. Left as it was,
        // "New=3" would run on in the same line as Key.
        QCOMPARE(read_bytes(m_path), QByteArray("[A]\r\nKey=2\r\nNew=3\r\n"));
        QCOMPARE(ini.read_string("A", "Key"), QString("2"));
    }
};

LEDGERWICK_TEST_MAIN(TestIniFile)
#include "test_IniFile.moc"
