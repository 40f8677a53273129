/*
 * Answers a control's questions from the visit record m_current points to, so a change of visit
 * shows at the next call. Listeners join through the connection point, which tells a new one
 * Committed later, from the event loop.
 */
#include "host/DemoEncounter.h"

#include "platform/com/OleDate.h"

#include <QTimer>

namespace zvDemoHost {

double DemoEncounter::VisitDate()
{
    return zv::com::toOleDate(m_current->when());
}

int DemoEncounter::LocationIEN()
{
    return m_current->locationIen;
}

QString DemoEncounter::VisitCategory()
{
    return m_current->category;
}

bool DemoEncounter::Prepare(int Mode)
{
    Q_UNUSED(Mode);
    return VisitIEN() > 0;
}

int DemoEncounter::VisitIEN()
{
    return m_current->ien;
}

quint32 DemoEncounter::CommittedOnAdvise::advise(const zv::com::UnknownPtr &sink)
{
    const quint32 cookie = ConnectionPoint::advise(sink);
    const std::weak_ptr<CommittedOnAdvise> self = std::dynamic_pointer_cast<CommittedOnAdvise>(shared_from_this());
    const std::weak_ptr<zv::ILYS_EncounterEvents> listener = std::dynamic_pointer_cast<zv::ILYS_EncounterEvents>(sink);
    // Both are held weakly, so the pending call keeps neither alive and is dropped if either is
    // gone.
    QTimer::singleShot(0, [self, listener] {
        const auto point = self.lock();
        const auto events = listener.lock();
        if (!point || !events)
            return;
        bool listening = false;
        // A sink that unadvised before the timer fired may still be alive, so its membership is
        // checked by address.
        point->forEach([&](zv::ILYS_EncounterEvents &s) { listening = listening || &s == events.get(); });
        if (listening)
            events->Committed();
    });
    return cookie;
}

std::shared_ptr<zv::com::IConnectionPoint> DemoEncounter::findConnectionPoint(const QUuid &iid)
{
    return iid == zv::ILYS_EncounterEvents::iid() ? m_events : nullptr;
}

} // namespace zvDemoHost
