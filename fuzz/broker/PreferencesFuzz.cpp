// Feeds arbitrary key texts to the reading of the sign-on preferences (position, size,
// colour, font, alignment); every value read must stay within its bounds.

#include "broker/signon/TBrokerProp.h"
#include "platform/text/WireCodec.h"

#include <QList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Five texts separated by NULs, in the order of the keys.
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    static const QStringList keys = {QStringLiteral("SignonPosition"), QStringLiteral("SignonSize"),
                                     QStringLiteral("SignonColor"), QStringLiteral("SignonFont"),
                                     QStringLiteral("SignonAlign")};
    const auto read = [&](const QString &key) {
        const qsizetype i = keys.indexOf(key);
        return i >= 0 && i < parts.size() ? zv::text::fromWire(parts.at(i)) : QString();
    };
    zv::TBrokerProp prefs;
    const QColor fallback(1, 2, 3);
    zv::ReadPreferences(prefs, read, fallback);
    if (prefs.PositionMode < 0 || prefs.PositionMode > 2 || prefs.SizeMode < 0 || prefs.SizeMode > 3)
        abort();
    if (prefs.Alignment < 0 || prefs.Alignment > 2 || prefs.FontStyle > 15 || !prefs.Color.isValid())
        abort();
    // A colour's text form reads back as the same colour.
    if (zv::TextToColor(zv::ColorToText(prefs.Color)) != prefs.Color)
        abort();
    (void)zv::TextToColor(read(QStringLiteral("SignonColor")));
    return 0;
}
