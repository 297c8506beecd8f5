/*
 * Tests how file dialogs are set up, how their answers turn into file names, and how documents,
 * links and programs are opened. Most tests are table-driven: a slot ending in _data fills rows
 * and the slot named before that suffix runs once per row. The setup tests compare the returned
 * fields directly, while the dialog tests queue an answer in FileDialogSeam, call the dialog
 * function, then read what the seam recorded. The seam is armed and cleared before every row, but
 * the temporary directory is shared, so files made by one test are still there for the next.
 */
#include "MyFileOpsFMX.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// Stands for the desktop's handler of opened files and links.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival, since shell_open compares the whole list, order and count
    // included.
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by the name "open" given to setUrlHandler, so it has to stay a
    // slot with that name and a single QUrl parameter.
    void open(const QUrl& url) { urls << url; }
};

// One object runs all the tests, so m_dir lasts from the first test to the last and is removed
// with the object. A new test must not create report.csv, report.txt, list.csv, plain or
// missing.pdf there: other tests count on their absence.
class TestMyFileOpsFMX : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Makes a one-byte file in the shared directory and returns its full path, which the tests
    // compare with the names the dialogs give back. The file is closed when f goes out of scope,
    // and an existing file of that name is overwritten.
    QString touch(const QString& name) {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return f.fileName();
    }

