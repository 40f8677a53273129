// Grid tab-text files from arbitrary bytes: decoding, reading into rows and writing back.
// Nothing may crash; every row read has a cell; what is written reads back to the same rows
// and writes the same text again. (A grid widget is left out: measuring text in rare scripts
// makes the font library leak, which would hide everything else.)

#include "platform/grid/TabText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = zv::grid::decodeTextFile(bytes);

    const QList<QStringList> rows = zv::grid::fromTabText(text);
    for (const QStringList &row : rows) {
        if (row.isEmpty())
            std::abort();
    }
    const QString written = zv::grid::toTabText(rows);
    if (zv::grid::fromTabText(written) != rows)
        std::abort();
    if (zv::grid::toTabText(zv::grid::fromTabText(written)) != written)
        std::abort();
    // A saved file read back: the same rows.
    if (zv::grid::fromTabText(zv::grid::decodeTextFile(written.toUtf8())) != rows && !written.startsWith(QChar(0xFEFF)))
        std::abort();
    return 0;
}
