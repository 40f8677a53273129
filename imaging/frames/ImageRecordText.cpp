#include "imaging/frames/ImageRecordText.h"

#include "common/dates/DateFunctions.h"

#include <QLocale>

namespace zvImaging70 {

QString FMDateTimeText(const QString &FMDate, bool *ok)
{
    const zv::TDateTime value = zv::FMDateStrToDate(FMDate);
    const bool valid = !FMDate.trimmed().isEmpty() && value != zv::NULLDATE;
    if (ok)
        *ok = valid;
    if (!valid)
        return {};
    // The stored time as written: as a local time it would be looked up in the time zone (a
    // file check for each tile painted), and one inside a daylight-saving gap would be none.
    return QLocale().toString(value.toQDateTime(Qt::UTC), QLocale::ShortFormat);
}

QString ExtensionOfMimeType(const QString &MimeType)
{
    static const std::pair<const char *, const char *> types[] = {
        {"image/jpeg", "jpg"}, {"image/png", "png"}, {"image/gif", "gif"},
        {"image/bmp", "bmp"},  {"image/tiff", "tif"}, {"application/pdf", "pdf"},
    };
    for (const auto &[type, extension] : types) {
        if (MimeType == QLatin1String(type))
            return QString::fromLatin1(extension);
    }
    return {};
}

} // namespace zvImaging70
