/*
 * Finds, parses, compares and prints four-part versions. GetFileVersion hands a file's bytes to
 * FindVersionStamp, which passes the digits after a marker to StrToVersion; a readable file
 * without a stamp is dated by its last write instead. Input that can't be used ends as zero parts,
 * and no state is kept between calls.
 */
#include "common/update/FileVersion.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstring>

#ifndef ZV_FILE_VERSION
#define ZV_FILE_VERSION "0.0.0.0"
#endif

namespace zv {
namespace {

// The library's own stamp, found by GetFileVersion in the file on disk.
[[gnu::used]] const char kVersionMarker[] = "ZVFILEVERSION=" ZV_FILE_VERSION;

constexpr char kNeedle[] = "ZVFILEVERSION=";
// Less the terminating zero, which does not belong to the search.
constexpr qsizetype kNeedleSize = sizeof(kNeedle) - 1;

bool wholeNumber(QStringView text, quint32 *value)
{
    // Ten digits cover 4294967295 and cannot overflow the 64-bit sum; 4294967296 also has ten and
    // is refused by the range check below.
    if (text.isEmpty() || text.size() > 10)
        return false;
    quint64 v = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + quint64(c.unicode() - u'0');
    }
    if (v > 0xFFFFFFFFull)
        return false;
    *value = quint32(v);
    return true;
}


TVersion fileDateVersion(const QString &fileName)
{
    QFileInfo info(fileName);
    if (!info.exists())
        return {};
    // 5 March 2024, 14:07:09 UTC becomes 2024.3.5.140709, the same in every time zone.
    const QDateTime t = info.lastModified().toUTC();
    TVersion v;
    v[0] = quint32(t.date().year());
    v[1] = quint32(t.date().month());
    v[2] = quint32(t.date().day());
    v[3] = quint32(t.time().hour() * 10000 + t.time().minute() * 100 + t.time().second());
    return v;
}

} // namespace

std::optional<TVersion> FindVersionStamp(QByteArrayView bytes)
{
    // A marker counts only when a digit follows; the needle text in this very code has none.
    const char *p = bytes.data();
    const char *end = bytes.data() + bytes.size();
    while (end - p > kNeedleSize) {
        const void *hit = memmem(p, size_t(end - p), kNeedle, size_t(kNeedleSize));
        if (!hit)
            return std::nullopt;
        const char *v = static_cast<const char *>(hit) + kNeedleSize;
        const char *q = v;
        while (q < end && q - v < 64 && ((*q >= '0' && *q <= '9') || *q == '.'))
            ++q;
        if (q > v && *v >= '0' && *v <= '9')
            return StrToVersion(QString::fromLatin1(v, q - v));
        // Goes on behind the rejected marker, so each round moves forward and the loop ends.
        p = v;
    }
    return std::nullopt;
}

int CompareVersions(const TVersion &v1, const TVersion &v2, TVersionPiece depth)
{
    for (int i = 0; i <= int(depth); ++i) {
        if (v1[i] > v2[i])
            return 1;
        if (v1[i] < v2[i])
            return -1;
    }
    return 0;
}

TVersion StrToVersion(const QString &text, TVersionPiece depth, const TVersion &start)
{
    TVersion v = start;
    const QStringList pieces = text.split(QLatin1Char('.'));
    for (int i = 0; i <= int(depth); ++i) {
        quint32 n = 0;
        // Missing pieces up to depth become 0, not start's part: "7.x" gives 7.0.0.0.
        if (i < pieces.size() && !wholeNumber(pieces.at(i), &n))
            n = 0;
        v[i] = n;
    }
    return v;
}

QString VersionToStr(const TVersion &version, TVersionPiece depth)
{
    int last = int(depth);
    while (last >= 0 && version[last] == 0)
        --last;
    QStringList parts;
    for (int i = 0; i <= last; ++i)
        parts << QString::number(version[i]);
    return parts.join(QLatin1Char('.'));
}

TVersion GetFileVersion(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    if (size > 0) {
        std::optional<TVersion> stamp;
        if (uchar *map = file.map(0, size)) {
            stamp = FindVersionStamp(QByteArrayView(reinterpret_cast<const char *>(map), qsizetype(size)));
            file.unmap(map);
        } else {
            // Reads the whole file when it cannot be mapped.
            stamp = FindVersionStamp(file.readAll());
        }
        if (stamp)
            return *stamp;
    }
    return fileDateVersion(fileName);
}

} // namespace zv
