#include "components/JOVReminders/TReminders.h"

#include "Objects/shared/control/ControlSinks.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"

namespace JOVReminders {

TReminders::TReminders()
    : m_encounterSink(std::make_shared<modShared::EncounterSink<TReminders>>(this))
{
}

TReminders::~TReminders() = default;

void TReminders::Initialize()
{
    SetUp(QStringLiteral("Reminders"), QStringLiteral("JOVReminders.chm"),
          {QStringLiteral("Reminder"), QStringLiteral("Date")}, 1);
    setDetailTitle(QStringLiteral("Reminder Detail"));
    setWindowTitle(QStringLiteral("Reminders"));
    // A host without encounter events still shows the reminders; they follow the patient.
    try {
        m_encounterEvents.connect(zv::zvEncounter(), m_encounterSink);
    } catch (...) {
    }
    TzvCoverX::Initialize();
}

void TReminders::EncounterCommitted()
{
    UpdateDisplay();
}

QString TReminders::FormatItem(const QString &Line)
{
    // A due text ("DUE NOW") stands where there is no date.
    const QString due = zv::Piece(Line, u'^', 3);
    const QString date = DateOf(due);
    return zv::Piece(Line, u'^', 2) + QLatin1Char('^') + (date.isEmpty() ? due : date);
}

QString TReminders::LoadKey()
{
    // The reminders due depend on the encounter's location too.
    return TzvCoverX::LoadKey() + QLatin1Char('^') + QString::number(zv::zvEncounter()->LocationIEN());
}

zv::RpcHandle TReminders::StartLoad()
{
    return zv::CallRPCAsync(QStringLiteral("JOVORMCV LIST"), {DFN(), zv::zvEncounter()->LocationIEN()},
                            sessionSink());
}

void TReminders::LoadDetail(int Index)
{
    const QString id = zv::Piece(ItemLine(Index), u'^', 1);
    if (!id.isEmpty())
        LoadDetailLines(QStringLiteral("JOVORMCV DETAIL"), {DFN(), id});
}

void TReminders::DestroyEvent()
{
    TzvCoverX::DestroyEvent();
    m_encounterEvents.disconnect();
}

} // namespace JOVReminders
