#pragma once

#include "common/host/ILYS_Encounter.h"
#include "platform/com/Unknown.h"

#include <QString>

#include <memory>

namespace modShared {

bool PrepareEncounter(int Mode);

// The host's encounter as the library holds it. The host's Prepare may ask the user (it may
// let them choose a visit) and so is a door; it is reached only through PrepareEncounter,
// which opens that door. Every other member of the encounter is here as on the interface.
class HostEncounterRef
{
public:
    // What the library asks of the encounter directly.
    class Members
    {
    public:
        double VisitDate() const { return m_object->VisitDate(); }
        int LocationIEN() const { return m_object->LocationIEN(); }
        QString VisitCategory() const { return m_object->VisitCategory(); }
        int VisitIEN() const { return m_object->VisitIEN(); }
        void SetVisitIEN(int VisitIEN) const { m_object->SetVisitIEN(VisitIEN); }
        bool Inpatient() const { return m_object->Inpatient(); }
        int DiagnosisSaveValue() const { return m_object->DiagnosisSaveValue(); }

    private:
        friend class HostEncounterRef;
        std::shared_ptr<zv::ILYS_Encounter> m_object;
    };

    HostEncounterRef &operator=(std::shared_ptr<zv::ILYS_Encounter> Object);
    void reset();
    explicit operator bool() const { return bool(m_members.m_object); }
    // As on a pointer: only while this holds an encounter.
    const Members *operator->() const { return &m_members; }
    // The object itself, for its event connection and to tell it apart; not for Prepare.
    operator zv::com::UnknownPtr() const;

private:
    friend bool PrepareEncounter(int Mode);
    zv::ILYS_Encounter *object() const { return m_members.m_object.get(); }

    Members m_members;
};

} // namespace modShared
