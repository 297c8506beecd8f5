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
        const QString out = test_support::cups_pdf_out();
        const QStringList before = test_support::pdf_files(out);

        QPrinter printer(QPrinterInfo::printerInfo("CheckPDF"), QPrinter::HighResolution);
        QVERIFY(printer.isValid());
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setDocName("ledgerwick-queue-test");
        QPainter painter;
        QVERIFY(painter.begin(&printer));
        painter.setFont(QFont("DejaVu Sans", 14));
        painter.drawText(QPointF(200, 400), "Ledgerwick queue test 4711");
        QVERIFY(painter.end());

        QVERIFY(test_support::wait_for_queue_empty("CheckPDF"));
        const QString pdf = test_support::wait_for_new_pdf(out, before);
        QVERIFY2(!pdf.isEmpty(), "no PDF appeared in the cups-pdf output folder");
        QVERIFY(test_support::pdf_text(pdf).contains("Ledgerwick queue test 4711"));
    }
};

LEDGERWICK_TEST_MAIN(TestCupsQueue)
#include "test_cups_queue.moc"
