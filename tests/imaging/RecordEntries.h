#pragma once

#include <QChar>
#include <QLatin1Char>
#include <QString>
#include <QStringList>

// The entries of a new image record ("MAGGADDIMAGE") as the tests expect them to travel.
namespace capture {

inline const QChar soh(1);

// One entry of a "MAGGADDIMAGE" list as it travels.
inline QString entry(const QString &subscript, const QString &value)
{
    return QLatin1Char('"') + subscript + QLatin1Char('"') + soh + value;
}

// The entries every new image record starts with, for patient 42 and user 9.
inline QStringList common(const QString &proc, const QString &date, const QString &desc)
{
    return {soh + QStringLiteral(".X"),
            entry(QStringLiteral("magDFN"), QStringLiteral("5^42")),
            entry(QStringLiteral("DATETIME"), QStringLiteral("7^NOW")),
            entry(QStringLiteral("DATETIMEPROC"), QStringLiteral("15^") + date),
            entry(QStringLiteral("PROC"), QStringLiteral("6^") + proc),
            entry(QStringLiteral("DESC"), QStringLiteral("10^") + desc),
            entry(QStringLiteral("DUZ"), QStringLiteral("8^9"))};
}

// The entries of one image's record (after the specialty's own).
inline QStringList single(const QString &ext, const QString &group = {})
{
    QStringList out;
    if (!group.isEmpty())
        out << entry(QStringLiteral("GROUP"), QStringLiteral("14^") + group);
    return out << entry(QStringLiteral("OBJTYPE"), QStringLiteral("3^1"))
               << entry(QStringLiteral("FileExt"), QStringLiteral("EXT^") + ext)
               << entry(QStringLiteral("NETLOCABS"), QStringLiteral("ABS^STUFFONLY"));
}

} // namespace capture
