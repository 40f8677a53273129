#pragma once

#include "components/zvActiveForms/TzvCoverX.h"
#include "platform/com/EventConnection.h"

#include <memory>

namespace zv {
class ILYS_EncounterEvents;
}

namespace JOVReminders {

// The cover sheet's clinical reminders of the current patient at the encounter's location;
// an encounter change reloads them as a patient change does.
class TReminders : public zvActiveForms::TzvCoverX
{
    Q_OBJECT
public:
    TReminders();
    ~TReminders() override;

    void Initialize() override;
    void EncounterCommitted();

protected:
    QString FormatItem(const QString &Line) override;
    QString LoadKey() override;
    zv::RpcHandle StartLoad() override;
    void LoadDetail(int Index) override;
    void DestroyEvent() override;

private:
    std::shared_ptr<zv::ILYS_EncounterEvents> m_encounterSink;
    zv::com::EventConnection m_encounterEvents;
};

} // namespace JOVReminders
