#include "Objects/tavRepHist/FormDates.h"

#include "Objects/shared/SharedText.h"

namespace KEPtavRepHist {

std::optional<QDate> DateOfText(const QString &Text)
{
    const std::optional<qint64> key = modShared::DateTextKey(Text);
    if (!key)
        return std::nullopt;
    return QDate::fromJulianDay(*key / 86400);
}

} // namespace KEPtavRepHist
