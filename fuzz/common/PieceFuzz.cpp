// Piece, PieceCount and SetPiece on arbitrary texts, delimiters and ranges.

#include "FuzzInput.h"

#include "common/mstrings/MFunctions.h"

#include <cstdlib>

// Cuts the input into a piece range and three texts, then aborts when the piece functions disagree
// with one another on them; input that runs out gives the lowest numbers and empty texts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const int first = in.smallInt(-3, 12);
    const int lastKind = in.smallInt(0, 3);
    // Read even when lastKind leaves it unused, so the delimiter starts at the fourth byte for
    // every kind.
    const int lastValue = in.smallInt(-3, 12);
    const int last = lastKind == 0 ? zv::PieceOmitted : lastKind == 1 ? zv::PieceToEnd : lastValue;
    const QString delimiter = in.text();
    const QString value = in.text();
    const QString text = in.text();

    const QStringView view = zv::PieceView(text, delimiter, first, last);
    if (!view.isEmpty() && (view.data() < text.constData() || view.data() + view.size() > text.constData() + text.size()))
        std::abort();
    if (zv::Piece(text, delimiter, first, last) != view)
        std::abort();
    const int count = zv::PieceCount(text, delimiter);
    if (!delimiter.isEmpty() && !text.isEmpty() && zv::Piece(text, delimiter, 1, zv::PieceToEnd) != text)
        std::abort();

    QString changed = text;
    // With delimiter "::", value "a:" set before another piece gives "a:::", whose first "::"
    // comes right after "a"; so the check below leaves out values holding even the delimiter's
    // first character.
    zv::SetPiece(changed, delimiter, value, first, last);
    // A single piece set where the value holds no delimiter reads back as the value.
    if (!delimiter.isEmpty() && first >= 1 && last == zv::PieceOmitted && !value.contains(delimiter)
        && !value.contains(delimiter.front()) && !text.contains(delimiter.front())
        && zv::Piece(changed, delimiter, first) != value)
        std::abort();
    (void)count;
    zv::Xlate(text, delimiter, value);
    return 0;
}
