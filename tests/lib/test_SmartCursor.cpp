#include "FMXCursor.h"
#include "SmartCursor.h"
#include "TestSupport.h"

#include <QApplication>
#include <QtTest>

namespace {

// The shape the whole application shows now; the arrow stands for "no application cursor".
Qt::CursorShape shown() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

int override_depth() {
    int depth = 0;
    QList<QCursor> seen;
    while (QGuiApplication::overrideCursor()) {
        seen << *QGuiApplication::overrideCursor();
        QGuiApplication::restoreOverrideCursor();
        ++depth;
    }
    for (auto it = seen.crbegin(); it != seen.crend(); ++it)
        QGuiApplication::setOverrideCursor(*it);
    return depth;
}

void request(TCursor cursor) {
    platform_cursor_service()->SetCursor(cursor);
}

} // namespace

class TestSmartCursor : public QObject {
    Q_OBJECT
private slots:
    void init() {
        forced_cursor = crDefault;
        request(crDefault);
    }

    void initTestCase() {
        QVERIFY(!platform_cursor_service()); // nothing installs itself
        install_cursor_service();
    }

    void installed_in_place_of_the_toolkit_service() {
        QVERIFY(dynamic_cast<TWinCursorService*>(platform_cursor_service().get()));
        QVERIFY(dynamic_cast<QtCursorService*>(saved_cursor_service().get()));
        // Once only: a second install keeps the same service.
        const auto service = platform_cursor_service();
        install_cursor_service();
        QCOMPARE(platform_cursor_service(), service);
    }

    void requests_pass_through() {
        request(crHandPoint);
        QCOMPARE(shown(), Qt::PointingHandCursor);
        QCOMPARE(platform_cursor_service()->GetCursor(), crHandPoint);
        request(crIBeam);
        QCOMPARE(shown(), Qt::IBeamCursor);
        QCOMPARE(override_depth(), 1);
        request(crDefault);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(platform_cursor_service()->GetCursor(), crDefault);
    }

    void guard_shows_and_restores() {
        request(crCross);
        {
            const ISmartCursor wait = TSmartCursor::HourGlass();
            QCOMPARE(shown(), Qt::WaitCursor);
            QCOMPARE(platform_cursor_service()->GetCursor(), crHourGlass);
            // A copy keeps it alive.
            ISmartCursor copy = wait;
        }
        QCOMPARE(shown(), Qt::CrossCursor);
        request(crDefault);
        {
            const ISmartCursor wait = TSmartCursor::HourGlass();
            QCOMPARE(shown(), Qt::WaitCursor);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void guard_restores_what_it_saw() {
        ISmartCursor wait = TSmartCursor::HourGlass();
        request(crHelp); // something changes the cursor meanwhile
        QCOMPARE(shown(), Qt::WhatsThisCursor);
        wait.reset();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void nesting() {
        ISmartCursor first = TSmartCursor::HourGlass();
        ISmartCursor second = TSmartCursor::HourGlass();
        second.reset();
        QCOMPARE(shown(), Qt::WaitCursor);
        first.reset();
        QVERIFY(!QGuiApplication::overrideCursor());

        // Released in the order made: the second guard saw the hourglass and puts it back.
        first = TSmartCursor::HourGlass();
        second = TSmartCursor::HourGlass();
        first.reset();
        QCOMPARE(shown(), Qt::ArrowCursor);
        QVERIFY(!QGuiApplication::overrideCursor());
        second.reset();
        QCOMPARE(shown(), Qt::WaitCursor);
        QCOMPARE(platform_cursor_service()->GetCursor(), crHourGlass);
    }

    void forced_cursor_wins() {
        forced_cursor = crHourGlass;
        request(crHandPoint);
        QCOMPARE(shown(), Qt::WaitCursor);
        { const ISmartCursor wait = TSmartCursor::HourGlass(); }
        // The guard's restore is forced too.
        QCOMPARE(shown(), Qt::WaitCursor);
        request(crDefault);
        QCOMPARE(shown(), Qt::WaitCursor);
        forced_cursor = crDefault;
        request(crIBeam);
        QCOMPARE(shown(), Qt::IBeamCursor);
    }

    // Last: lets go of the toolkit's service for the rest of the run.
    void without_toolkit_service_nothing_happens() {
        finalize_cursor_service();
        request(crHandPoint);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(platform_cursor_service()->GetCursor(), crDefault);
        {
            const ISmartCursor wait = TSmartCursor::HourGlass();
            QVERIFY(!QGuiApplication::overrideCursor());
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

LEDGERWICK_TEST_MAIN(TestSmartCursor)
#include "test_SmartCursor.moc"
