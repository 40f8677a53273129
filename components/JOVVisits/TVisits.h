#pragma once

#include "components/zvActiveForms/TzvCoverX.h"

namespace JOVVisits {

// The cover sheet's appointments and visits of the current patient; it reloads when the
// server posts a change of the patient's visits.
class TVisits : public zvActiveForms::TzvCoverX
{
    Q_OBJECT
public:
    ~TVisits() override;

    void Initialize() override;
    void EventCallback(const QString &EventType, const QString &EventStub) override;

    // The server event the view is subscribed to ("TKC.<DFN>.VST"); empty when none.
    QString EventName() const { return m_eventName; }

protected:
    QString FormatItem(const QString &Line) override;
    zv::RpcHandle StartLoad() override;
    void LoadDetail(int Index) override;
    void DestroyEvent() override;

private:
    void unsubscribe();

    QString m_eventName;
};

} // namespace JOVVisits
