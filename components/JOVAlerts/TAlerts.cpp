/*
 * Supplies a cover sheet list with the patient's alerts. StartLoad requests the list
 * asynchronously, FormatItem turns a returned line into its display text, and LoadDetail fetches
 * the detail by the identifier in the line's first "^" piece.
 */
#include "components/JOVAlerts/TAlerts.h"

#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"

namespace JOVAlerts {

void TAlerts::Initialize()
{
    SetUp(QStringLiteral("Alerts"), QStringLiteral("JOVAlerts.chm"), {QStringLiteral("Alert")}, 1);
    setDetailTitle(QStringLiteral("Alert Detail"));
    setWindowTitle(QStringLiteral("Alerts"));
    TzvCoverX::Initialize();
}

QString TAlerts::FormatItem(const QString &Line)
{
    // A line without an identifier gives an empty text, as LoadDetail could not ask for its
    // detail.
    if (zv::Piece(Line, u'^', 1).isEmpty())
        return {};
    return zv::Piece(Line, u'^', 2);
}

zv::RpcHandle TAlerts::StartLoad()
{
    return zv::CallRPCAsync(QStringLiteral("JOVOXQCV LIST"), {DFN()}, sessionSink());
}

void TAlerts::LoadDetail(int Index)
{
    const QString id = zv::Piece(ItemLine(Index), u'^', 1);
    if (!id.isEmpty())
        LoadDetailLines(QStringLiteral("JOVOXQCV DETAIL"), {DFN(), id});
}

} // namespace JOVAlerts
