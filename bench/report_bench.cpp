// Checks a second from template to PDF, against a bare QPdfWriter program drawing the same
// page in the same run, and the peak memory of each. Each measurement runs in a child process
// of its own so that its peak memory is its own.
//
//   report_bench [--checks N] [--templates DIR]      (defaults: 10000, the source's starter/)
#include "report/PdfExport.h"
#include "report/Report.h"
#include "report/ReportTemplate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace report;

namespace {

long peak_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

QString value_for(const QString& name, int first_number) {
    if (name.startsWith(QLatin1String("CheckNumber"))) {
        const QString k = name.mid(11);
        return QString::number(first_number + (k.isEmpty() ? 0 : k.toInt() - 1));
    }
    if (name.startsWith(QLatin1String("PayName")))
        return QStringLiteral("Ada Lovelace ") + QString::number(first_number);
    if (name.startsWith(QLatin1String("PayAmount")))
        return QStringLiteral("1,234.56");
    if (name.startsWith(QLatin1String("WrittenAmount")))
        return QStringLiteral("One Thousand Two Hundred Thirty-Four and 56/100*************");
    if (name.startsWith(QLatin1String("PayDate")))
        return QStringLiteral("03/15/2025");
    if (name.startsWith(QLatin1String("PayMemo")))
        return QStringLiteral("Invoice ") + QString::number(first_number);
    if (name == u"Name")
        return QStringLiteral("Brambleton Hardware LLC");
    if (name == u"NameInfo")
        return QStringLiteral("12 Mill Road\nSpringfield");
    if (name == u"BankInfo")
        return QStringLiteral("First Test Bank\nSpringfield");
    if (name == u"BankCode")
        return QStringLiteral("12-3456/7890");
    if (name == u"RoutingNumber")
        return QStringLiteral("123456780");
    if (name == u"BankAccountNumber")
        return QStringLiteral("9876543210");
    return {};
}

const QStringList& declared_names() {
    static const QStringList names = [] {
        QStringList n = {"PayDate",       "PayName",       "PayAmount",         "PayMemo",
                         "WrittenAmount", "Name",          "NameInfo",          "BankInfo",
                         "BankCode",      "RoutingNumber", "BankAccountNumber", "CheckNumber",
                         "PayAddress"};
        for (int k = 2; k <= 4; ++k)
            for (const char* b : {"PayDate", "PayName", "PayAmount", "PayMemo", "WrittenAmount",
                                  "CheckNumber", "PayAddress"})
                n << QString::fromLatin1(b) + QString::number(k);
        return n;
    }();
    return names;
}

// The program's loop: per page, load the template, declare the variables, prepare appending;
// one export at the end.
int run_engine(const QString& tpl, int checks, int per_page, const QString& out) {
    QElapsedTimer timer;
    timer.start();
    Report r;
    r.set_use_file_cache(true);
    int first = 1000;
    r.set_value_callback(
        [&](const QString& name) -> std::optional<QString> { return value_for(name, first); });
    for (int done = 0; done < checks; done += per_page, first += per_page) {
        if (!r.load_from_file(tpl))
            return std::fprintf(stderr, "%s\n", qPrintable(r.error_text())), 1;
        r.clear_variables();
        r.set_variable(QStringLiteral(" Ledgerwick"), QStringLiteral("1"));
        for (const QString& n : declared_names())
            r.set_variable(n, QStringLiteral("1"));
        r.set_file_name(QStringLiteral("Check") + QString::number(first));
        if (!r.prepare(done == 0))
            return 1;
    }
    PdfExport pdf;
    pdf.settings().show_dialog = false;
    pdf.settings().show_progress = false;
    pdf.settings().file_name = out;
    pdf.settings().title = QStringLiteral("Bench");
    if (pdf.export_report(r) != ExportResult::Written)
        return std::fprintf(stderr, "%s\n", qPrintable(pdf.error_text())), 1;
    std::printf("%f %ld\n", checks / (timer.nsecsElapsed() / 1e9), peak_kb());
    return 0;
}

// The floor: the same page drawn straight on a QPdfWriter, texts formatted per check.
int run_bare(const QString& tpl, int checks, int per_page, const QString& out) {
    QString why;
    QFile f(tpl);
    f.open(QIODevice::ReadOnly);
    const auto t = ReportTemplate::read(f.readAll(), why);
    if (!t)
        return 1;
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(out);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF());
    QPainter p(&writer);
    const double s = writer.resolution() / 96.0;
    int first = 1000;
    for (int done = 0; done < checks; done += per_page, first += per_page) {
        if (done)
            writer.newPage();
        for (const ReportObject& o : t->objects) {
            const QRectF r(o.page_rect.x() * s, o.page_rect.y() * s, o.page_rect.width() * s,
                           o.page_rect.height() * s);
            if (o.kind == ObjectKind::Line) {
                p.setPen(QPen(Qt::black, s));
                p.drawLine(r.topLeft(), r.bottomRight());
                continue;
            }
            QString text;
            for (const TextPart& part : o.parts)
                text += part.kind == TextPart::Variable ? value_for(part.text, first) : part.text;
            p.setFont(o.qfont);
            p.setPen(Qt::black);
            p.drawText(r.adjusted(2 * s, s, -2 * s, -s), o.text_flags, text);
            if (o.frame_typ & 8)
                p.drawLine(r.bottomLeft(), r.bottomRight());
            if (o.frame_typ == 15)
                p.drawRect(r);
        }
    }
    p.end();
    std::printf("%f %ld\n", checks / (timer.nsecsElapsed() / 1e9), peak_kb());
    return 0;
}

struct Figures {
    double rate = 0;
    double peak_mb = 0;
};

Figures child(const QString& mode, const QString& tpl, int checks, int per_page,
              const QString& out) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {"--child", mode, tpl, QString::number(checks), QString::number(per_page), out});
    p.waitForFinished(-1);
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).split(' ');
    QFile::remove(out);
    if (p.exitCode() != 0 || parts.size() < 2)
        return {};
    return {parts[0].toDouble(), parts[1].trimmed().toDouble() / 1024.0};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 7 && args[1] == u"--child") {
        const int checks = args[4].toInt(), per_page = args[5].toInt();
        return args[2] == u"engine" ? run_engine(args[3], checks, per_page, args[6])
                                    : run_bare(args[3], checks, per_page, args[6]);
    }
    int checks = 10000;
    QString templates = QStringLiteral(LEDGERWICK_STARTER_DIR);
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--checks")
            checks = args[++i].toInt();
        else if (args[i] == u"--templates")
            templates = args[++i];
    }
    QTemporaryDir dir;
    std::printf("%d checks into one PDF per run\n", checks);
    std::printf("%-22s %12s %12s %7s %10s %10s\n", "layout", "bare chk/s", "engine chk/s", "ratio",
                "bare MB", "engine MB");
    const struct {
        const char* label;
        const char* file;
        int per_page;
    } runs[] = {{"one check a page", "Batch One Check.fr3", 1},
                {"three checks a page", "Batch Three Checks.fr3", 3}};
    for (const auto& run : runs) {
        const QString tpl = templates + "/" + run.file;
        const Figures bare = child("bare", tpl, checks, run.per_page, dir.filePath("bare.pdf"));
        const Figures engine =
            child("engine", tpl, checks, run.per_page, dir.filePath("engine.pdf"));
        std::printf("%-22s %12.0f %12.0f %6.0f%% %10.1f %10.1f\n", run.label, bare.rate,
                    engine.rate, bare.rate > 0 ? 100 * engine.rate / bare.rate : 0.0, bare.peak_mb,
                    engine.peak_mb);
    }
    return 0;
}
