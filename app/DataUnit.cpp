#include "DataUnit.h"

#include "LedgerwickTypes.h"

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
