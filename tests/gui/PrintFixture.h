#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "TestSupport.h"

// What the single and blank check tests share: a data folder with one account, the starter
// templates and a register, and reading back what the CheckPDF queue wrote.
namespace print_fixture {

// Settings of the account "Main": next number 1000, the starter templates, the CheckPDF printer,
// single checks saved to the register.
QString settings();
// Arms the box and print-dialog seams afresh; and stops the program and disarms them.
void arm_seams();
void stop_and_disarm();
// Makes the data folder (plus `extra` files) and starts the program on it.
void start_with_data_folder(const QMap<QString, QString>& extra = {});
// A one-page template whose text objects carry the given texts.
QString numbers_template(const QStringList& texts);
// Types a payee, amount and memo on the "Single Check" tab.
void type_single_check(const QString& payee, const QString& amount, const QString& memo);

struct PrintedPage {
    QString file;
    QString text; // pdftotext's text, blanks squeezed
};
// The pages of the given PDFs, read back.
QList<PrintedPage> read_pages(const QStringList& pdfs);

// Makes the register file refuse every new row, as a full or failing disk would.
void make_register_refuse_rows();

// While one lives, the CheckPDF queue refuses new jobs; it accepts them again afterwards,
// whatever the test did.
class QueueRejectingJobs {
public:
    QueueRejectingJobs();
    ~QueueRejectingJobs();
    QueueRejectingJobs(const QueueRejectingJobs&) = delete;
    QueueRejectingJobs& operator=(const QueueRejectingJobs&) = delete;
};

// Runs `press` and returns the pages it printed on the CheckPDF queue, in job order, once
// `expected` of them are there (or the time is up). Other people's jobs on the queue are not
// among them.
template <typename Press> QList<PrintedPage> print_and_read(Press press, int expected) {
    const test_support::QueueWatch queue;
    press();
    return read_pages(queue.pdfs(expected));
}

} // namespace print_fixture