private slots:
    // Runs once before the tests; if the directory could not be made, Qt Test runs none of them.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Runs before each row as well as each plain test, which is why tests can read their first
    // dialog as shown().first() or shown()[0].
    void init() {
        FileDialogSeam::arm();
        FileDialogSeam::clear();
    }
    // Runs after a failed test too, so the seam does not stay armed beyond the test that needed
    // it.
    void cleanup() { FileDialogSeam::disarm(); }

    // A filter is a chain of label|mask pairs joined by '|', with the catch-all pair last. The
    // default extension is expected separately because it follows rules of its own.
    void open_filters_data() {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("exts");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("defaultExt");
        const QString all = "All Files (*.*)|*.*";
        QTest::newRow("one") << "Data"
                             << "csv"
                             << "Data Files (*.csv)|*.csv|" + all << "csv";
        // The leading dot is dropped from the mask and from the default extension alike.
        QTest::newRow("one with dot") << "Data"
                                      << ".csv"
                                      << "Data Files (*.csv)|*.csv|" + all << "csv";
        // Without a type name the extension gets no pair of its own, yet it still becomes the
        // default extension.
        QTest::newRow("no type name") << ""
                                      << "csv" << all << "csv";
        // With no extensions the open dialog falls back to "*", where the save dialog leaves the
        // default empty.
        QTest::newRow("no type name, no exts") << ""
                                               << "" << all << "*";
        QTest::newRow("no exts") << "Data"
                                 << ""
                                 << "Data Files (*.*)|*.*|" + all << "*";
        // Each extension gets its own pair under the same type name, and the dot of ".txt" is
        // dropped. The first extension is the default.
        QTest::newRow("commas") << "Data"
                                << "csv,.txt"
                                << "Data Files (*.csv)|*.csv|Data Files (*.txt)|*.txt|" + all
                                << "csv";
        // In a list the masks lose their dots but the default does not: ".csv,txt" gives ".csv",
        // while ".csv" on its own gives "csv".
        QTest::newRow("commas, first keeps its dot")
            << "Data"
            << ".csv,txt"
            << "Data Files (*.csv)|*.csv|Data Files (*.txt)|*.txt|" + all << ".csv";
        // A comma followed by a blank counts as one break, so "csv, txt fr3" yields three pairs
        // and no empty one.
        QTest::newRow("blanks separate too")
            << "Data"
            << "csv, txt fr3"
            << "Data Files (*.csv)|*.csv|Data Files (*.txt)|*.txt|Data Files (*.fr3)|*.fr3|" + all
            << "csv";
        // Dashes put all the masks into a single pair. Each mask is followed by ';', the last one
        // too, and the label does not repeat them.
        QTest::newRow("dashes") << "Data"
                                << "csv-txt"
                                << "Data Files|*.csv;*.txt;|" + all << "csv";
        // The dot is removed from inside the text as well, so "fr.3" becomes "fr3" in the mask and
        // in the default.
        QTest::newRow("first dot wherever it stands")
            << "Report"
            << "fr.3"
            << "Report Files (*.fr3)|*.fr3|" + all << "fr3";
    }
    // The folder passes through unchanged, and an open dialog starts with no file name, whatever
    // the row.
    void open_filters() {
        QFETCH(QString, typeName);
        QFETCH(QString, exts);
        QFETCH(QString, filter);
        QFETCH(QString, defaultExt);
        const FileDialogSetup s = open_dialog_setup("T", typeName, exts, "/data");
        QCOMPARE(s.filter, filter);
        QCOMPARE(s.default_ext, defaultExt);
        QCOMPARE(s.folder, QString("/data"));
        QVERIFY(s.file_name.isEmpty());
    }

    // Save dialogs build their filters by somewhat different rules from open dialogs, so the two
    // tables cannot be merged.
    void save_filters_data() {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("exts");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("defaultExt");
        const QString all = "All Files (*.*)|*.*";
        QTest::newRow("one") << "csv"
                             << "csv"
                             << "csv Files (*.csv)|*.csv|" + all << "csv";
        // A comma list uses the bare type name as label; a single extension gets "Files" after it.
        QTest::newRow("commas: no Files word")
            << "Data"
            << "csv,txt"
            << "Data (*.csv)|*.csv|Data (*.txt)|*.txt|" + all << "csv";
        // Here only the comma separates. The blank in "csv, txt" stays in the second mask as "*.
        // txt", whereas the open dialog would split it away.
        QTest::newRow("commas: blanks stay")
            << "Data"
            << "csv, txt"
            << "Data (*.csv)|*.csv|Data (*. txt)|*. txt|" + all << "csv";
        // A star for both type and extension already gives the catch-all pair, and the fixed one
        // is still added after it.
        QTest::newRow("both stars: catch-all twice") << "*"
                                                     << "*" << all + "|" + all << "*";
        QTest::newRow("nothing") << ""
                                 << "" << all << "";
        QTest::newRow("star type, no exts") << "*"
                                            << "" << all << "";
        // An empty type name normally leaves only the catch-all, but with a star extension a pair
        // is still built, and its label starts with the blank that stood before "Files".
        QTest::newRow("no type, star ext") << ""
                                           << "*"
                                           << " Files (*.*)|*.*|" + all << "*";
        QTest::newRow("no type") << ""
                                 << "csv" << all << "csv";
        // The label keeps what follows the dot, in its own case: "Report.PDF" gives "PDF". The
        // extension loses its leading dot and stays lower case.
        QTest::newRow("text up to the first dot goes") << "Report.PDF"
                                                       << ".pdf"
                                                       << "PDF Files (*.pdf)|*.pdf|" + all << "pdf";
        // A star as type name is plain text once the extension is a real one, so it appears in the
        // label.
        QTest::newRow("star type, real ext") << "*"
                                             << "csv"
                                             << "* Files (*.csv)|*.csv|" + all << "csv";
    }
    // The initial file is empty here; save_initial_file covers how it is split.
    void save_filters() {
        QFETCH(QString, typeName);
        QFETCH(QString, exts);
        QFETCH(QString, filter);
        QFETCH(QString, defaultExt);
        const FileDialogSetup s = save_dialog_setup("T", typeName, exts, "", true);
        QCOMPARE(s.filter, filter);
        QCOMPARE(s.default_ext, defaultExt);
        QVERIFY(s.overwrite_prompt);
    }

    // The initial file is split after the slash: the folder part keeps its trailing slash and the
    // rest is the name. Either part may be empty.
    void save_initial_file_data() {
        QTest::addColumn<QString>("initialFile");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("folder and name") << "/data/out.csv"
                                         << "/data/"
                                         << "out.csv";
        QTest::newRow("name alone") << "out.csv"
                                    << ""
                                    << "out.csv";
        QTest::newRow("folder alone") << "/data/"
                                      << "/data/"
                                      << "";
        // No drive letters are recognised: without a slash, the whole text is the name.
        QTest::newRow("colon is part of a name") << "C:out.csv"
                                                 << ""
                                                 << "C:out.csv";
    }
    void save_initial_file() {
        QFETCH(QString, initialFile);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        const FileDialogSetup s = save_dialog_setup("", "csv", "csv", initialFile, false);
        QCOMPARE(s.folder, folder);
        QCOMPARE(s.file_name, name);
    }

    void qt_filters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("qt");
        // The mask "*.*" turns into "*", because Qt would match "*.*" only against names that
        // contain a dot.
        QTest::newRow("one") << "Data Files (*.csv)|*.csv|All Files (*.*)|*.*"
                             << QStringList{"Data Files (*.csv)", "All Files (*)"};
        // Qt separates masks by blanks inside the parentheses, so ';' becomes a blank, and the
        // trailing ';' adds no empty mask. The label had no parentheses, so the masks are added to
        // it.
        QTest::newRow("mask list") << "Data Files|*.csv;*.txt;|All Files (*.*)|*.*"
                                   << QStringList{"Data Files (*.csv *.txt)", "All Files (*)"};
    }
    void qt_filters() {
        QFETCH(QString, filter);
        QFETCH(QStringList, qt);
        QCOMPARE(qt_name_filters(filter), qt);
    }

    void qualify_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("defaultDir");
        QTest::addColumn<QString>("result");
        QTest::newRow("bare name") << "a.fr3"
                                   << "/data"
                                   << "/data/a.fr3";
        // A slash already at the end of the directory is not doubled.
        QTest::newRow("bare name, dir with slash") << "a.fr3"
                                                   << "/data/"
                                                   << "/data/a.fr3";
        QTest::newRow("full path unchanged") << "/other/a.fr3"
                                             << "/data"
                                             << "/other/a.fr3";
        // A single slash in the name is enough to leave it alone: "sub/a.fr3" is not placed under
        // /data.
        QTest::newRow("relative path unchanged") << "sub/a.fr3"
                                                 << "/data"
                                                 << "sub/a.fr3";
        QTest::newRow("folder alone") << "/data/"
                                      << "/x"
                                      << "/data/";
        // An empty name stays empty and does not turn into the directory itself.
        QTest::newRow("empty") << ""
                               << "/data"
                               << "";
        // The joining slash is added even to an empty directory, so the result lies in the root.
        QTest::newRow("empty default dir") << "a.fr3"
                                           << ""
                                           << "/a.fr3";
        QTest::newRow("colon is part of a name") << "C:a.fr3"
                                                 << "/data"
                                                 << "/data/C:a.fr3";
    }
    void qualify() {
        QFETCH(QString, fileName);
        QFETCH(QString, defaultDir);
        QFETCH(QString, result);
        // Starts with other text so that the row expecting an empty result proves the output is
        // written, not merely left alone.
        QString out = "held before";
        qualify_file_name(fileName, defaultDir, out);
        QCOMPARE(out, result);
    }

    // The answer is a bare name; the caller gets it back joined to the dialog's folder. The seam
    // records both forms of the filter, the label|mask text and the list made for Qt.
    void open_dialog_answered() {
        const QString chosen = touch("data.csv");
        QString fileName = "keep";
        FileDialogSeam::push("data.csv");
        open_file_dialog("Choose a CSV File", "Data", "csv", m_dir.path(), fileName);
        QCOMPARE(fileName, chosen);
        QCOMPARE(FileDialogSeam::shown().size(), 1);
        const ShownFileDialog& d = FileDialogSeam::shown().first();
        QCOMPARE(d.kind, QString("open"));
        QCOMPARE(d.title, QString("Choose a CSV File"));
        QCOMPARE(d.filter, QString("Data Files (*.csv)|*.csv|All Files (*.*)|*.*"));
        QCOMPARE(d.name_filters, (QStringList{"Data Files (*.csv)", "All Files (*)"}));
        QCOMPARE(d.folder, m_dir.path());
        QCOMPARE(d.default_suffix, QString("csv"));
        QVERIFY(d.accepted && d.answered);
    }

    // A cancelled dialog must leave the caller's variable as it was, for open and save alike, so
    // callers can pass in a name they want to keep.
    void cancel_keeps_file_name() {
        QString fileName = "keep";
        FileDialogSeam::push_cancel();
        open_file_dialog("", "Data", "csv", m_dir.path(), fileName);
        QCOMPARE(fileName, QString("keep"));
        FileDialogSeam::push_cancel();
        save_file_dialog("", "csv", "csv", m_dir.filePath("out.csv"), true, fileName);
        QCOMPARE(fileName, QString("keep"));
        // Nothing queued: cancelled, and flagged.
        save_file_dialog("", "csv", "csv", "", true, fileName);
        QCOMPARE(fileName, QString("keep"));
        // The dialog without a queued answer is recorded as well, as the third entry, and is told
        // apart by its answered flag.
        QCOMPARE(FileDialogSeam::shown().size(), 3);
        QVERIFY(!FileDialogSeam::shown()[2].answered);
        QVERIFY(!FileDialogSeam::shown()[0].accepted);
        // Without a title the dialog keeps its own.
        QVERIFY(!FileDialogSeam::shown()[0].title.isEmpty());
    }

    void save_dialog_names_data() {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("exts");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("result");
        QTest::newRow("extension added") << "csv"
                                         << "csv"
                                         << "report"
                                         << "report.csv";
        // The default extension is added only to a name that has none, so "report.txt" does not
        // become "report.txt.csv".
        QTest::newRow("own extension kept") << "csv"
                                            << "csv"
                                            << "report.txt"
                                            << "report.txt";
        QTest::newRow("first of a list") << "Data"
                                         << "csv,txt"
                                         << "list"
                                         << "list.csv";
        // A default of "*" is not an extension to add: "plain" must not become "plain.*".
        QTest::newRow("no wildcard extension") << "*"
                                               << "*"
                                               << "plain"
                                               << "plain";
    }
    // The answer is resolved against the folder of the initial file, and that folder is recorded
    // without its trailing slash. No question is expected, which holds only while none of the
    // answered names exists in the shared directory.
    void save_dialog_names() {
        QFETCH(QString, typeName);
        QFETCH(QString, exts);
        QFETCH(QString, answer);
        QFETCH(QString, result);
        QString fileName;
        FileDialogSeam::push(answer);
        save_file_dialog("Save", typeName, exts, m_dir.filePath("out.csv"), true, fileName);
        QCOMPARE(fileName, m_dir.filePath(result));
        const ShownFileDialog& d = FileDialogSeam::shown().first();
        QCOMPARE(d.kind, QString("save"));
        QCOMPARE(d.folder, m_dir.path());
        QCOMPARE(d.file_name, QString("out.csv"));
        QVERIFY(d.questions.isEmpty());
    }

    void existing_file_needs_the_question() {
        // A name typed without its extension still names the existing file: asked first.
        const QString existing = touch("ledger.csv");
        QString fileName = "keep";
        // The second value is the reply to the overwrite question: false refuses, so the call ends
        // like a cancel and fileName keeps its old text.
        FileDialogSeam::push(FileDialogAnswer{QString("ledger"), false});
        save_file_dialog("Export", "csv", "csv", m_dir.filePath("out.csv"), true, fileName);
        QCOMPARE(fileName, QString("keep"));
        QCOMPARE(FileDialogSeam::shown().size(), 1);
        QCOMPARE(FileDialogSeam::shown()[0].questions.size(), 1);
        // The question names "ledger.csv" though "ledger" was typed, so the extension is added
        // before the check for an existing file.
        QVERIFY(FileDialogSeam::shown()[0].questions[0].contains("ledger.csv"));

        FileDialogSeam::push(FileDialogAnswer{QString("ledger"), true});
        save_file_dialog("Export", "csv", "csv", m_dir.filePath("out.csv"), true, fileName);
        QCOMPARE(fileName, existing);
        QCOMPARE(FileDialogSeam::shown()[1].questions.size(), 1);

        // Without the overwrite prompt nobody is asked.
        FileDialogSeam::push("ledger");
        fileName.clear();
        // The trailing slash makes the whole path a folder, so no initial name is suggested.
        save_file_dialog("Export", "csv", "csv", m_dir.path() + "/", false, fileName);
        QCOMPARE(fileName, existing);
        QVERIFY(FileDialogSeam::shown()[2].questions.isEmpty());
        QVERIFY(!FileDialogSeam::shown()[2].overwrite_prompt);
    }

    void shell_open() {
        OpenedUrls desktop;
        // Handlers are set for the whole process and take these schemes over from the platform, so
        // no viewer or browser starts during the test.
        QDesktopServices::setUrlHandler("file", &desktop, "open");
        QDesktopServices::setUrlHandler("https", &desktop, "open");
        const QString doc = touch("check.pdf");
        // Results follow the ShellExecute convention: a value above 32 is success, a lower one an
        // error code, such as the 2 expected below for a missing file and for an empty name.
        QVERIFY(shell_open_document(doc) > 32);
        QVERIFY(shell_execute_open("check.pdf", "", m_dir.path(), 1) > 32);
        QVERIFY(shell_open_document("https://www.example.com/help") > 32);
        // A file whose name looks like a link is still the file.
        const QString colon = touch("note:1.pdf");
        // Read as a link, "note:1.pdf" would have the scheme "note". The file found in the given
        // folder takes precedence, so a file URL arrives.
        QVERIFY(shell_execute_open("note:1.pdf", "", m_dir.path(), 1) > 32);
        QCOMPARE(desktop.urls,
                 (QList<QUrl>{QUrl::fromLocalFile(doc), QUrl::fromLocalFile(doc),
                              QUrl("https://www.example.com/help"), QUrl::fromLocalFile(colon)}));
        QCOMPARE(shell_open_document(m_dir.filePath("missing.pdf")), 2);
        QCOMPARE(shell_open_document(""), 2);
        QDesktopServices::unsetUrlHandler("file");
        QDesktopServices::unsetUrlHandler("https");

        // A program is started with its parameters in the given folder.
        const QString script = m_dir.filePath("tool.sh");
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script writes its first parameter to a file in its working directory, so one file
        // proves that both the parameter and the folder arrived.
        f.write("#!/bin/sh\necho \"$1\" > \"$PWD/tool-out.txt\"\n");
        // Closed before the start: this writes out the buffered text, and Linux refuses to run a
        // file that is still open for writing.
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        QVERIFY(shell_execute_open(script, "hello", m_dir.path(), 1) > 32);
        // Gives an empty array while the file does not exist yet, so the polling below goes on
        // instead of failing.
        auto written = [this]() {
            QFile out(m_dir.filePath("tool-out.txt"));
            return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
        };
        // Polls because the script runs as a process of its own and may finish after the call
        // returns. The newline comes from echo.
        QTRY_COMPARE(written(), QByteArray("hello\n"));
    }
};

// The moc output is included after this because the Q_OBJECT classes are declared in this source
// file, not in a header.
LEDGERWICK_TEST_MAIN(TestMyFileOpsFMX)
#include "test_MyFileOpsFMX.moc"
