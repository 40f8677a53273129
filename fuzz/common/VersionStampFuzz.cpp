// The version-stamp scan over arbitrary file contents, and the version texts it reads: a stamp
// found is the one written, and written again it is found again.

#include "common/update/FileVersion.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<zv::TVersion> stamp = zv::FindVersionStamp(bytes);
    if (stamp && !bytes.contains("ZVFILEVERSION="))
        std::abort();
    if (stamp && !stamp->isNull()) {
        const QString text = zv::VersionToStr(*stamp);
        const QByteArray again = QByteArray("\x7f" "ELF junk ZVFILEVERSION=") + text.toLatin1() + '\0';
        if (zv::FindVersionStamp(again) != stamp)
            std::abort();
        if (zv::CompareVersions(zv::StrToVersion(text), *stamp) != 0)
            std::abort();
    }

    // Version texts as the object registry reads them from the server.
    const QString text = QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 80)));
    for (int depth = zv::vpMajor; depth <= zv::vpBuild; ++depth) {
        const auto piece = zv::TVersionPiece(depth);
        const zv::TVersion v = zv::StrToVersion(text, piece);
        if (zv::CompareVersions(v, v, piece) != 0)
            std::abort();
        if (zv::CompareVersions(zv::StrToVersion(zv::VersionToStr(v, piece), piece), v, piece) != 0)
            std::abort();
    }
    return 0;
}
