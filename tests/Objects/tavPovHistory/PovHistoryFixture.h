#pragma once

#include "../SharedFixture.h"

#include "Objects/tavPovHistory/tavPovHistory.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "testkit/host/DiagnosisAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QLocale>
#include <QPushButton>

#include <memory>

// Patient 7 at visit 123 with user 9 (provider and edit keys held), the server answering by
// name with four earlier diagnoses of the patient, one of them of the active visit, and a
// control made on demand.
class PovHistoryFixture : public SharedFixture
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        host.patient()->setDFN(7);
        host.encounter()->setVisitIEN(123);
        host.user()->setHandle(9);
        host.site()->setFacilityIEN(500);
        session().setServerNow(zv::com::toOleDate(QDateTime(QDate(2026, 12, 15), QTime(10, 30))));
        SharedFixture::SetUp();
        server.recent = {recent("61", "11/02/2026", "250.00", "DIABETES MELLITUS", "Diabetes", "301", "77", "03/14/2019"),
                         recent("62", "10/01/2026", "401.9", "HYPERTENSION NOS", "High blood pressure", "302", "88"),
                         recent("63", "12/15/2026", "786.2", "COUGH", "Cough", "123", "13"),
                         recent("64", "09/12/2025", "477.9", "ALLERGIC RHINITIS", "Hay fever", "303", "99")};
        visit.on(QStringLiteral("TAVPROB GET"), [this](const zv::testkit::FakeCall &) { return zv::testkit::FakeReply::list(problems); });
    }

    void TearDown() override
    {
        if (control)
            control->Terminate();
        control.reset();
        SharedFixture::TearDown();
    }

    // A "TAVVPOV RECENT" line of facility "MAIN CLINIC".
    static QString recent(const char *pov, const char *date, const char *code, const char *name, const char *narrative,
                          const char *visitIen, const char *icdIen, const char *onset = "")
    {
        return QStringList{QString::fromLatin1(date), QString(), QStringLiteral("MAIN CLINIC"), QString::fromLatin1(code),
                           QString::fromLatin1(name), QString::fromLatin1(narrative), QString::fromLatin1(pov),
                           QString::fromLatin1(visitIen), QString::fromLatin1(icdIen), QString(), QString::fromLatin1(onset)}
            .join(u'^');
    }

    // Initialize and, unless told not to, Show, as the container runs them.
    KepTavPovHistory::tavPovHistory &makeControl(bool show = true)
    {
        control = std::make_unique<KepTavPovHistory::tavPovHistory>();
        control->Initialize();
        if (show)
            control->Show();
        return *control;
    }

    int loads() const { return visit.countOf(QStringLiteral("TAVVPOV RECENT")); }
    // The POV IENs of the rows, top to bottom.
    QStringList keys() const
    {
        QStringList out;
        for (int row = 1; row < control->fgData->rows(); ++row)
            out << control->fgData->textMatrix(row, KepTavPovHistory::tavPovHistory::ColPovIen);
        return out;
    }
    int rowOf(const char *pov) const
    {
        return control->fgData->findRow(QString::fromLatin1(pov), KepTavPovHistory::tavPovHistory::ColPovIen);
    }
    // The first becomes the current row, the others are added to the selection.
    void select(std::initializer_list<const char *> povs)
    {
        control->fgData->setRow(rowOf(*povs.begin()));
        for (const char *pov : povs)
            control->fgData->setRowSelected(rowOf(pov), true);
    }
    // Enabled: Set as Current POV, Add to Problem List, View Visit Detail, and the two buttons.
    QString enabling() const
    {
        QString out;
        for (int i : {2, 3, 5})
            out += control->mnuHistPov[i]->isEnabled() ? u'1' : u'0';
        out += control->cmdAddPov->isEnabled() ? u'1' : u'0';
        out += control->cmdAddPL->isEnabled() ? u'1' : u'0';
        return out;
    }
    static void deliverEvents() { QCoreApplication::processEvents(); }

    zv::testkit::VisitFixture visit{session()};
    zv::testkit::DiagnosisAnswers server{visit};
    QStringList problems; // the patient's problem list ("TAVPROB GET" lines)
    std::unique_ptr<KepTavPovHistory::tavPovHistory> control;
};
