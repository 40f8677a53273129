#include "Objects/shared/records/VTcSaveArgs.h"

#include "Objects/shared/ArgumentText.h"

namespace modShared {

QString VTcSaveArgs::text(Length length) const
{
    return JoinArgumentPieces({visitEntry, codeIen, visitIen, dfn, noDuplicates}, length);
}

} // namespace modShared
