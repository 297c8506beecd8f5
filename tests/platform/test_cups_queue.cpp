// The printing road end to end: Qt finds the CheckPDF CUPS queue, prints a page on it, and the
// PDF that cups-pdf writes reads back with the text that was printed.
#include "TestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtTest>

class TestCupsQueue : public QObject {
    Q_OBJECT
private slots:
    void queue_is_listed() {
        QVERIFY2(QPrinterInfo::availablePrinterNames().contains("CheckPDF"),
                 "CheckPDF queue missing: run scripts/test.sh (it starts CUPS and the queue)");
    }

    void printed_page_reads_back() {
        const test_support::QueueWatch queue;

        QPrinter printer(QPrinterInfo::printerInfo("CheckPDF"), QPrinter::HighResolution);
        QVERIFY(printer.isValid());
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setDocName("ledgerwick-queue-test");
        QPainter painter;
        QVERIFY(painter.begin(&printer));
        painter.setFont(QFont("DejaVu Sans", 14));
        painter.drawText(QPointF(200, 400), "Ledgerwick queue test 4711");
        QVERIFY(painter.end());

        const QStringList pdfs = queue.pdfs(1);
        QVERIFY2(pdfs.size() == 1, "no PDF of this job in the cups-pdf output folder");
        QVERIFY(test_support::pdf_text(pdfs.first()).contains("Ledgerwick queue test 4711"));
    }
};

LEDGERWICK_TEST_MAIN(TestCupsQueue)
#include "test_cups_queue.moc"
