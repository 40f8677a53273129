#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace KEPtavRepHist {

// The date a date box's text (or a stored date text) reads, whatever its form; nullopt for none.
std::optional<QDate> DateOfText(const QString &Text);
// The same with the time of day the text holds (midnight when none); FileMan dates too.
std::optional<QDateTime> DateTimeOfText(const QString &Text);
// The day of a stored date piece: the part before its first "|", a FileMan date or a date
// text, with or without a time; nullopt when that reads as no date.
std::optional<QDate> StoredDay(const QString &Piece);
// That day as a date box shows it (MM/DD/YYYY), "" when the piece reads as no date.
QString StoredDayText(const QString &Piece);

} // namespace KEPtavRepHist
