#pragma once

#include "common/zvCommonExport.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

namespace zv {

enum TVersionPiece { vpMajor, vpMinor, vpRelease, vpBuild };

// Four unsigned 32-bit parts; 0.0.0.0 means no version.
struct TVersion
{
    std::array<quint32, 4> parts{};

    quint32 &operator[](int i) { return parts[size_t(i)]; }
    quint32 operator[](int i) const { return parts[size_t(i)]; }
    bool isNull() const { return parts == std::array<quint32, 4>{}; }
    friend bool operator==(const TVersion &, const TVersion &) = default;
};

// 1 when v1 > v2, -1 when v1 < v2, 0 when equal up to depth.
ZV_COMMON_EXPORT int CompareVersions(const TVersion &v1, const TVersion &v2, TVersionPiece depth = vpBuild);
// Part i is the whole number of dotted piece i + 1 (0 when not a number), for i up to depth;
// the parts after depth are those of start.
ZV_COMMON_EXPORT TVersion StrToVersion(const QString &text, TVersionPiece depth = vpBuild,
                                       const TVersion &start = {});
// The parts up to depth joined by ".", trailing zero parts dropped; empty for 0.0.0.0.
ZV_COMMON_EXPORT QString VersionToStr(const TVersion &version, TVersionPiece depth = vpBuild);
// The version of the first "ZVFILEVERSION=" marker followed by a digit in bytes.
ZV_COMMON_EXPORT std::optional<TVersion> FindVersionStamp(QByteArrayView bytes);
// The version the build stamped into the file (a "ZVFILEVERSION=" marker); without one, the
// version made of the file's last-write date in UTC; 0.0.0.0 for an empty name or a file
// that cannot be read.
ZV_COMMON_EXPORT TVersion GetFileVersion(const QString &fileName);

} // namespace zv
