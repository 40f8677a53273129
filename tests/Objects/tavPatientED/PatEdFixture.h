#pragma once

#include "../forms/FormsFixture.h"

#include "Objects/tavPatientED/tavPatEd.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/host/FakeEducationRecords.h"

#include <QAction>
#include <QLocale>
#include <QPushButton>

#include <memory>

// The fake host of patient 7 at visit 456 (location 12) with user 9, its education list
// answered, the built date control registered, and a control made on demand.
class PatEdFixture : public FormsFixture
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        zv::testkit::registerDateControl();
        FormsFixture::SetUp();
        host.patient()->setDFN(7);
        host.encounter()->setVisitIEN(456);
        host.encounter()->setLocationIEN(12);
        host.encounter()->setVisitCategory(QStringLiteral("A"));
        host.user()->setHandle(9);
        host.user()->setName(QStringLiteral("DEMO,USER"));
        zv::testkit::education::answerRoad(session(), zv::testkit::education::threeEvents());
    }

    void TearDown() override
    {
        if (control)
            control->Terminate();
        control.reset();
        FormsFixture::TearDown();
    }

    // Initialize and, unless told not to, Show, as the container runs them.
    KepTavPatientED::tavPatEd &makeControl(bool show = true)
    {
        control = std::make_unique<KepTavPatientED::tavPatEd>();
        control->Initialize();
        if (show)
            control->Show();
        return *control;
    }

    int loads() const { return int(host.session()->callsOf(QStringLiteral("TAVVPED GET")).size()); }
    // The VPED IENs of the rows, top to bottom.
    QStringList keys() const
    {
        QStringList out;
        for (int row = 1; row < control->fgData->rows(); ++row)
            out << control->fgData->textMatrix(row, KepTavPatientED::tavPatEd::ColVpedIen);
        return out;
    }
    int rowOf(const char *vped) const
    {
        return control->fgData->findRow(QString::fromLatin1(vped), KepTavPatientED::tavPatEd::ColVpedIen);
    }
    // Enabled states of Add, Edit, Delete, Show Standard, Visit Detail, Web References.
    QString enabling() const
    {
        QString out;
        for (QPushButton *b : control->cmd)
            out += b->isEnabled() ? u'1' : u'0';
        out += control->cmdStandard->isEnabled() ? u'1' : u'0';
        out += control->mnuVisitDetail->isEnabled() ? u'1' : u'0';
        out += control->mnuWebRef->isEnabled() ? u'1' : u'0';
        return out;
    }

    std::unique_ptr<KepTavPatientED::tavPatEd> control;
};
