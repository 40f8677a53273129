/*
 * Cuts and zero-pads entry text, keeping no state.
 */
#include "Objects/tavZvDate/modMain.h"

#include "common/mstrings/MFunctions.h"

namespace KepTavZvDate {

QString GetPiece(const QString &Text, const QString &Delimiter, int N)
{
    return zv::Piece(Text, Delimiter, N);
}

QString PadZeros(const QString &Text, int Length)
{
    // Length 2 turns "7" into "07"; longer text comes back uncut.
    return Text.size() >= Length ? Text : QString(Length - Text.size(), QLatin1Char('0')) + Text;
}

} // namespace KepTavZvDate
