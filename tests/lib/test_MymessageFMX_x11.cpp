// The boxes' title bars as the X server holds them: what a window manager shows is the
// window's _NET_WM_NAME (or WM_NAME), which the toolkit fills from the title, putting the
// application's name in place of an empty one. ctest runs this program on a virtual X server
// of its own (xvfb-run) with the xcb platform; it is skipped only where no X server can start.
#include "MymessageFMX.h"
#include "TestSupport.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>

namespace {

// The window's title properties as the X server holds them, read by xprop ("" for one the
// window does not have).
QMap<QString, QString> x11_title_properties(WId window) {
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window), "-notype", "_NET_WM_NAME", "WM_NAME"});
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0)
        return {{"error", QString::fromLocal8Bit(xprop.readAllStandardError())}};
    QMap<QString, QString> properties;
    static const QRegularExpression line(QStringLiteral("^(\\w+) = \"(.*)\"$"));
    for (const QString& text : QString::fromUtf8(xprop.readAllStandardOutput()).split('\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            properties[match.captured(1)] = match.captured(2);
    }
    return properties;
}

// Opens a box through `open`, reads its title properties once the X server shows it, and
// closes it with its close box.
QMap<QString, QString> title_of_box(const std::function<void()>& open) {
    QMap<QString, QString> properties;
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (seen || !box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        seen = true;
        properties = x11_title_properties(box->winId());
        box->close();
    });
    poll.start();
    open();
    return properties;
}

} // namespace

class TestMymessageFMXX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QString("xcb")); }

    // The input boxes show an empty title bar, not the application's name; message boxes show
    // their caption, or the application's name when the caller gives none.
    void title_bar_shows_the_caption_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("line input") << 0 << " ";
        QTest::newRow("memo input") << 1 << " ";
        QTest::newRow("message with a caption") << 2 << "Ledgerwick Register";
        QTest::newRow("message without one") << 3 << "Ledgerwick";
    }
    void title_bar_shows_the_caption() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        const QMap<QString, QString> shown = title_of_box([kind] {
            QString line;
            QStringList lines;
            switch (kind) {
            case 0:
                input_line_box("Edit Name", "Name", line);
                break;
            case 1:
                input_memo_box("Memo", "first", lines);
                break;
            case 2:
                show_message_box("Delete?", "Body", 1, "Ledgerwick Register");
                break;
            default:
                show_message_box("Delete?", "Body", 1, QString());
                break;
            }
        });
        QVERIFY2(!shown.contains("error"), qPrintable(shown.value("error")));
        QCOMPARE(shown.value("_NET_WM_NAME", "(none)"), title);
        QCOMPARE(shown.value("WM_NAME", "(none)"), title);
    }
};

LEDGERWICK_TEST_MAIN(TestMymessageFMXX11)
#include "test_MymessageFMX_x11.moc"
