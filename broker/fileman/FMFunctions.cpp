/*
 * Helpers for FileMan requests and replies: they complete an IENS, refuse empty arguments and take
 * one help entry from a list of reply lines.
 */
#include "broker/fileman/FMFunctions.h"

#include "broker/fileman/FMExceptions.h"
#include "broker/fileman/TFMHelpObj.h"
#include "common/mstrings/MFunctions.h"

namespace zv {

QString NormalizeIENS(const QString &iens)
{
    if (iens.isEmpty() || iens.contains(QLatin1Char(',')))
        return iens;
    return iens + QLatin1Char(',');
}

bool RequireParam(const QString &value)
{
    if (value.isEmpty())
        throw ENullParam(QStringLiteral("Required parameter is null."));
    return true;
}

void ReadHelpEntry(const QStringList &lines, int &index, TFMHelpObj &entry)
{
    if (index < 0 || index >= lines.size())
        return;
    const QString &header = lines.at(index++);
    entry.FileNumber = Piece(header, QLatin1Char('^'), 1);
    entry.FieldNumber = Piece(header, QLatin1Char('^'), 2);
    const int count = Piece(header, QLatin1Char('^'), 4).toInt();
    // The size test stops a count larger than the lines left. With a count of 2 and both lines
    // present, index ends 3 past where it began.
    for (int k = 0; k < count && index < lines.size(); ++k)
        entry.HelpLines << lines.at(index++);
}

} // namespace zv
