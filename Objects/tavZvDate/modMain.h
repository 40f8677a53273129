#pragma once

#include <QString>

// Text helpers of the date entry control.
namespace KepTavZvDate {

// Date and time parts of an entry are separated by one blank.
inline const QString kBlank = QStringLiteral(" ");

// The N-th piece (from 1) of Text split at Delimiter; Text itself for N = 1 when it holds
// no Delimiter; empty when Text is the Delimiter or has fewer than N pieces.
QString GetPiece(const QString &Text, const QString &Delimiter, int N);
// Text with zeros in front until it is at least Length characters long.
QString PadZeros(const QString &Text, int Length);

} // namespace KepTavZvDate
