#include "Objects/shared/control/ContextEventNames.h"

#include "Objects/shared/control/EventRegistrations.h"
#include "Objects/shared/SharedText.h"

namespace modShared {

ContextEventNames::ContextEventNames(EventRegistrations &Registrations, const QString &Stem,
                                     const QStringList &Types, ZeroRule Zero)
    : m_registrations(Registrations)
    , m_stem(Stem)
    , m_types(Types)
    , m_zero(Zero)
{
}

void ContextEventNames::follow(int Number)
{
    m_number = Number;
    // A name that fails to unregister leaves the old names held, to be dropped by the next call.
    for (const QString &name : m_names)
        m_registrations.remove(name);
    m_names.clear();
    m_prefix = Number != 0 || m_zero == NamesForZero ? m_stem + QString::number(Number) + QLatin1Char('.') : QString();
    if (m_prefix.isEmpty())
        return;
    for (const QString &type : m_types)
        m_names << m_prefix + type;
    for (const QString &name : m_names)
        m_registrations.add(name);
}

bool ContextEventNames::followChange(int Number)
{
    if (Number == m_number)
        return false;
    follow(Number);
    return true;
}

bool ContextEventNames::isName(const QString &EventType) const
{
    return m_names.contains(EventType);
}

bool ContextEventNames::hasPrefix(const QString &EventType) const
{
    // StartsWith takes an empty prefix as matching everything.
    return !m_prefix.isEmpty() && StartsWith(EventType, m_prefix, false);
}

} // namespace modShared
