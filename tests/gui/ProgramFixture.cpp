#include "ProgramFixture.h"

#include "LedgerwickTypes.h"
#include "MainUnit.h"
#include "Program.h"
#include "TestSupport.h"

#include "files/SaveFile.h"
#include "sqlite/Sqlite.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <cerrno>

#include <QAbstractItemView>
#include <QComboBox>

namespace program_fixture {

const char* const kTwoAccountSettings = "[Ledgerwick]\n"
                                        "LastAccount=Main\n"
                                        "LastTab=0\n"
                                        "[Main]\n"
                                        "Name=Main Holder\n"
                                        "AccountCheckNumber=1001\n"
                                        "CSVFile=main.csv\n"
                                        "[Savings]\n"
                                        "Name=Savings Holder\n"
                                        "AccountCheckNumber=5001\n"
                                        "CSVFile=savings.csv\n";

QString data_folder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           "/Brambleton/Ledgerwick/";
}

void remove_data_folder() {
    QDir(data_folder()).removeRecursively();
}

void make_register(const QString& path) {
    QFile script(test_support::source_dir() + "/starter/register.sql");
    QVERIFY(script.open(QIODevice::ReadOnly));
    sqlite::Connection db;
    db.set_database(path);
    db.connect(true);
    db.execute_script(QString::fromUtf8(script.readAll()));
}

QList<QStringList> register_rows(const QString& path) {
    sqlite::Connection db;
    db.set_database(path);
    db.connect();
    sqlite::Query q(db);
    q.set_sql("SELECT * FROM Checks ORDER BY ID");
    q.open();
    QList<QStringList> rows;
    for (q.first(); !q.eof(); q.next()) {
        QStringList row;
        for (const QString& name : q.field_names())
            if (name.compare("ID", Qt::CaseInsensitive) != 0)
                row << name + "=" + q.field(name);
        rows << row;
    }
    return rows;
}

void make_data_folder(const QMap<QString, QString>& files) {
    remove_data_folder();
    QDir().mkpath(data_folder());
    // A data folder starts with the starter register unless the test says otherwise.
    if (!files.contains("Ledgerwick.sqlite"))
        make_register(register_path());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = data_folder() + it.key();
        if (it.value() == "<none>")
            continue;
        if (it.value() == "<dir>") {
            QDir().mkpath(path);
            continue;
        }
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(it.value().toUtf8());
    }
}

void start_program() {
    reset_state();
    create_forms();
    MainForm->show();
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
}

void stop_program() {
    if (MainForm)
        MainForm->close();
    destroy_forms();
}

QString register_path() {
    return data_folder() + "Ledgerwick.sqlite";
}

QString settings_path() {
    return data_folder() + "Ledgerwick.ini";
}

void with_dialog(QDialog* dialog, const std::function<void()>& open,
                 const std::function<void()>& act) {
    QTimer::singleShot(0, [dialog, act] {
        QTRY_VERIFY(dialog->isVisible());
        QTRY_VERIFY(dialog->isActiveWindow());
        act();
        if (dialog->isVisible())
            dialog->close();
    });
    open();
}

void with_dialog(QDialog* dialog, QAbstractButton* opener, const std::function<void()>& act) {
    with_dialog(
        dialog, [opener] { QTest::mouseClick(opener, Qt::LeftButton); }, act);
}

QString read_file(const QString& name) {
    QFile f(data_folder() + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void choose_from_list(QComboBox* combo, int index) {
    QVERIFY(index >= 0 && index < combo->count());
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    QTRY_VERIFY(list->isVisible());
    list->setCurrentIndex(combo->model()->index(index, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
}

DataFolderFull::DataFolderFull(Disk disk) {
    if (disk == Disk::FileSystem)
        m_disk = std::make_unique<test_support::FullDisk>(data_folder());
    else
        files::SaveFaultSeam::fail_saves_under(data_folder(), ENOSPC);
}

DataFolderFull::~DataFolderFull() {
    files::SaveFaultSeam::clear();
}

QString DataFolderFull::why_not() const {
    return m_disk && !m_disk->mounted() ? m_disk->why_not() : QString();
}

void DataFolderFull::free_space() {
    if (m_disk)
        m_disk->free_space();
    files::SaveFaultSeam::clear();
}

} // namespace program_fixture
