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

} // namespace KEPtavRepHist
