/*
 * Keeps empty or non-numeric text from passing for Diagnosis, code 0.
 */
#include "Objects/tavItems/forms/TypeID.h"

namespace KepTavItems {

int TypeIDValue(const QString &Piece)
{
    bool ok = false;
    const int value = Piece.trimmed().toInt(&ok);
    return ok ? value : -1;
}

} // namespace KepTavItems
