/*
 * Reads a FileMan date text as a number and formats it in the C locale; the two public forms
 * differ only in padding the day.
 */
#include "imaging/capture/CaptureDates.h"

#include "common/dates/DateFunctions.h"
#include "controls/dates/DateRoutines.h"

namespace zvImaging70 {

namespace {

QString formatted(const char *format, const QString &fmDate)
{
    bool ok = false;
    const double value = fmDate.trimmed().toDouble(&ok);
    // Empty, non-numeric, zero and negative input gives an empty text.
    if (!ok || value <= 0)
        return {};
    return zv::FormatFMDateTime(QString::fromLatin1(format), value, QLocale::c());
}

} // namespace

QString CaptureDateText(const QString &FMDate)
{
    return formatted("mmm dd,yyyy", FMDate);
}

QString CaptureShortDateText(const QString &FMDate)
{
    return formatted("mmm d,yyyy", FMDate);
}

} // namespace zvImaging70
