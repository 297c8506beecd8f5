#include "DataUnit.h"

#include "LedgerwickOps.h"
#include "LedgerwickOps2.h"
#include "LedgerwickTypes.h"

#include "report/Report.h"

#include <QDate>
#include <limits>
#include <stdexcept>

TDataModule1* DataModule1 = nullptr;

namespace {
report::Report* registered_check_report = nullptr;
}

void set_check_report(report::Report* report) {
    registered_check_report = report;
}

report::Report& check_report() {
    if (!registered_check_report)
        throw std::logic_error("no check report: the main window does not exist");
    return *registered_check_report;
}

TDataModule1::TDataModule1(QObject* parent) : QObject(parent) {
    setObjectName("DataModule1");
    SavedChecksQuery.set_sql(kChecksCreationSql);
}

TDataModule1::~TDataModule1() {
    DataModuleDestroy();
}

void TDataModule1::DataModuleDestroy() {
    FDConnection1.disconnect();
}

void TDataModule1::DataModuleCreate() {
    // The register list starts on the current month.
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    state().filter_start_date = format_date(register_date_kind, first, 0);
    state().filter_end_date = format_date(register_date_kind, first.addMonths(1).addDays(-1), 0);
}

QStringList fixed_report_variables() {
    QStringList names{"PayDate",       "PayName",       "PayAmount",         "PayMemo",
                      "WrittenAmount", "Name",          "NameInfo",          "BankInfo",
                      "BankCode",      "RoutingNumber", "BankAccountNumber", "CheckNumber",
                      "PayAddress"};
    for (int k = 2; k <= 4; ++k)
        for (const char* base : {"PayDate", "PayName", "PayAmount", "PayMemo", "WrittenAmount",
                                 "CheckNumber", "PayAddress"})
            names << QString("%1%2").arg(base).arg(k);
    return names;
}

void TDataModule1::make_template_variables() {
    report::Report& report = check_report();
    report.clear_variables();
    report.set_variable(" Ledgerwick", "1");
    for (const QString& name : fixed_report_variables())
        report.set_variable(name, "1");
    // A check whose amount in words is cut off must not reach paper.
    report.set_whole_text_variables(written_amount_variables());
    make_custom_variables();
}

void TDataModule1::make_custom_variables() {
    refresh_custom_field_names();
    report::Report& report = check_report();
    report.set_variable(" Custom", "1");
    for (int n = 1; n <= 8; ++n)
        report.set_variable(state().batch_rows[1].custom_names[n - 1], "1");
}

namespace {

// The names looked up, in order; their position says what answers them.
enum class Source {
    Account,
    CheckNumber,
    PayDate,
    PayName,
    PayMemo,
    Written,
    PayAmount,
    PayAddress,
    Custom
};

struct Lookup {
    QString name;
    Source source;
    int index; // account field, row (1 to 4) or custom item (1 to 8)
};

// The 34 fixed names, in lookup order; the custom names of row 1 follow them.
const QList<Lookup>& fixed_lookups() {
    static const QList<Lookup> list = [] {
        QList<Lookup> l;
        const char* account[] = {"Name",     "NameInfo",      "BankInfo",
                                 "BankCode", "RoutingNumber", "BankAccountNumber"};
        for (int i = 0; i < 6; ++i)
            l << Lookup{account[i], Source::Account, i};
        l << Lookup{"CheckNumber", Source::CheckNumber, 1};
        for (int k = 1; k <= 4; ++k) {
            const QString suffix = k == 1 ? QString() : QString::number(k);
            l << Lookup{"PayDate" + suffix, Source::PayDate, k}
              << Lookup{"PayName" + suffix, Source::PayName, k}
              << Lookup{"PayMemo" + suffix, Source::PayMemo, k}
              << Lookup{"WrittenAmount" + suffix, Source::Written, k}
              << Lookup{"PayAmount" + suffix, Source::PayAmount, k};
            if (k > 1)
                l << Lookup{"CheckNumber" + suffix, Source::CheckNumber, k};
        }
        for (int k = 1; k <= 4; ++k)
            l << Lookup{k == 1 ? QString("PayAddress") : QString("PayAddress%1").arg(k),
                        Source::PayAddress, k};
        return l;
    }();
    return list;
}

// The first known name equal to `name` without regard to case.
std::optional<Lookup> find_lookup(const QString& name, const batch_row& row1) {
    for (const Lookup& entry : fixed_lookups())
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    for (int n = 1; n <= 8; ++n)
        if (row1.custom_names[n - 1].compare(name, Qt::CaseInsensitive) == 0)
            return Lookup{row1.custom_names[n - 1], Source::Custom, n};
    return std::nullopt;
}

} // namespace

QString report_value(const QString& name, const ReportValueSources& sources,
                     ExtraCheckNumbers& extra) {
    const batch_row& row1 = *sources.rows[0];
    const std::optional<Lookup> entry = find_lookup(name, row1);
    if (!entry)
        return QString();
    const batch_row& row = *sources.rows[std::clamp(entry->index, 1, 4) - 1];
    switch (entry->source) {
    case Source::Account:
        return sources.account[entry->index];
    case Source::CheckNumber:
        if (entry->index == 2)
            extra.uses_check2 = true;
        else if (entry->index == 3)
            extra.uses_check3 = true;
        else if (entry->index == 4)
            extra.uses_check4 = true;
        return format_check_number(row.check_number, sources.check_number_digits);
    case Source::PayDate:
        return row.paydate;
    case Source::PayName:
        return row.payname;
    case Source::PayMemo:
        return row.paymemo;
    case Source::Written:
        return amount_in_words(row.payamount, sources.asterisk,
                               sources.written_amount_box ? sources.written_amount_box()
                                                          : std::nullopt);
    case Source::PayAmount:
        return format_pay_amount(row.payamount, sources.asterisk);
    case Source::PayAddress:
        return row.payaddress;
    case Source::Custom:
        return row1.custom_values[entry->index - 1];
    }
    return QString();
}
