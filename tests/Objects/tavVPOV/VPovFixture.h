#pragma once

#include "../VisitGridFixture.h"

#include "Objects/tavVPOV/tavVPOV.h"
#include "platform/com/OleDate.h"
#include "testkit/FakeClock.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/host/DiagnosisAnswers.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QScrollBar>

// The patient (a woman born 4 March 1960) at an ambulatory visit of 15 December 2026, the
// visit's diagnoses answered by name, the built date control registered, and a visit
// diagnosis control made on demand. The clock and the server read 15 December 2026.
class VPovFixture : public VisitGridFixture<KepTavVPOV::tavVPOV, KepTavVPOV::tavVPOV::ColVpovIen>
{
protected:
    void SetUp() override
    {
        zv::testkit::registerDateControl();
        host.patient()->setSex(QStringLiteral("F"));
        host.patient()->setDOB(zv::com::toOleDate(QDateTime(QDate(1960, 3, 4), QTime())));
        host.encounter()->setVisitCategory(QStringLiteral("A"));
        host.encounter()->setVisitDate(zv::com::toOleDate(QDateTime(QDate(2026, 12, 15), QTime(9, 0))));
        host.user()->setName(QStringLiteral("DEMO,USER"));
        host.site()->setFacilityIEN(500);
        session().setServerNow(zv::com::toOleDate(QDateTime(QDate(2026, 12, 15), QTime(10, 30))));
        VisitGridFixture::SetUp();
        visit.on(QStringLiteral("TAVPROB GET"), [this](const zv::testkit::FakeCall &) { return zv::testkit::FakeReply::list(problems); });
    }

    // A diagnosis line: VPOV IEN, code, name, narrative, priority, ICD IEN (visit 123).
    static QString diagnosis(const char *vpov, const char *code, const char *name, const char *narrative,
                             const char *priority, const char *icdIen, const char *locked = "")
    {
        return zv::testkit::DiagnosisAnswers::record({{1, QString::fromLatin1(vpov)},
                                                      {5, QString::fromLatin1(code)},
                                                      {6, QString::fromLatin1(name)},
                                                      {7, QString::fromLatin1(narrative)},
                                                      {16, QString::fromLatin1(priority)},
                                                      {17, QString::fromLatin1(icdIen)},
                                                      {19, QStringLiteral("123")},
                                                      {20, QString::fromLatin1(locked)}});
    }

    // Enabled: Add, Edit, Delete, Problem List, Visit Detail, Education, Web References.
    QString enabling() const override
    {
        QString out;
        for (int i : {0, 1, 2, 5, 7, 8, 10})
            out += control->mnuCmd[i]->isEnabled() ? u'1' : u'0';
        return out;
    }

    zv::testkit::FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 30))};
    zv::testkit::DiagnosisAnswers server{visit};
    QStringList problems; // the patient's problem list ("TAVPROB GET" lines)
};
