/*
 * Builds the save text of a transaction code; of its pieces only the code is listed as a field,
 * the others being keys or a flag.
 */
#include "Objects/shared/records/VTcSaveArgs.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/records/VCptSaveArgs.h"

namespace modShared {

QString VTcSaveArgs::text(Length length) const
{
    return JoinArgumentPieces({visitEntry, codeIen, visitIen, dfn, noDuplicates}, length);
}

zv::SentFields VTcSaveArgs::sentFields() const
{
    zv::SentFields sent;
    sent.add(vcptField::code, codeIen);
    return sent;
}

} // namespace modShared
