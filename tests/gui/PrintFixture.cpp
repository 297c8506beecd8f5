#include "PrintFixture.h"
#include "WindowTestAccess.h"

#include "MainUnit.h"
#include "MymessageFMX.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "ui_MainUnit.h"

#include "report/DialogSeam.h"
#include "sqlite/Sqlite.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

namespace print_fixture {

QString settings() {
    return "[Ledgerwick]\nLastPrinter=CheckPDF\nLastTab=2\nLastAccount=Main\nDateFormat=2\n"
           "[Main]\nName=Riverside Bakery LLC\nNameInfo=412 Mill Street;\n"
           "RoutingNumber=071923459\nBankAccountNumber=004581237\nAccountCheckNumber=1000\n"
           "SingleTemplate=Single Check.fr3\nMultiTemplate=Three Blank Checks.fr3\n"
           "NumBlankChecksOnPage=3\nUseSingleDatabase=1\n";
}

void arm_seams() {
    BoxSeam::clear();
    BoxSeam::arm();
    report::DialogSeam::disarm();
    report::DialogSeam::arm();
}

void stop_and_disarm() {
    program_fixture::stop_program();
    report::DialogSeam::disarm();
    BoxSeam::disarm();
}

void start_with_data_folder(const QMap<QString, QString>& extra) {
    QMap<QString, QString> files{{"Ledgerwick.ini", settings()}, {"Payees.ini", "[Ledgerwick]\n"}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        files.insert(it.key(), it.value());
    program_fixture::make_data_folder(files);
    const QString starter = test_support::source_dir() + "/starter/";
    for (const char* name : {"Single Check.fr3", "Three Blank Checks.fr3"})
        if (!files.contains(name))
            QVERIFY(QFile::copy(starter + name, program_fixture::data_folder() + name));
    program_fixture::start_program();
}

QString numbers_template(const QStringList& texts) {
    QString objects;
    for (int i = 0; i < texts.size(); ++i)
        objects += QString("<TfrxMemoView Name=\"Text%1\" Left=\"40\" Top=\"%2\" Width=\"600\" "
                           "Height=\"30\" Font.Height=\"-16\" Font.Name=\"Arial\" "
                           "ParentFont=\"False\" Text=\"%3\"/>\n")
                       .arg(i + 1)
                       .arg(40 + 40 * i)
                       .arg(texts[i].toHtmlEscaped());
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"6.9.3\">\n"
           "<TfrxDataPage Name=\"Data\" Height=\"1000\" Width=\"1000\"/>\n"
           "<TfrxReportPage Name=\"Page1\" PaperWidth=\"215.9\" PaperHeight=\"279.4\" "
           "PaperSize=\"1\" LeftMargin=\"0\" RightMargin=\"0\" TopMargin=\"0\" "
           "BottomMargin=\"0\">\n<TfrxMasterData Name=\"MasterData1\" Height=\"1000\" "
           "Left=\"0\" Top=\"0\" Width=\"816\" RowCount=\"1\">\n" +
           objects + "</TfrxMasterData>\n</TfrxReportPage>\n</TfrxReport>\n";
}

void type_single_check(const QString& payee, const QString& amount, const QString& memo) {
    Ui::TMainForm* ui = WindowTestAccess::ui(MainForm);
    ui->PayeeCombo->setEditText(payee);
    ui->AmountEdit->setText(amount);
    ui->PayeeMemoEdit->setPlainText(memo);
}

QList<PrintedPage> read_pages(const QStringList& pdfs) {
    QList<PrintedPage> pages;
    for (const QString& pdf : pdfs)
        pages << PrintedPage{pdf, test_support::pdf_text(pdf).simplified()};
    return pages;
}

namespace {

int run_cups_tool(const QString& tool) {
    return QProcess::execute(tool, {QStringLiteral("CheckPDF")});
}

} // namespace

void make_register_refuse_rows() {
    sqlite::Connection connection;
    connection.set_database(program_fixture::register_path());
    connection.connect();
    connection.execute("CREATE TRIGGER RefuseRows BEFORE INSERT ON Checks "
                       "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
}

QueueRejectingJobs::QueueRejectingJobs() {
    if (run_cups_tool(QStringLiteral("cupsreject")) != 0)
        qWarning("cupsreject CheckPDF failed");
}

QueueRejectingJobs::~QueueRejectingJobs() {
    if (run_cups_tool(QStringLiteral("cupsaccept")) != 0)
        qWarning("cupsaccept CheckPDF failed");
}

} // namespace print_fixture
