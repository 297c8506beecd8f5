#include "DataUnit.h"

#include "LedgerwickOps.h"
#include "LedgerwickTypes.h"
#include "MainUnit.h"

#include "report/Report.h"

#include <QDate>

TDataModule1* DataModule1 = nullptr;

TDataModule1::TDataModule1(QObject* parent) : QObject(parent) {
    setObjectName("DataModule1");
}

void TDataModule1::DataModuleCreate() {
    // The register list starts on the current month.
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    state().filter_start_date = first.toString("yyyy-MM-dd");
    state().filter_end_date = first.addMonths(1).addDays(-1).toString("yyyy-MM-dd");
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
    report::Report& report = MainForm->frxReport1;
    report.clear_variables();
    report.set_variable(" Ledgerwick", "1");
    for (const QString& name : fixed_report_variables())
        report.set_variable(name, "1");
    make_custom_variables();
}

void TDataModule1::make_custom_variables() {
    refresh_custom_field_names();
    report::Report& report = MainForm->frxReport1;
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

QList<Lookup> lookup_list(const batch_row& row1) {
    QList<Lookup> list;
    const char* account[] = {"Name",     "NameInfo",      "BankInfo",
                             "BankCode", "RoutingNumber", "BankAccountNumber"};
    for (int i = 0; i < 6; ++i)
        list << Lookup{account[i], Source::Account, i};
    list << Lookup{"CheckNumber", Source::CheckNumber, 1};
    auto row_names = [&](int k) {
        const QString suffix = k == 1 ? QString() : QString::number(k);
        list << Lookup{"PayDate" + suffix, Source::PayDate, k}
             << Lookup{"PayName" + suffix, Source::PayName, k}
             << Lookup{"PayMemo" + suffix, Source::PayMemo, k}
             << Lookup{"WrittenAmount" + suffix, Source::Written, k}
             << Lookup{"PayAmount" + suffix, Source::PayAmount, k};
        if (k > 1)
            list << Lookup{"CheckNumber" + suffix, Source::CheckNumber, k};
    };
    for (int k = 1; k <= 4; ++k)
        row_names(k);
    list << Lookup{"PayAddress", Source::PayAddress, 1}
         << Lookup{"PayAddress2", Source::PayAddress, 2}
         << Lookup{"PayAddress3", Source::PayAddress, 3}
         << Lookup{"PayAddress4", Source::PayAddress, 4};
    for (int n = 1; n <= 8; ++n)
        list << Lookup{row1.custom_names[n - 1], Source::Custom, n};
    return list;
}

} // namespace

QString report_value(const QString& name, const ReportValueSources& sources,
                     ExtraCheckNumbers& extra) {
    const batch_row& row1 = *sources.rows[0];
    for (const Lookup& entry : lookup_list(row1)) {
        if (entry.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const batch_row& row = *sources.rows[std::clamp(entry.index, 1, 4) - 1];
        switch (entry.source) {
        case Source::Account:
            return sources.account[entry.index];
        case Source::CheckNumber:
            if (entry.index == 2)
                extra.uses_check2 = true;
            else if (entry.index == 3)
                extra.uses_check3 = true;
            else if (entry.index == 4)
                extra.uses_check4 = true;
            return format_check_number(row.check_number, sources.check_number_digits);
        case Source::PayDate:
            return row.paydate;
        case Source::PayName:
            return row.payname;
        case Source::PayMemo:
            return row.paymemo;
        case Source::Written:
            return amount_in_words(row.payamount, sources.asterisk, sources.written_amount_box);
        case Source::PayAmount:
            return format_pay_amount(row.payamount, sources.asterisk);
        case Source::PayAddress:
            return row.payaddress;
        case Source::Custom:
            return row1.custom_values[entry.index - 1];
        }
    }
    return QString();
}
