#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace zv {
class ILYS_SessionEvents;
}

namespace modShared {

// The server event names a control has registered with the host session for its sink, each
// once, so that a name can be dropped again and none is left behind when the control ends.
class EventRegistrations
{
public:
    explicit EventRegistrations(std::shared_ptr<zv::ILYS_SessionEvents> Sink);
    ~EventRegistrations();

    // Registers Name unless it is registered already; without a host session, nothing.
    void add(const QString &Name);
    // Unregisters Name when this registered it.
    void remove(const QString &Name);
    // Unregisters every name, each on its own: one that fails keeps none of the others.
    void removeAll();

    const QStringList &names() const { return m_names; }
    const std::shared_ptr<zv::ILYS_SessionEvents> &sink() const { return m_sink; }

private:
    std::shared_ptr<zv::ILYS_SessionEvents> m_sink;
    QStringList m_names;
};

// Every control reloads on "REFRESH" and on any name beginning with it, in any letter case.
extern const QString RefreshEvent;
bool IsRefreshEvent(const QString &EventType);

} // namespace modShared
