/*
 * Lists the current patient's consult orders and fetches the detail of a chosen one. StartLoad
 * begins the asynchronous call, FormatItem cuts the shown columns from a server line, and
 * LoadDetail goes back to the raw line for the order id.
 */
#include "components/JOVConsultOrders/TConsultOrders.h"

#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"

namespace JOVConsultOrders {

void TConsultOrders::Initialize()
{
    SetUp(QStringLiteral("Consult Orders"), QStringLiteral("JOVConsultOrders.chm"), {QStringLiteral("Service"), QStringLiteral("Date"), QStringLiteral("Status")}, 1);
    setDetailTitle(QStringLiteral("Consult Order Detail"));
    setWindowTitle(QStringLiteral("Consult Orders"));
    TzvCoverX::Initialize();
}

// Pieces 2 to 4 already match the column order: "17^A^B^C" gives "A^B^C".
QString TConsultOrders::FormatItem(const QString &Line)
{
    // The date as the server sends it.
    return zv::Piece(Line, u'^', 2, 4);
}

zv::RpcHandle TConsultOrders::StartLoad()
{
    return zv::CallRPCAsync(QStringLiteral("JOVOCNCV LIST"), {DFN()}, sessionSink());
}

void TConsultOrders::LoadDetail(int Index)
{
    const QString id = zv::Piece(ItemLine(Index), u'^', 1);
    if (!id.isEmpty())
        LoadDetailLines(QStringLiteral("JOVOCNCV DETAIL"), {DFN(), id});
}

} // namespace JOVConsultOrders
