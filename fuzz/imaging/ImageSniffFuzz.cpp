// Feeds arbitrary bytes to the type sniffing and the record texts: a type is only named for
// data at least as long as its signature, and a FileMan date text that is no date gives an
// empty text with ok false.

#include "fuzz/common/FuzzInput.h"

#include "imaging/frames/ImageRecordText.h"
#include "imaging/graphics/GraphicUtils.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zvImaging70::StartupGDIPlus();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString type = zvImaging70::IdentifyMimeType(bytes);
    // The shortest signature is two bytes (BMP's "BM").
    if (!type.isEmpty() && size < 2)
        abort();
    if (type == QLatin1String("application/pdf") && !bytes.startsWith("%PDF-"))
        abort();
    FuzzInput input(data, size);
    bool ok = true;
    const QString text = zvImaging70::FMDateTimeText(input.text(), &ok);
    if (!ok && !text.isEmpty())
        abort();
    zvImaging70::ExtensionOfMimeType(input.text());
    return 0;
}
