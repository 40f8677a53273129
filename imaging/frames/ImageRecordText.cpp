#include "imaging/frames/ImageRecordText.h"

#include "common/dates/DateFunctions.h"
#include "common/dates/LocaleDateTimeText.h"

#include <QLocale>

#include <memory>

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
    // A list writes hundreds of these: the locale's format is read once.
    thread_local std::unique_ptr<zv::LocaleDateTimeText> texts;
    const QLocale locale;
    if (!texts || texts->locale() != locale)
        texts = std::make_unique<zv::LocaleDateTimeText>(locale);
    return texts->text(value.toQDateTime(Qt::UTC));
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
