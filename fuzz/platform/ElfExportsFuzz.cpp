// Feeds arbitrary bytes to the reader that tells a component library from other files without
// loading it: it reads headers and tables whose offsets and sizes come from the file, and must
// neither crash nor read outside the image, whatever they say.

#include "platform/com/ElfExports.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // An exact copy, so the sanitizer sees a read one byte past the image.
    char *copy = new char[size ? size : 1];
    if (size)
        std::memcpy(copy, data, size);
    const QByteArrayView image(copy, qsizetype(size));
    zv::com::elfExportedFunction(image, "zvComRegisterClasses");
    zv::com::elfExportedFunction(image, "");
    delete[] copy;
    return 0;
}
