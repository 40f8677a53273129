/*
 * Lists the current patient's lab orders and fetches the detail of a chosen one. StartLoad begins
 * the asynchronous call, FormatItem arranges the columns, and LoadDetail reads the id from the raw
 * line.
 */
#include "components/JOVLabOrders/TLabOrders.h"

#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"

namespace JOVLabOrders {

void TLabOrders::Initialize()
{
    SetUp(QStringLiteral("Lab Orders"), QStringLiteral("JOVLabOrders.chm"), {QStringLiteral("Lab Order"), QStringLiteral("Status"), QStringLiteral("Date")}, 1);
    setHelpKeyword(QStringLiteral("Lab_Orders"));
    setDetailTitle(QStringLiteral("Lab Order Detail"));
    setWindowTitle(QStringLiteral("Lab Orders"));
    TzvCoverX::Initialize();
}

QString TLabOrders::FormatItem(const QString &Line)
{
    if (zv::Piece(Line, u'^', 1).isEmpty())
        return {};
    // The server sends the date before the status, the columns want it last: "7^CBC^date^status"
    // becomes "CBC^status^date".
    return zv::Piece(Line, u'^', 2) + QLatin1Char('^') + zv::Piece(Line, u'^', 4) + QLatin1Char('^')
           + DateOf(zv::Piece(Line, u'^', 3));
}

zv::RpcHandle TLabOrders::StartLoad()
{
    return zv::CallRPCAsync(QStringLiteral("JOVOLRCV LIST"), {DFN()}, sessionSink());
}

void TLabOrders::LoadDetail(int Index)
{
    // The server takes the order's id twice.
    const QString id = zv::Piece(ItemLine(Index), u'^', 1);
    // A row without an id has no detail to ask for.
    if (!id.isEmpty())
        LoadDetailLines(QStringLiteral("JOVOLRCV DETAIL"), {DFN(), id, id});
}

} // namespace JOVLabOrders
