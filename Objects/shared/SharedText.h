#pragma once

#include "platform/com/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Text, list-argument and date helpers of the shared data-entry services.
namespace modShared {

// The N-th field (from 1) of Text at Delimiter (which may be several characters long).
QString GetPiece(const QString &Text, const QString &Delimiter, int N);
// For each character of FromChars in turn, its occurrences become the character at the same
// place in ToChars, or are removed when ToChars is shorter.
QString Translate(const QString &Text, const QString &FromChars, const QString &ToChars);
// The values as one array argument (bounds 0..n-1).
zv::com::Variant ToVariantArray(const QList<zv::com::Variant> &Values);
bool StartsWith(const QString &Text, const QString &Prefix, bool CaseSensitive);
// Text with its N-th piece (from 1) at the one-character Delimiter replaced by Value, padded
// with delimiters first when it has fewer pieces ("" is one empty piece); N <= 0 changes nothing.
void ReplacePiece(QString &Text, const QString &Delimiter, qint16 N, const QString &Value);
// Equal texts when the case of letters is ignored.
bool EqualsNoCase(const QString &A, const QString &B);
// The last characters of Text equal Suffix (an empty Suffix always does); MatchCase false
// ignores the case of letters.
bool EndsWith(const QString &Text, const QString &Suffix, bool MatchCase);
// Case-blind (ASCII) substring test.
bool Contains(const QString &Text, const QString &Find);
int ToLongDefault(const QString &Text, int Default);
int CompareLongs(int A, int B);
// Min when Value is below Min, else Max when it is above Max, else Value.
qint16 Clamp(qint16 Value, qint16 Min, qint16 Max);
// Dates compare as dates, texts that are no dates sort first and compare without case.
int CompareDateText(const QString &A, const QString &B);
// The date CompareDateText reads in a text, as seconds from the start of the Julian calendar
// (so a sort can read each text once); nullopt for a text that is no date.
std::optional<qint64> DateTextKey(const QString &Text);
// "mm/dd/yyyy" or "mm/dd/yyyy hh:mm" of a FileMan date or an external date text; "" otherwise.
QString FMDateToText(const QString &Value, bool WithTime);
// The FileMan date of a date text ("mm/dd/yyyy", optionally with a time), in its shortest
// decimal form ("3200815.143"); "" for an empty text or a year not after 1700. A text that is
// no date is reported ("modShared", "DateToFMDate") and gives "".
QString DateToFMDate(const QString &DateText, bool WithTime);

// Proper case of a server text, also after the join characters "," "-" ";" ":" and "."
// ("SMITH-JONES,MARY" gives "Smith-Jones,Mary"); only white space and NUL start a word
// otherwise, and the spacing stays as it was.
QString ProperCaseJoined(const QString &Text);

// Occurrences of Delimiter plus one, counted left to right without overlap; 0 for an empty
// Text or Delimiter. Raises zv::Error when the count does not fit.
qint16 CountPieces(const QString &Text, const QString &Delimiter);
// Text split at Delimiter (an empty Text has no pieces), padded with empty elements up to
// index MinUpper.
QStringList SplitMin(const QString &Text, const QString &Delimiter, int MinUpper);

} // namespace modShared
