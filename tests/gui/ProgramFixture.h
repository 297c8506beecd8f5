#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class IniFile;
namespace test_support {
class FullDisk;
}
class QAbstractButton;
class QDialog;
class QComboBox;

// Runs the whole program in-process on a data folder made for one test: the user's
// ~/Documents/Brambleton/Ledgerwick/ inside the test home.
namespace program_fixture {

QString data_folder();
// Settings with two accounts, "Main" (next number 1001, main.csv) and "Savings" (5001,
// savings.csv), "Main" chosen and the Accounts tab open.
extern const char* const kTwoAccountSettings;
// Empties the data folder and writes the given files (name relative to it -> content).
// A content of "<dir>" makes a folder. The folder gets an empty register Ledgerwick.sqlite made
// from starter/register.sql unless `files` names that file ("<none>": no register at all).
void make_data_folder(const QMap<QString, QString>& files);
// Removes the data folder altogether (the program then falls back to its own folder).
void remove_data_folder();
// Creates every window as the program does and shows the main window, active.
void start_program();
// Closes the main window (its close handler saves) and destroys the windows.
void stop_program();
QString settings_path();
QString register_path();
// Every row of a register file, oldest first, each as "Column=value" texts (ID left out).
QList<QStringList> register_rows(const QString& path = register_path());
// Makes an empty register file from starter/register.sql.
void make_register(const QString& path);
QString read_file(const QString& name);
// Runs a modal dialog of the program: `open` opens it, `act` runs once it is open and active;
// the dialog is closed afterwards if `act` left it open.
void with_dialog(QDialog* dialog, const std::function<void()>& open,
                 const std::function<void()>& act);
// The same, opened by a click on a button.
void with_dialog(QDialog* dialog, QAbstractButton* opener, const std::function<void()>& act);
// Opens a list box's list and chooses entry `index` with the keyboard, as a user does.
void choose_from_list(QComboBox* combo, int index);

// While one lives, the disk holding the data folder is full: a real small file system where one
// can be mounted (FileSystem), else the save seam (Seam). why_not() is not empty when the file
// system could not be mounted; the test then skips.
enum class Disk { FileSystem, Seam };
class DataFolderFull {
public:
    explicit DataFolderFull(Disk disk);
    ~DataFolderFull();
    QString why_not() const;
    // The disk has room again.
    void free_space();

private:
    std::unique_ptr<test_support::FullDisk> m_disk;
};

} // namespace program_fixture

Q_DECLARE_METATYPE(program_fixture::Disk)
