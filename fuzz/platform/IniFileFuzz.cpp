// Feeds arbitrary bytes to the INI reader, then runs every query and an edit over the result:
// nothing may crash, and a document written back must read back to the same sections.

#include "platform/Error.h"
#include "platform/settings/IniDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using zv::settings::IniDocument;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniDocument doc = IniDocument::parse(bytes);

    const QStringList sections = doc.sectionNames();
    for (const QString &section : sections) {
        for (const auto &entry : doc.entries(section)) {
            if (doc.value(section, entry.key) != entry.value)
                std::abort();
        }
    }

    // The serialised form parses to the same content.
    const IniDocument again = IniDocument::parse(doc.toBytes());
    if (again.sectionNames() != sections || again.byteOrderMarks() != doc.byteOrderMarks())
        std::abort();
    for (const QString &section : sections) {
        if (again.entries(section) != doc.entries(section))
            std::abort();
    }

    // An edit reads back as written, or is refused for a name the format cannot carry.
    const QString section = sections.isEmpty() ? QStringLiteral("S") : sections.first();
    const QStringList keys = doc.keys(section);
    const QString key = keys.isEmpty() ? QStringLiteral("k") : keys.last();
    const QString value = QString::fromUtf8(bytes.first(std::min<qsizetype>(bytes.size(), 16)));
    try {
        doc.setValue(section, key, value);
        if (IniDocument::parse(doc.toBytes()).value(section, key) != value)
            std::abort();
    } catch (const zv::Error &) {
    }
    doc.removeKey(section, key);
    if (doc.value(section, key).has_value())
        std::abort();
    doc.removeSection(section);
    if (doc.hasSection(section))
        std::abort();
    return 0;
}
