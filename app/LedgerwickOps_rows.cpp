// Check rows: how one check the user meant becomes the values its slot prints and the row the
// register keeps.
#include "LedgerwickOps.h"
#include "LedgerwickOps2.h"
#include "LedgerwickTypes.h"

#include <algorithm>

// A payee or an amount alone is enough. Number, date, memo and address don't count, so a row from
// blank_check_page, which carries just a number, has no data by this test.
bool row_has_data(const CheckRow& row) {
    return !row.payee.isEmpty() || !row.amount.isEmpty();
}

// Slot n is emptied and refilled from the row. The custom values go to rows[1] whatever n is, and
// they are written after the reset, so placing a check in slot 1 doesn't wipe them.
void place_check_row(BatchRows& rows, int n, const CheckRow& row, int date_format) {
    batch_row& slot = rows[n];
    // The variable names stay: they belong to the custom items, not to a check.
    const std::array<QString, 8> names = slot.custom_names;
    slot = batch_row{};
    slot.custom_names = names;
    slot.payname = row.payee;
    slot.payamount = row.amount;
    slot.paydate = format_date(check_date_kind, row.date, date_format);
    slot.paymemo = row.memo;
    slot.check_number = row.number;
    slot.payaddress = row.address;
    // The templates name the custom items once a page: the row placed last decides them.
    rows[1].custom_values = row.custom_values;
}

RegisterRow register_row_of(const CheckRow& row, const QString& account) {
    return RegisterRow{row.payee,
                       row.amount,
                       format_date(register_date_kind, row.date, 0),
                       QString::number(row.number),
                       row.memo,
                       account};
}

// The count is held between 1 and 4, the size of a page: 0 gives one check and 9 gives four. With
// first 1001 and checks 3 the slots get 1001, 1002 and 1003, and the fourth stays empty.
PageChecks blank_check_page(qint32 first, int checks) {
    PageChecks page;
    for (int k = 1; k <= std::clamp(checks, 1, 4); ++k) {
        CheckRow blank;
        blank.number = qint32(qint64(first) + k - 1);
        page[size_t(k - 1)] = blank;
    }
    return page;
}

PageChecks preview_check_page(qint32 next_number, const QDate& date,
                              const std::array<QString, 8>& custom_values) {
    PageChecks page;
    for (int k = 1; k <= 4; ++k) {
        CheckRow check;
        check.payee = QStringLiteral("Sample Payee");
        check.amount = QStringLiteral("1234.56");
        check.date = date;
        // The test subtracts from the maximum instead of adding to the number, so it cannot
        // overflow itself. From 2147483646 the slots show 2147483646, 2147483647, then 2147483646
        // twice.
        check.number = next_number > std::numeric_limits<qint32>::max() - (k - 1)
                           ? next_number
                           : next_number + (k - 1);
        check.custom_values = custom_values;
        page[size_t(k - 1)] = check;
    }
    return page;
}

// Empty slots and number 0 are passed over; a page without numbers gives no range. Slots 1001,
// empty, 1003 give 1001 to 1003, so a gap inside the page doesn't show.
std::optional<NumberRange> page_numbers(const PageChecks& page) {
    std::optional<NumberRange> range;
    for (const std::optional<CheckRow>& check : page) {
        if (!check || check->number == 0)
            continue;
        if (!range)
            range = NumberRange{check->number, check->number};
        range->first = std::min(range->first, check->number);
        range->last = std::max(range->last, check->number);
    }
    return range;
}

// Uses the same test as page_numbers: a slot is marked exactly when its number counts towards that
// range.
std::array<bool, 4> numbered_slots(const PageChecks& page) {
    std::array<bool, 4> numbered{};
    for (size_t k = 0; k < page.size(); ++k)
        numbered[k] = page[k] && page[k]->number != 0;
    return numbered;
}
