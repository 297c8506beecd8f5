// Wall time from template to PDF, against a bare QPdfWriter program drawing the same page in
// the same run, and the peak memory of each. Each measurement runs in a child process of its
// own so that its peak memory is its own; the two sides alternate after a warm-up, and the
// median and range of the engine/bare wall-time ratio are printed, with the median ratio of
// processor time (steadier than wall time on a busy machine).
//
//   report_bench [--checks N] [--reps R] [--templates DIR] [--untuned]
//
// Defaults: 10000 checks, 5 repetitions per side, the source's starter/ templates. Both sides
// start as the program does, with the heap tuned for long runs; --untuned leaves glibc's
// defaults on both sides.
#include "report/AllocatorTuning.h"
#include "report/PdfExport.h"
#include "report/Report.h"
#include "report/ReportTemplate.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

using namespace report;

namespace {

long peak_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Whole dollars in words, as a check writes them.
QString in_words(int n) {
    static const char* const ones[] = {"Zero",    "One",     "Two",       "Three",    "Four",
                                       "Five",    "Six",     "Seven",     "Eight",    "Nine",
                                       "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                       "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
    static const char* const tens[] = {"",      "",      "Twenty",  "Thirty", "Forty",
                                       "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
    if (n < 20)
        return QString::fromLatin1(ones[n]);
    if (n < 100)
        return QString::fromLatin1(tens[n / 10]) +
               (n % 10 ? QStringLiteral("-") + QString::fromLatin1(ones[n % 10]) : QString());
    if (n < 1000)
        return QString::fromLatin1(ones[n / 100]) + QStringLiteral(" Hundred") +
               (n % 100 ? QStringLiteral(" ") + in_words(n % 100) : QString());
    return in_words(n / 1000) + QStringLiteral(" Thousand") +
           (n % 1000 ? QStringLiteral(" ") + in_words(n % 1000) : QString());
}

// Every variable of check number k differs from that of every other check.
QString check_value(const QString& base, int k) {
    const qint64 cents = 1000 + (qint64(k) * 7919) % 4999000; // 10.00 to 49,999.99
    if (base == u"CheckNumber")
        return QString::number(k);
    if (base == u"PayName") {
        static const char* const first[] = {"Ada",     "Grace",  "Alan",   "Edsger",
                                            "Barbara", "Donald", "Frances"};
        static const char* const last[] = {"Lovelace", "Hopper", "Turing", "Dijkstra",
                                           "Liskov",   "Knuth",  "Allen",  "Hamilton"};
        return QString::fromLatin1(first[k % 7]) + QLatin1Char(' ') +
               QString::fromLatin1(last[(k / 7) % 8]) + QStringLiteral(" No. ") +
               QString::number(k);
    }
    if (base == u"PayAmount")
        return QLocale(QLocale::English, QLocale::UnitedStates)
            .toString(double(cents) / 100, 'f', 2);
    if (base == u"WrittenAmount") {
        QString w = in_words(int(cents / 100)) + QStringLiteral(" and ") +
                    QString::number(cents % 100).rightJustified(2, u'0') + QStringLiteral("/100");
        return w.leftJustified(std::max<qsizetype>(w.size(), 80), u'*');
    }
    if (base == u"PayDate")
        return QDate(2000, 1, 1).addDays(k).toString(QStringLiteral("MM/dd/yyyy"));
    if (base == u"PayMemo")
        return QStringLiteral("Invoice ") + QString::number(100000 + k * 3);
    if (base == u"PayAddress")
        return QString::number(k % 900 + 10) + QStringLiteral(" Elm Street\nSpringfield");
    return {};
}

// The value of a variable on the page whose first check is `first`: "PayName3" belongs to its
// third check.
QString value_for(const QString& name, int first) {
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
    qsizetype digits = name.size();
    while (digits > 0 && name[digits - 1].isDigit())
        --digits;
    const int slot = digits < name.size() ? name.mid(digits).toInt() : 1;
    return check_value(name.left(digits), first + slot - 1);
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

// Wall time, processor time (user and system) since `cpu_start`, and peak memory.
void print_result(const QElapsedTimer& timer, double cpu_start) {
    std::printf("%f %f %ld\n", timer.nsecsElapsed() / 1e9, cpu_seconds() - cpu_start, peak_kb());
}

// The program's loop: per page, load the template, declare the variables, prepare appending;
// one export at the end.
int run_engine(const QString& tpl, int checks, int per_page, const QString& out) {
    const double cpu_start = cpu_seconds();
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
    print_result(timer, cpu_start);
    return 0;
}

// The floor: the same page drawn straight on a QPdfWriter, as a plain QPainter program would:
// per object the font, the pen, drawText into the padded box, then the frame.
int run_bare(const QString& tpl, int checks, int per_page, const QString& out) {
    QString why;
    QFile f(tpl);
    f.open(QIODevice::ReadOnly);
    const auto t = ReportTemplate::read(f.readAll(), why);
    if (!t)
        return 1;
    const double cpu_start = cpu_seconds();
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(out);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF());
    QPainter p(&writer);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double s = writer.resolution() / 96.0;
    int first = 1000;
    for (int done = 0; done < checks; done += per_page, first += per_page) {
        if (done)
            writer.newPage();
        for (const ReportObject& o : t->objects) {
            if (!o.visible)
                continue;
            const QRectF r(o.page_rect.x() * s, o.page_rect.y() * s, o.page_rect.width() * s,
                           o.page_rect.height() * s);
            const QPen frame(o.frame_color, std::max(o.frame_width * s, 0.5), Qt::SolidLine,
                             Qt::FlatCap);
            if (o.kind == ObjectKind::Line) {
                p.setPen(frame);
                p.drawLine(r.topLeft(), r.bottomRight());
                continue;
            }
            QString text;
            for (const TextPart& part : o.parts)
                text += part.kind == TextPart::Variable ? value_for(part.text, first) : part.text;
            p.setFont(o.qfont);
            p.setPen(o.font.color);
            p.drawText(r.adjusted(o.gap_x * s, o.gap_y * s, -o.gap_x * s, -o.gap_y * s),
                       o.text_flags, text);
            p.setPen(frame);
            if (o.frame_typ & 1)
                p.drawLine(r.topLeft(), r.bottomLeft());
            if (o.frame_typ & 2)
                p.drawLine(r.topRight(), r.bottomRight());
            if (o.frame_typ & 4)
                p.drawLine(r.topLeft(), r.topRight());
            if (o.frame_typ & 8)
                p.drawLine(r.bottomLeft(), r.bottomRight());
        }
    }
    p.end();
    print_result(timer, cpu_start);
    return 0;
}

struct Figures {
    double seconds = 0;
    double cpu_seconds = 0;
    double peak_mb = 0;
    bool ok() const { return seconds > 0; }
};

Figures child(const QString& mode, const QString& tpl, int checks, int per_page, const QString& out,
              bool tuned) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {"--child", mode, tpl, QString::number(checks), QString::number(per_page), out,
             tuned ? "tuned" : "untuned"});
    p.waitForFinished(-1);
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).split(' ');
    QFile::remove(out);
    if (p.exitCode() != 0 || parts.size() < 3)
        return {};
    return {parts[0].toDouble(), parts[1].toDouble(), parts[2].trimmed().toDouble() / 1024.0};
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int child_main(const QStringList& args) {
    const int checks = args[4].toInt(), per_page = args[5].toInt();
    return args[2] == u"engine" ? run_engine(args[3], checks, per_page, args[6])
                                : run_bare(args[3], checks, per_page, args[6]);
}

} // namespace

