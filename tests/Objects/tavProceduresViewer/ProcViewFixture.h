#pragma once

#include "../SharedFixture.h"
#include "../forms/FakeDateControl.h"

#include "Objects/tavProceduresViewer/tavProcView.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "testkit/host/ServiceAnswers.h"
#include "testkit/host/SuperBillAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLocale>
#include <QPushButton>

#include <memory>

// Patient 42 (born 06/15/1960) at visit 456 with user 9 (provider and edit key held), the
// server answering by name (historical services, super-bills, user parameters), the server's
// day 03/01/2024, a stand-in date control, and a control made on demand.
class ProcViewFixture : public SharedFixture
{
protected:
    using tavProcView = KepTavProceduresViewer::tavProcView;

    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        host.patient()->setDFN(42);
        host.patient()->setDOB(zv::com::toOleDate(QDateTime(QDate(1960, 6, 15), QTime())));
        host.encounter()->setVisitIEN(456);
        host.user()->setHandle(9);
        session().setServerNow(zv::com::toOleDate(QDateTime(QDate(2024, 3, 1), QTime(9, 30))));
        SharedFixture::SetUp();
        bills.bills = {{5, QStringLiteral("GENERAL CLINIC"), true, true,
                        {QStringLiteral("99213^99213^OFFICE VISIT EST^^^^"), QStringLiteral("71020^71020^CHEST X-RAY^CHEST 2 VIEWS^^^"),
                         QStringLiteral("85025^85025^CBC^^^^")}},
                       {6, QStringLiteral("IMMUNIZATIONS"), true, true, {QStringLiteral("90658^90658^FLU VACCINE^^^^")}}};
        bills.install(visit);
    }

    void TearDown() override
    {
        if (control)
            control->Terminate();
        control.reset();
        SharedFixture::TearDown();
    }

    // Initialize and, unless told not to, Show, as the container runs them.
    tavProcView &makeControl(bool show = true)
    {
        control = std::make_unique<tavProcView>();
        control->Initialize();
        if (show)
            control->Show();
        return *control;
    }

    // A service line: V CPT IEN, visit date, code, name, narrative, visit IEN, and pieces by number.
    static QString service(const char *vcpt, const char *date, const char *code, const char *name, const char *narrative,
                           const char *visitIen, const QHash<int, QString> &more = {})
    {
        QHash<int, QString> pieces{{1, QString::fromLatin1(date)},      {3, QStringLiteral("MAIN CLINIC")},
                                   {4, QString::fromLatin1(code)},      {5, QString::fromLatin1(name)},
                                   {6, QString::fromLatin1(narrative)}, {11, QString::fromLatin1(vcpt)},
                                   {12, QString::fromLatin1(visitIen)}, {13, QString::fromLatin1(code)},
                                   {14, QStringLiteral("1")},           {18, QStringLiteral("0")},
                                   {19, QStringLiteral("V CPT")}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            pieces.insert(it.key(), it.value());
        return zv::testkit::ServiceAnswers::record(pieces);
    }

    // The V CPT IENs of the rows, top to bottom.
    QStringList keys() const
    {
        QStringList out;
        for (int row = 1; row < control->fgData->rows(); ++row)
            out << control->fgData->textMatrix(row, tavProcView::ColVCptIen);
        return out;
    }
    int rowOf(const char *vcpt) const
    {
        return control->fgData->findRow(QString::fromLatin1(vcpt), tavProcView::ColVCptIen);
    }
    void select(const char *vcpt) { control->fgData->setRow(rowOf(vcpt)); }
    int loads() const { return visit.countOf(QStringLiteral("TAVVCPT GET")); }
    // Enabled: Add, Delete, Add to Current Visit, View Visit Detail; the menu follows.
    QString enabling() const
    {
        QString out;
        out += control->cmd[tavProcView::CmdAdd]->isEnabled() ? u'1' : u'0';
        out += control->cmd[tavProcView::CmdDelete]->isEnabled() ? u'1' : u'0';
        out += control->cmdAddProcedure->isEnabled() ? u'1' : u'0';
        out += control->mnuVisitDetail->isEnabled() ? u'1' : u'0';
        EXPECT_EQ(control->mnuCmd[tavProcView::CmdAdd]->isEnabled(), control->cmd[tavProcView::CmdAdd]->isEnabled());
        EXPECT_EQ(control->mnuCmd[tavProcView::CmdDelete]->isEnabled(), control->cmd[tavProcView::CmdDelete]->isEnabled());
        EXPECT_EQ(control->mnuAddProcedure->isEnabled(), control->cmdAddProcedure->isEnabled());
        return out;
    }

    FakeDateClass dates;
    zv::testkit::VisitFixture visit{session()};
    zv::testkit::ServiceAnswers server{visit};
    zv::testkit::SuperBillAnswers bills;
    std::unique_ptr<tavProcView> control;
};
