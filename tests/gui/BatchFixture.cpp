#include "BatchFixture.h"
#include "WindowTestAccess.h"

#include "MainUnit.h"
#include "MymessageFMX.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "ui_MainUnit.h"

#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace batch_fixture {

namespace {

QString settings(int checks_on_page, const QString& extra_global, const QString& extra_account) {
    return QString("[Ledgerwick]\nLastPrinter=CheckPDF\nLastTab=3\nLastAccount=Main\n"
                   "DateFormat=2\n%1"
                   "[Main]\nName=Ann Smith\nAccountCheckNumber=1000\nCSVFile=batch.csv\n"
                   "BatchTemplate=Batch Test.fr3\nBatchChecksOnPage=%2\nUseAsterisk=0\n%3")
        .arg(extra_global)
        .arg(checks_on_page)
        .arg(extra_account);
}

} // namespace

QString fixture_template(int checks_on_page) {
    QFile f(test_support::source_dir() + "/tests/fixtures/batch/Batch Test.fr3");
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // The template holds two checks; a run of one check a page prints from it without the
    // second, as a run is refused on a template that holds other than its checks a page.
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    if (checks_on_page == 1)
        lines.removeIf([](const QString& line) { return line.contains("Name=\"Check2\""); });
    return lines.join('\n');
}

void make_folder(const QString& csv, int checks_on_page, const QString& extra_global,
                 const QString& extra_account) {
    program_fixture::make_data_folder(
        {{"Ledgerwick.ini", settings(checks_on_page, extra_global, extra_account)},
         {"Payees.ini", "[Ledgerwick]\n"},
         {"batch.csv", csv},
         {"Batch Test.fr3", fixture_template(checks_on_page)},
         {"pdf", "<dir>"}});
}

void start(const QString& csv, int checks_on_page, const QString& extra_global,
           const QString& extra_account) {
    make_folder(csv, checks_on_page, extra_global, extra_account);
    program_fixture::start_program();
}

QString next_number() {
    return WindowTestAccess::ui(MainForm)->AccountCheckNumEdit->text();
}

QStringList box_titles() {
    QStringList titles;
    for (const ShownBox& box : BoxSeam::shown())
        titles << box.title;
    return titles;
}

CancelAfterFirstPage::CancelAfterFirstPage() : m_timer(new QTimer) {
    QObject::connect(m_timer, &QTimer::timeout, [] {
        auto* progress = MainForm->findChild<QProgressDialog*>("BatchProgress");
        if (!progress || !progress->isVisible() || progress->value() < 1 || progress->wasCanceled())
            return;
        // With the mouse, on the dialog's own button, as the user stops a run.
        if (auto* cancel = progress->findChild<QPushButton*>())
            QTest::mouseClick(cancel, Qt::LeftButton);
    });
    m_timer->start(0);
}

CancelAfterFirstPage::~CancelAfterFirstPage() {
    delete m_timer;
}

} // namespace batch_fixture
