#pragma once

#include "common/mstrings/TaggedValue.h"
#include "common/zvCommonExport.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <climits>

namespace zv {

// Field ("piece") routines for the server's M strings. Pieces count from 1; a delimiter of
// several characters is matched as a whole, left to right, without overlap.

// Stands for an omitted Last: the range is First..First.
inline constexpr int PieceOmitted = INT_MIN;
// Pass as Last to take everything up to the end of the text.
inline constexpr int PieceToEnd = INT_MAX;

// Pieces First..Last with the delimiters between them; empty for an empty text or delimiter,
// First below 1, Last below First or First beyond the last piece.
ZV_COMMON_EXPORT QString Piece(QStringView text, QStringView delimiter, int first,
                               int last = PieceOmitted);
ZV_COMMON_EXPORT QString Piece(QStringView text, QChar delimiter, int first,
                               int last = PieceOmitted);
// The same pieces as a view into `text`, for walking large replies without copying.
ZV_COMMON_EXPORT QStringView PieceView(QStringView text, QStringView delimiter, int first,
                                       int last = PieceOmitted);
ZV_COMMON_EXPORT QStringView PieceView(QStringView text, QChar delimiter, int first,
                                       int last = PieceOmitted);

// 0 for an empty delimiter, 1 for an empty text, else 1 + the occurrences of the delimiter.
ZV_COMMON_EXPORT int PieceCount(QStringView text, QStringView delimiter);
ZV_COMMON_EXPORT int PieceCount(QStringView text, QChar delimiter);

// Replaces pieces First..Last of `text` by `value`, creating missing pieces empty.
ZV_COMMON_EXPORT void SetPiece(QString &text, QStringView delimiter, QStringView value,
                               int first, int last = PieceOmitted);

// Each character found in `from` becomes the character at the same place in `to`, or is
// deleted when `to` is shorter.
ZV_COMMON_EXPORT QString Xlate(QStringView text, QStringView from, QStringView to);
ZV_COMMON_EXPORT QString RepeatStr(QStringView text, int count);

// Subscript text: every value in double quotes (inner quotes doubled), joined by commas.
// Throws zv::Error("Null subscript") for a value whose text is empty.
ZV_COMMON_EXPORT QString BuildSubscript(const TaggedValueList &values);
// The same from a comma text; empty items are kept and quoted.
ZV_COMMON_EXPORT QString BuildSubscript(QStringView commaText);

// Index (from 0) of the first line whose piece PieceNumber equals `value`; -1 when none.
ZV_COMMON_EXPORT int IndexOfPiece(QStringView value, QStringView delimiter,
                                  const QStringList &lines, int pieceNumber, bool caseSensitive);
// Sorts lines by piece PieceNumber in the locale's collation; not stable.
ZV_COMMON_EXPORT void SortByPiece(QStringList &lines, QChar delimiter, int pieceNumber,
                                  bool caseSensitive);

} // namespace zv
