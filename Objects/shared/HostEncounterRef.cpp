/*
 * Sets, clears and hands out the encounter pointer behind the wrapper, sharing its ownership with
 * whoever else holds the object.
 */
#include "Objects/shared/HostEncounterRef.h"

#include <utility>

namespace modShared {

HostEncounterRef &HostEncounterRef::operator=(std::shared_ptr<zv::ILYS_Encounter> Object)
{
    m_members.m_object = std::move(Object);
    return *this;
}

void HostEncounterRef::reset()
{
    m_members.m_object.reset();
}

HostEncounterRef::operator zv::com::UnknownPtr() const
{
    return m_members.m_object;
}

} // namespace modShared
