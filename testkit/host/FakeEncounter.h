#pragma once

#include "common/host/ILYS_Encounter.h"
#include "common/host/ILYS_EncounterEvents.h"
#include "testkit/host/FakeContextEvents.h"

#include <QHash>
#include <QList>

namespace zv::testkit {

// The host's encounter as a test sets it. Prepare answers per mode (true unless set).
class FakeEncounter : public ILYS_Encounter, public FakeContextEvents<ILYS_EncounterEvents>
{
public:
    double VisitDate() override { return m_visitDate; }
    int LocationIEN() override { return m_locationIEN; }
    QString VisitCategory() override { return m_visitCategory; }
    bool Prepare(int Mode) override;
    int VisitIEN() override { return m_visitIEN; }
    void SetVisitIEN(int VisitIEN) override;
    bool Inpatient() override { return m_inpatient; }
    int DiagnosisSaveValue() override { return m_diagnosisSaveValue; }

    void setVisitDate(double oleDate) { m_visitDate = oleDate; }
    void setLocationIEN(int ien) { m_locationIEN = ien; }
    void setVisitCategory(const QString &category) { m_visitCategory = category; }
    void setVisitIEN(int ien) { m_visitIEN = ien; }
    void setInpatient(bool inpatient) { m_inpatient = inpatient; }
    void setDiagnosisSaveValue(int value) { m_diagnosisSaveValue = value; }
    void setPrepareResult(int mode, bool ready) { m_prepare.insert(mode, ready); }
    void setPrepareDefault(bool ready) { m_prepareDefault = ready; }

    const QList<int> &prepareCalls() const { return m_prepareCalls; }
    const QList<int> &setVisitIENCalls() const { return m_setVisitCalls; }

private:
    double m_visitDate = 0;
    int m_locationIEN = 0;
    QString m_visitCategory;
    int m_visitIEN = 0;
    bool m_inpatient = false;
    int m_diagnosisSaveValue = 0;
    QHash<int, bool> m_prepare;
    bool m_prepareDefault = true;
    QList<int> m_prepareCalls;
    QList<int> m_setVisitCalls;
};

} // namespace zv::testkit
