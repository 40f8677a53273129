/*
 * Builds a lookup request from the component's properties, sends it and hands back the first line
 * of the reply, or an empty string for an empty reply. Optional settings are sent only when set,
 * and the flag bits become a string of letters. The whole reply also goes through
 * ReadReplySections, after Errors has been cleared of earlier calls.
 */
#include "broker/fileman/TFMFindOne.h"

#include "broker/TzvRPCB.h"

namespace zv {

QString TFMFindOne::MissingProperty() const
{
    // Unlike the base check, this one does not ask for an IENS, which BuildFindParams sends only
    // when given.
    if (FileNumber.isEmpty())
        return QStringLiteral(" File Number");
    if (Value.isEmpty())
        return QStringLiteral(" Value");
    return {};
}

QString TFMFindOne::FindIEN()
{
    Errors.clear();
    CheckBroker();
    CheckProperties();
    broker().RemoteProcedure = QStringLiteral("DDR FIND1");
    broker().RPCVersion = QStringLiteral("1");
    BuildFindParams();
    broker().Call();
    const QStringList lines = broker().Results();
    const QString result = lines.isEmpty() ? QString() : lines.first();
    ReadReplySections(lines);
    return result;
}

void TFMFindOne::BuildFindParams()
{
    TParamItem &p = broker().Params()[0];
    p.SetValue({QStringLiteral("FILE")}, FileNumber);
    p.SetValue({QStringLiteral("VALUE")}, Value);
    if (!IENS().isEmpty())
        p.SetValue({QStringLiteral("IENS")}, IENS());
    // For example, fnfAllowNumeric with fnfOnlyExact, 1 + 4 = 5, gives "AO".
    QString flags;
    if (FinderFlags & fnfAllowNumeric)
        flags += QLatin1Char('A');
    if (FinderFlags & fnfMultipleIndex)
        flags += QLatin1Char('M');
    if (FinderFlags & fnfOnlyExact)
        flags += QLatin1Char('O');
    if (FinderFlags & fnfQuickLookup)
        flags += QLatin1Char('Q');
    if (FinderFlags & fnfXactMatch)
        flags += QLatin1Char('X');
    if (!flags.isEmpty())
        p.SetValue({QStringLiteral("FLAGS")}, flags);
    if (!Screen.isEmpty())
        p.SetValue({QStringLiteral("SCREEN")}, Screen);
    if (!FMIndex.isEmpty())
        p.SetValue({QStringLiteral("XREF")}, FMIndex);
    if (FindOneOptions & foRecall)
        p.SetValue({QStringLiteral("OPTIONS")}, QStringLiteral("R"));
}

} // namespace zv
