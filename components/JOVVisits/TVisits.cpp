/*
 * Lists the current patient's appointments and visits and reloads them when a server event
 * arrives. Each load first makes sure that the event subscription belongs to the patient being
 * loaded, then starts the list RPC. m_eventName records the one subscription held, and unsubscribe
 * gives it up before a new one is made and when the view goes away.
 */
#include "components/JOVVisits/TVisits.h"

#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"

namespace JOVVisits {

TVisits::~TVisits()
{
    unsubscribe();
}

void TVisits::Initialize()
{
    SetUp(QStringLiteral("Appointments/Visits"), QStringLiteral("JOVVisits.chm"),
          {QStringLiteral("Appointment/Visit"), QStringLiteral("Date"), QStringLiteral("Status")}, -2);
    setHelpKeyword(QStringLiteral("_Appointments_and_Visits"));
    setDetailTitle(QStringLiteral("Appointment/Visit Detail"));
    setWindowTitle(QStringLiteral("Visits"));
    TzvCoverX::Initialize();
}

void TVisits::EventCallback(const QString &, const QString &)
{
    UpdateDisplay();
}

// Piece 1, the id, is left out of the row; LoadDetail takes it from the item's own line instead.
QString TVisits::FormatItem(const QString &Line)
{
    return zv::Piece(Line, u'^', 2) + QLatin1Char('^') + DateOf(zv::Piece(Line, u'^', 3)) + QLatin1Char('^')
           + zv::Piece(Line, u'^', 4);
}

zv::RpcHandle TVisits::StartLoad()
{
    const int dfn = DFN();
    // The subscription follows the patient.
    const QString name = QStringLiteral("TKC.%1.VST").arg(dfn);
    // For DFN 42 the name is "TKC.42.VST", so reloading the same patient keeps the subscription.
    // The name is stored only after RegisterEvent returns; if that throws, the field stays empty
    // and the next load tries again.
    if (name != m_eventName) {
        unsubscribe();
        zv::zvSession()->RegisterEvent(name, sessionSink());
        m_eventName = name;
    }
    return zv::CallRPCAsync(QStringLiteral("JOVOENCV LIST"), {dfn}, sessionSink());
}

void TVisits::LoadDetail(int Index)
{
    const QString id = zv::Piece(ItemLine(Index), u'^', 1);
    if (!id.isEmpty())
        LoadDetailLines(QStringLiteral("JOVOENCV DETAIL"), {DFN(), id});
}

void TVisits::DestroyEvent()
{
    TzvCoverX::DestroyEvent();
    unsubscribe();
}

void TVisits::unsubscribe()
{
    // Emptying the field first makes a second call harmless, as happens when the destructor
    // follows DestroyEvent.
    const QString name = std::exchange(m_eventName, QString());
    if (name.isEmpty())
        return;
    try {
        zv::zvSession()->UnregisterEvent(name, sessionSink());
    } catch (...) {
    }
}

} // namespace JOVVisits
