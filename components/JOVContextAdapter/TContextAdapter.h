#pragma once

#include "common/components/IContextAdapter.h"
#include "common/host/ILYS_PatientEvents.h"
#include "common/host/ILYS_UserEvents.h"
#include "components/zvActiveForms/LiveObjects.h"

namespace JOVContextAdapter {

// The patient's and the user's change notices, each to its own handler (the two interfaces
// name their members alike).
class PatientEventsPart : public zv::ILYS_PatientEvents
{
public:
    QString Pending(bool) override { return {}; }
    void Committed() override { PatientCommitted(); }
    void Canceled() override {}

protected:
    virtual void PatientCommitted() = 0;
};

class UserEventsPart : public zv::ILYS_UserEvents
{
public:
    QString Pending(bool) override { return {}; }
    void Committed() override { UserCommitted(); }
    void Canceled() override {}

protected:
    virtual void UserCommitted() = 0;
};

// Tells the other applications of the desktop session of the workstation's context: "BEG"
// with the user when it is made, "XPT" with each patient committed, "END" when the user
// signs off. Each event goes out twice, with the domain first.
class TContextAdapter : public zv::IContextAdapter, public PatientEventsPart, public UserEventsPart
{
public:
    TContextAdapter();
    ~TContextAdapter() override;

    void NotifyOtherApps(const QString &AppEvent, const QString &AppData) override;

    QString windowHandle() const { return m_window; }

protected:
    void PatientCommitted() override;
    void UserCommitted() override;

private:
    QString m_window;
    zvActiveForms::LiveObject m_live;
};

} // namespace JOVContextAdapter
