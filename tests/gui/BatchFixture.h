#pragma once

#include <QString>
#include <QStringList>

class QTimer;

// What the CSV batch tests share: a data folder with the account "Main" (next number 1000,
// batch file batch.csv, the batch test template, the CheckPDF printer), and what they read
// back.
namespace batch_fixture {

// The batch test template "Batch Test.fr3" holding `checks_on_page` checks (1 or 2): "A<k>
// <number> | <payee> | <amount> | <date>" for check k, memo "M1", address "R1", custom
// "C", account "B".
QString fixture_template(int checks_on_page);
// Makes the data folder holding `csv` as batch.csv, without starting the program.
void make_folder(const QString& csv, int checks_on_page = 1, const QString& extra_global = {},
                 const QString& extra_account = {});
// Starts the program on a data folder holding `csv` as batch.csv. `extra_global` and
// `extra_account` are settings lines added to the global and the account section.
void start(const QString& csv, int checks_on_page = 1, const QString& extra_global = {},
           const QString& extra_account = {});
// The main window's next check number.
QString next_number();
// Titles of the message boxes shown since the seam was last cleared.
QStringList box_titles();

// While one lives, the user presses Cancel on the run's progress window as soon as it shows
// the first page done.
class CancelAfterFirstPage {
public:
    CancelAfterFirstPage();
    ~CancelAfterFirstPage();

private:
    QTimer* m_timer;
};

} // namespace batch_fixture
