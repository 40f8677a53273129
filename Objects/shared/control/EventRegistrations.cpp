/*
 * Registers server event names with the host session for one shared sink. The list of names it
 * registered decides what a later removal touches, so a name it never added is left alone.
 */
#include "Objects/shared/control/EventRegistrations.h"

#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "common/host/ILYS_SessionEvents.h"

#include <utility>

namespace modShared {

const QString RefreshEvent = QStringLiteral("REFRESH");

EventRegistrations::EventRegistrations(std::shared_ptr<zv::ILYS_SessionEvents> Sink)
    : m_sink(std::move(Sink))
{
}

EventRegistrations::~EventRegistrations() = default;

void EventRegistrations::add(const QString &Name)
{
    if (!HostSession || m_names.contains(Name))
        return;
    HostSession->RegisterEvent(Name, m_sink);
    // Listed only after the session call returned: a registration that threw is not taken for a
    // live one.
    m_names << Name;
}

void EventRegistrations::remove(const QString &Name)
{
    if (!m_names.contains(Name))
        return;
    // A name the session failed to drop stays listed, so a later try unregisters it still.
    if (HostSession)
        HostSession->UnregisterEvent(Name, m_sink);
    m_names.removeOne(Name);
}

void EventRegistrations::removeAll()
{
    // Walks a copy, because remove() shortens m_names while the loop runs.
    for (const QString &name : QStringList(m_names)) {
        try {
            remove(name);
        } catch (...) {
        }
    }
    m_names.clear();
}

bool IsRefreshEvent(const QString &EventType)
{
    return StartsWith(EventType, RefreshEvent, false);
}

} // namespace modShared
