// Check held of a template: how many checks one page holds, and which of its objects carry a
// slot's check number and MICR line.
#include "LedgerwickOps.h"

#include "report/Report.h"
#include "report/ReportTemplate.h"

#include <QRectF>
#include <algorithm>
#include <array>
#include <limits>

namespace {

// The variables of check row k: the row's own name ends in k (2 to 4); row 1's has no digit.
const char* const kRowVariables[] = {"PayDate",       "PayName",     "PayAmount", "PayMemo",
                                     "WrittenAmount", "CheckNumber", "PayAddress"};

// The check row (1 to 4) a variable belongs to, or 0 for a variable of no row (the account's
// fields, custom items).
int row_of_variable(const QString& name) {
    for (const char* base : kRowVariables) {
        const QLatin1String stem(base);
        if (!name.startsWith(stem, Qt::CaseInsensitive))
            continue;
        const QStringView rest = QStringView(name).mid(stem.size());
        if (rest.isEmpty())
            return 1;
        if (rest.size() == 1 && rest[0] >= QLatin1Char('2') && rest[0] <= QLatin1Char('4'))
            return rest[0].unicode() - '0';
    }
    return 0;
}

bool names_variable(const report::ReportObject& o, const QString& name) {
    for (const report::TextPart& part : o.parts)
        if (part.kind == report::TextPart::Variable &&
            part.text.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The rows whose variables the object names, as a bit set (bit k for row k).
unsigned rows_named(const report::ReportObject& o) {
    unsigned rows = 0;
    for (const report::TextPart& part : o.parts)
        if (part.kind == report::TextPart::Variable)
            rows |= 1u << row_of_variable(part.text);
    return rows & ~1u;
}

// Part of a MICR line: printed in a MICR font, or carrying the account's bank numbers, which
// the line is made of. A bank reader takes any of them for a check's line.
bool is_micr_part(const report::ReportObject& o) {
    const QString& family = o.font.family;
    return family.contains(QLatin1String("MICR"), Qt::CaseInsensitive) ||
           family.contains(QLatin1String("E13B"), Qt::CaseInsensitive) ||
           names_variable(o, QStringLiteral("RoutingNumber")) ||
           names_variable(o, QStringLiteral("BankAccountNumber"));
}

double distance(const QRectF& area, const QPointF& point) {
    const double dx = std::max({area.left() - point.x(), 0.0, point.x() - area.right()});
    const double dy = std::max({area.top() - point.y(), 0.0, point.y() - area.bottom()});
    return dx * dx + dy * dy;
}

// The objects of one page of the template, in layout order.
std::vector<int> page_objects(const report::Page& page) {
    std::vector<int> objects;
    for (const report::Band& band : page.bands)
        objects.insert(objects.end(), band.objects.begin(), band.objects.end());
    objects.insert(objects.end(), page.objects.begin(), page.objects.end());
    return objects;
}

// The slot an object stands in: the one row whose variables it names, else the slot whose
// objects lie nearest (a MICR line's routing and account numbers name no row, but sit on
// their check). 0 when the page names no row at all.
int slot_of(const report::ReportObject& o, const std::array<QRectF, 5>& areas) {
    const unsigned rows = rows_named(o);
    for (int k = 1; k <= 4; ++k)
        if (rows == (1u << k))
            return k;
    int nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int k = 1; k <= 4; ++k) {
        if (areas[size_t(k)].isNull())
            continue;
        const double d = distance(areas[size_t(k)], o.page_rect.center());
        if (d < best) {
            best = d;
            nearest = k;
        }
    }
    return nearest;
}

} // namespace

int template_check_slots(const report::ReportTemplate& t) {
    int held = 1;
    for (const report::ReportObject& o : t.objects) {
        if (!o.visible)
            continue;
        for (int k = 2; k <= 4; ++k)
            if (names_variable(o, QStringLiteral("CheckNumber%1").arg(k)) ||
                names_variable(o, QStringLiteral("PayName%1").arg(k)))
                held = std::max(held, k);
    }
    return held;
}

int template_file_check_slots(const QString& path) {
    report::Report report;
    if (!report.load_from_file(path) || !report.report_template())
        return 0;
    return template_check_slots(*report.report_template());
}

QString checks_on_page_mismatch_text(const QString& template_name, int held, int checks_on_page) {
    const auto checks = [](int n) {
        return n == 1 ? QStringLiteral("1 check") : QStringLiteral("%1 checks").arg(n);
    };
    return QStringLiteral("The template %1 holds %2 a page, but Number of Checks on Page is %3. "
                          "Nothing was printed and no check number was used.\n\nSet Number of "
                          "Checks on Page to %4, or choose a template that holds %5 a page.")
        .arg(template_name, checks(held))
        .arg(checks_on_page)
        .arg(held)
        .arg(checks(checks_on_page));
}

std::shared_ptr<const report::ReportTemplate>
without_numbers_of_empty_slots(const report::ReportTemplate& t,
                               const std::array<bool, 4>& numbered) {
    if (std::all_of(numbered.begin(), numbered.end(), [](bool b) { return b; }))
        return nullptr;
    // Which objects to hide is found first: a full page, the common case, copies nothing.
    std::vector<int> hidden;
    for (const report::Page& page : t.pages) {
        const std::vector<int> objects = page_objects(page);
        // Where each slot's check lies on this page: around the objects that name its row.
        std::array<QRectF, 5> areas;
        for (int index : objects) {
            const report::ReportObject& o = t.objects[size_t(index)];
            for (int k = 1; k <= 4; ++k)
                if (rows_named(o) & (1u << k))
                    areas[size_t(k)] = areas[size_t(k)].isNull()
                                           ? o.page_rect
                                           : areas[size_t(k)].united(o.page_rect);
        }
        for (int index : objects) {
            const report::ReportObject& o = t.objects[size_t(index)];
            if (!o.visible || (!o.has_variables && !is_micr_part(o)))
                continue;
            bool hide = false;
            for (int k = 1; k <= 4; ++k)
                if (!numbered[size_t(k - 1)] &&
                    names_variable(o, k == 1 ? QStringLiteral("CheckNumber")
                                             : QStringLiteral("CheckNumber%1").arg(k)))
                    hide = true;
            if (!hide && is_micr_part(o)) {
                const int slot = slot_of(o, areas);
                hide = slot > 0 && !numbered[size_t(slot - 1)];
            }
            if (hide)
                hidden.push_back(index);
        }
    }
    if (hidden.empty())
        return nullptr;
    auto edited = std::make_shared<report::ReportTemplate>(t);
    for (int index : hidden)
        edited->objects[size_t(index)].visible = false;
    return edited;
}
