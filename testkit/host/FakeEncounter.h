#pragma once

#include "common/host/ILYS_Encounter.h"
#include "common/host/ILYS_EncounterEvents.h"
#include "testkit/host/FakeContextEvents.h"

#include <QHash>
#include <QList>

#include <functional>

namespace zv::testkit {

// The host's encounter as a test sets it. Prepare answers per mode (true unless set). Prepare
// is a question the host puts (it may let the user pick a visit), so a test can run a step
// inside it, as ScriptedPrompts::during() does for a box.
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
    // Runs step inside the next Prepare of mode (AnyMode: of any mode), before it answers; the
    // events the step posted are delivered before Prepare returns, as the host's own event
    // loop would. Each step runs once; Prepares the step itself causes take no step.
    static constexpr int AnyMode = -1;
    void duringPrepare(std::function<void()> step, int mode = AnyMode);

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
    QList<std::pair<int, std::function<void()>>> m_prepareSteps;
    bool m_inPrepareStep = false;
};

} // namespace zv::testkit
