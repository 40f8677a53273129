// The shared services' readers of server replies and user text on arbitrary input: fields,
// error codes, dates, and the argument-text sanitiser.

#include "fuzz/common/FuzzInput.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "common/mstrings/MFunctions.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const int n = in.smallInt(-2, 12);
    const QString delimiter = in.text();
    const QString text = in.text();
    const QString other = in.text();

    // Both field readers agree wherever both are defined.
    const QString piece = modShared::GetPiece(text, delimiter, n);
    if (!delimiter.isEmpty() && n >= 1 && text != delimiter && text.contains(delimiter)
        && piece != zv::Piece(text, delimiter, n))
        std::abort();
    if (modShared::RPCErrorCode(text) < 0)
        std::abort();
    const QString date = modShared::FMDateToText(text, n % 2 == 0);
    if (!date.isEmpty() && date.size() != 10 && date.size() != 16)
        std::abort();
    const int order = modShared::CompareDateText(text, other);
    if (order != -modShared::CompareDateText(other, text))
        std::abort();
    if (!modShared::IsArgumentTextClean(modShared::SanitizeArgumentText(text)))
        std::abort();
    modShared::Translate(text, delimiter, other);
    modShared::ToLongDefault(text, 0);
    return 0;
}
