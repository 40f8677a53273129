#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace KEPtavRepHist {

// The date a date box's text (or a stored date text) reads, whatever its form; nullopt for none.
std::optional<QDate> DateOfText(const QString &Text);

} // namespace KEPtavRepHist
