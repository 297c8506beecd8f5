#pragma once

#include "LedgerwickOps.h"

#include "sqlite/Sqlite.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

struct batch_row;
class BatchRows;
namespace report {
class Report;
}

// The report the checks print through, which the main window owns: registered by the window
// while it exists, so the data module declares variables in it without knowing the window.
void set_check_report(report::Report* report);
// The report registered; throws std::logic_error when there is none (a fault).
report::Report& check_report();

// The data module: the register connection and its one query live here, and the report
// variables the program declares in its check templates.
class TDataModule1 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule1(QObject* parent = nullptr);
    ~TDataModule1() override;
    void DataModuleCreate();
    void DataModuleDestroy();

    // Rebuilds the main window's report variable list: the program's own category and the
    // custom category.
    void make_template_variables();
    void make_custom_variables();

    // The register: one connection and the one query every register operation runs through.
    sqlite::Connection FDConnection1;
    sqlite::Query SavedChecksQuery{FDConnection1};
};

extern TDataModule1* DataModule1;

// The program's own report variables, in declaration order (34 names).
QStringList fixed_report_variables();

// Everything a report value is made from at the moment it is asked for.
struct ReportValueSources {
    // Name, NameInfo, BankInfo, BankCode, RoutingNumber, BankAccountNumber of the account.
    std::array<QString, 6> account;
    const batch_row* rows[4] = {nullptr, nullptr, nullptr, nullptr};
    bool asterisk = false;
    int check_number_digits = 0;
    // The template's "WrittenAmount" text object, asked only when the words are.
    std::function<std::optional<WrittenAmountBox>()> written_amount_box;
};

// The value of a report variable: the first of the 42 known names (the 34 fixed ones, then the
// eight custom names of row 1) equal to `name` without regard to case decides; any other name
// is answered with the empty text. A further check number asked for (CheckNumber2 to 4) is
// marked in `extra`, which is never cleared here: a page's values add up.
QString report_value(const QString& name, const ReportValueSources& sources,
                     ExtraCheckNumbers& extra);
