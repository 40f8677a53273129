#pragma once

#include "components/zvActiveForms/TzvButtonX.h"

#include <QStringList>

#include <memory>

namespace zv {
class ILYS_PatientEvents;
}

namespace JOVPtDetail {

// The patient detail button: a report on the current patient (from RPCName) in one modeless
// window, shown again rather than fetched again while it is open; a patient change closes it.
class TPtDetail : public zvActiveForms::TzvButtonX
{
    Q_OBJECT
public:
    TPtDetail();
    ~TPtDetail() override;

    void Initialize() override;

    QString RPCName() const { return m_rpcName; }
    void setRPCName(const QString &value) { m_rpcName = value; }
    QString Title() const { return m_title; }
    void setTitle(const QString &value) { m_title = value; }
    bool AllowPrint() const { return m_allowPrint; }
    void setAllowPrint(bool value) { m_allowPrint = value; }
    // The open report window; 0 when none.
    int reportWindow() const { return m_reportWindow; }

    void PatientCommitted() { PatientChanged(); }

protected:
    void ButtonClick() override;
    void DestroyEvent() override;

private:
    void PatientChanged();
    void release();

    QString m_rpcName;
    QString m_title;
    bool m_allowPrint = false;
    int m_reportWindow = 0;
    QStringList m_work;
    std::shared_ptr<zv::ILYS_PatientEvents> m_patientSink;
    bool m_registered = false;
};

} // namespace JOVPtDetail
