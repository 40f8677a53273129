/*
 * Orders two event dates by turning each into one number that grows with the date, then comparing
 * the numbers.
 */
#include "Objects/shared/forms/entry/EventDateOrder.h"

#include "common/dates/EntryDate.h"

#include <optional>

namespace modShared {
namespace {

std::optional<int> dayKey(QStringView Text)
{
    Text = Text.trimmed();
    const qsizetype blank = Text.indexOf(u' ');
    if (blank >= 0)
        Text = Text.first(blank);
    const std::optional<zv::EntryDate> date = zv::ReadEntryDate(Text, true);
    if (!date)
        return std::nullopt;
    // June 15, 2020 gives 20200615, 06/2020 gives 20200600 and 2020 gives 20200000, so plain
    // integer comparison also places the partial dates.
    return date->year * 10000 + date->month * 100 + date->day;
}

} // namespace

int CompareNewestFirst(QStringView A, QStringView B)
{
    const std::optional<int> a = dayKey(A);
    const std::optional<int> b = dayKey(B);
    if (a && b)
        return *a > *b ? -1 : (*a < *b ? 1 : 0);
    if (a || b)
        return a ? -1 : 1;
    return 0;
}

} // namespace modShared
