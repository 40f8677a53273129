/*
 * Builds the refusal argument, its length set by which optional pieces are present.
 */
#include "Objects/shared/records/RefusalSaveArgs.h"

#include "Objects/shared/ArgumentText.h"

namespace modShared {

QString RefusalSaveArgs::text() const
{
    // A reason alone still makes eight pieces: the provider goes out empty at 7, keeping the
    // reason at 8.
    const int count = reason ? 8 : provider ? 7 : 6;
    return JoinArgumentPieces(
        {refusalIen, typeName, itemIen, dfn, refusedDate, comment, provider.value_or(QString()), reason.value_or(QString())},
        count);
}

} // namespace modShared
