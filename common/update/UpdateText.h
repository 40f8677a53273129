#pragma once

#include <QLatin1StringView>
#include <QString>

namespace zv::updateText {

// Update flags are letters in either case ("R" and "r" are the same flag).
inline bool hasFlag(const QString &flags, QChar letter)
{
    return flags.contains(letter, Qt::CaseInsensitive);
}

inline bool startsWithNoCase(const QString &text, QLatin1StringView prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace zv::updateText
