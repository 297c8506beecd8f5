// Rows of text cells held in one buffer: what goes in comes out, also after edits and removals.
#include "text/TextRows.h"

#include <QtTest>

class TestTextRows : public QObject {
    Q_OBJECT

    static TextRows three_rows() {
        TextRows rows(3);
        for (const char* prefix : {"a", "b", "c"})
            rows.append_row({QString(prefix) + "1", QString(prefix) + "2", QString(prefix) + "3"});
        return rows;
    }

private slots:
    void cells_come_back_as_given() {
        TextRows rows(2);
        const QByteArray utf8 = QString::fromUtf8("Zoë Müller – €5").toUtf8();
        rows.append_utf8_cell(utf8.constData(), utf8.size());
        rows.append_utf8_cell(nullptr, 0);
        rows.append_cell(u"Line one\r\nLine two");
        rows.append_cell(u"x");
        rows.append_row({"short"});
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.text(0, 0), QString::fromUtf8("Zoë Müller – €5"));
        QVERIFY(rows.text(0, 1).isEmpty());
        QCOMPARE(rows.text(1, 0), "Line one\r\nLine two");
        QCOMPARE(rows.text(1, 1), "x");
        QCOMPARE(rows.text(2, 0), "short");
        QVERIFY(rows.text(2, 1).isEmpty());
    }

    void bytes_that_are_no_utf8_read_as_the_decoder_reads_them() {
        TextRows rows(1);
        const QByteArray bad("caf\xe9 \xff", 6);
        rows.append_utf8_cell(bad.constData(), bad.size());
        QCOMPARE(rows.text(0, 0), QString::fromUtf8(bad));
    }

    void an_edit_changes_only_its_cell() {
        TextRows rows = three_rows();
        rows.set_text(1, 1, u"a much longer text than before");
        rows.set_text(0, 2, u"");
        QCOMPARE(rows.text(1, 1), "a much longer text than before");
        QVERIFY(rows.text(0, 2).isEmpty());
        QCOMPARE(rows.text(1, 0), "b1");
        QCOMPARE(rows.text(1, 2), "b3");
        QCOMPARE(rows.text(2, 0), "c1");
        rows.append_row({"d1", "d2", "d3"});
        QCOMPARE(rows.text(3, 1), "d2");
        QCOMPARE(rows.text(1, 1), "a much longer text than before");
    }

    void removing_a_row_moves_the_later_ones_up() {
        TextRows rows = three_rows();
        rows.remove_row(1);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.text(0, 2), "a3");
        QCOMPARE(rows.text(1, 0), "c1");
        rows.remove_row(1);
        rows.remove_row(0);
        QVERIFY(rows.isEmpty());
        QCOMPARE(rows.size(), 0);
    }

    // Rows removed near the front move the rows before them instead of those after them.
    void removing_rows_near_the_front() {
        TextRows rows = three_rows();
        rows.append_row({"d1", "d2", "d3"});
        rows.remove_row(1);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.text(0, 0), "a1");
        QCOMPARE(rows.text(1, 0), "c1");
        rows.remove_row(0);
        QCOMPARE(rows.text(0, 2), "c3");
        rows.set_text(1, 1, u"edited");
        rows.append_row({"e1", "e2", "e3"});
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.text(0, 0), "c1");
        QCOMPARE(rows.text(1, 1), "edited");
        QCOMPARE(rows.text(2, 2), "e3");
        TextRows copy = rows;
        copy.remove_row(0);
        QCOMPARE(copy.text(0, 0), "d1");
        QCOMPARE(rows.text(0, 0), "c1");
    }

    void a_copy_keeps_its_own_text() {
        TextRows rows = three_rows();
        const TextRows copy = rows;
        rows.set_text(0, 0, u"changed");
        rows.clear(3);
        QCOMPARE(copy.text(0, 0), "a1");
        QCOMPARE(copy.size(), 3);
        QCOMPARE(rows.size(), 0);
    }
};

QTEST_APPLESS_MAIN(TestTextRows)
#include "test_TextRows.moc"