int main(int argc, char** argv) {
    // Children start as the program does: heap settings first, before Qt allocates.
    if (argc >= 8 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[7], "tuned") == 0)
        tune_allocator_for_long_runs();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 8 && args[1] == u"--child")
        return child_main(args);
    int checks = 10000, reps = 5;
    bool tuned = true;
    QString templates = QStringLiteral(LEDGERWICK_STARTER_DIR);
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--untuned")
            tuned = false;
        else if (i + 1 < args.size() && args[i] == u"--checks")
            checks = args[++i].toInt();
        else if (i + 1 < args.size() && args[i] == u"--reps")
            reps = std::max(1, args[++i].toInt());
        else if (i + 1 < args.size() && args[i] == u"--templates")
            templates = args[++i];
    }
    QTemporaryDir dir;
    std::printf("%d checks into one PDF per run, %d alternating runs per side after a warm-up, "
                "heap %s on both sides\n",
                checks, reps, tuned ? "tuned for long runs" : "with glibc defaults");
    std::printf("%-20s %9s %9s %8s %8s %20s %9s %8s %8s\n", "layout", "bare s", "engine s",
                "bare/s", "eng/s", "wall ratio (range)", "cpu ratio", "bare MB", "eng MB");
    const struct {
        const char* label;
        const char* file;
        int per_page;
    } runs[] = {{"one check a page", "Batch One Check.fr3", 1},
                {"three checks a page", "Batch Three Checks.fr3", 3}};
    for (const auto& run : runs) {
        const QString tpl = templates + "/" + run.file;
        const QString bare_pdf = dir.filePath("bare.pdf"), engine_pdf = dir.filePath("engine.pdf");
        const int warm = std::min(checks, 1000);
        child("bare", tpl, warm, run.per_page, bare_pdf, tuned);
        child("engine", tpl, warm, run.per_page, engine_pdf, tuned);
        std::vector<double> bare_s, engine_s, ratios, cpu_ratios, bare_mb, engine_mb;
        for (int i = 0; i < reps; ++i) {
            // Alternate which side goes first so that neither always follows the other.
            Figures bare, engine;
            if (i % 2 == 0) {
                bare = child("bare", tpl, checks, run.per_page, bare_pdf, tuned);
                engine = child("engine", tpl, checks, run.per_page, engine_pdf, tuned);
            } else {
                engine = child("engine", tpl, checks, run.per_page, engine_pdf, tuned);
                bare = child("bare", tpl, checks, run.per_page, bare_pdf, tuned);
            }
            if (!bare.ok() || !engine.ok()) {
                std::fprintf(stderr, "%s: a run failed\n", run.label);
                return 1;
            }
            bare_s.push_back(bare.seconds);
            engine_s.push_back(engine.seconds);
            ratios.push_back(engine.seconds / bare.seconds);
            cpu_ratios.push_back(engine.cpu_seconds / bare.cpu_seconds);
            bare_mb.push_back(bare.peak_mb);
            engine_mb.push_back(engine.peak_mb);
        }
        const double b = median(bare_s), e = median(engine_s);
        const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
        char range[64];
        std::snprintf(range, sizeof range, "%.3f (%.3f-%.3f)", median(ratios), *lo, *hi);
        std::printf("%-20s %9.2f %9.2f %8.0f %8.0f %20s %9.3f %8.1f %8.1f\n", run.label, b, e,
                    checks / b, checks / e, range, median(cpu_ratios), median(bare_mb),
                    median(engine_mb));
        std::fflush(stdout);
    }
    return 0;
}
