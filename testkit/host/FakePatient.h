/*
 * Holds the patient values a test sets and returns them through the host's patient interface. The
 * setters only store: they fire no event, so a test that wants listeners told uses
 * FakeHost::changePatient() or the fire methods of the base class.
 */
#pragma once

#include "common/host/ILYS_Patient.h"
#include "common/host/ILYS_PatientEvents.h"
#include "testkit/host/FakeContextEvents.h"

#include <functional>

namespace zv::testkit {

// The host's patient as a test sets it.
class FakePatient : public ILYS_Patient, public FakeContextEvents<ILYS_PatientEvents>
{
public:
    int DFN() override { return m_dfn; }
    QString PatientName() override { return m_name; }
    QString SSN() override { return m_ssn; }
    double DOB() override { return m_dob; }
    double Age() override { return m_age; }
    QString Sex() override { return m_sex; }
    void SelectPatient() override;

    void setDFN(int dfn) { m_dfn = dfn; }
    void setPatientName(const QString &name) { m_name = name; }
    void setSSN(const QString &ssn) { m_ssn = ssn; }
    // Age is not worked out from this date; a test that needs both to agree sets both.
    void setDOB(double oleDate) { m_dob = oleDate; }
    void setAge(double years) { m_age = years; }
    void setSex(const QString &sex) { m_sex = sex; }
    // Runs in SelectPatient (for instance to set a DFN); counted either way.
    void onSelectPatient(std::function<void()> handler) { m_select = std::move(handler); }
    int selectPatientCount() const { return m_selectCount; }

private:
    int m_dfn = 0;
    QString m_name;
    QString m_ssn;
    double m_dob = 0;
    double m_age = 0;
    QString m_sex;
    // Empty until a test sets it; SelectPatient() then only counts.
    std::function<void()> m_select;
    int m_selectCount = 0;
};

} // namespace zv::testkit
