#pragma once

#include "../SharedFixture.h"

#include "Objects/tavVPOV/tavVPOV.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "testkit/FakeClock.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/host/DiagnosisAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QAction>
#include <QGroupBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QLocale>
#include <QPushButton>

#include <memory>

// Patient 7 at visit 123 with user 9 (provider and edit key held), the visit's server
// answering by name, the built date control registered, and a control made on demand.
// The clock and the server read 15 December 2026.
class VPovFixture : public SharedFixture
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        zv::testkit::registerDateControl();
        host.patient()->setDFN(7);
        host.patient()->setSex(QStringLiteral("F"));
        host.patient()->setDOB(zv::com::toOleDate(QDateTime(QDate(1960, 3, 4), QTime())));
        host.encounter()->setVisitIEN(123);
        host.encounter()->setVisitCategory(QStringLiteral("A"));
        host.encounter()->setVisitDate(zv::com::toOleDate(QDateTime(QDate(2026, 12, 15), QTime(9, 0))));
        host.user()->setHandle(9);
        host.user()->setName(QStringLiteral("DEMO,USER"));
        host.site()->setFacilityIEN(500);
        session().setServerNow(zv::com::toOleDate(QDateTime(QDate(2026, 12, 15), QTime(10, 30))));
        SharedFixture::SetUp();
    }

    void TearDown() override
    {
        if (control)
            control->Terminate();
        control.reset();
        SharedFixture::TearDown();
    }

    // Initialize and, unless told not to, Show, as the container runs them.
    KepTavVPOV::tavVPOV &makeControl(bool show = true)
    {
        control = std::make_unique<KepTavVPOV::tavVPOV>();
        control->Initialize();
        if (show)
            control->Show();
        return *control;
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

    // The VPOV IENs of the rows, top to bottom.
    QStringList keys() const
    {
        QStringList out;
        for (int row = 1; row < control->fgData->rows(); ++row)
            out << control->fgData->textMatrix(row, KepTavVPOV::tavVPOV::ColVpovIen);
        return out;
    }
    int rowOf(const char *vpov) const
    {
        return control->fgData->findRow(QString::fromLatin1(vpov), KepTavVPOV::tavVPOV::ColVpovIen);
    }
    // Enabled: Add, Edit, Delete, Problem List, Visit Detail, Education, Web References.
    QString enabling() const
    {
        QString out;
        for (int i : {0, 1, 2, 5, 7, 8, 10})
            out += control->mnuCmd[i]->isEnabled() ? u'1' : u'0';
        return out;
    }

    zv::testkit::FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 30))};
    zv::testkit::VisitFixture visit{session()};
    zv::testkit::DiagnosisAnswers server{visit};
    std::unique_ptr<KepTavVPOV::tavVPOV> control;
};
