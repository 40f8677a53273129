/*
 * Prepares the ground on which the procedures viewer's tests run. SetUp fixes the patient and the
 * day before the base fixture's own SetUp runs, then installs two super-bills on the faked visit.
 * Tests build service lines with service() and read the state of the control's commands back
 * through enabling(). Both answer objects work on the visit inherited from the base, so calls made
 * by the control and by its forms meet the same fake server.
 */
#pragma once

#include "../PatientGridFixture.h"

#include "Objects/tavProceduresViewer/tavProcView.h"
#include "platform/com/OleDate.h"
#include "testkit/host/ServiceAnswers.h"
#include "testkit/host/SuperBillAnswers.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>

// The patient born 06/15/1960, the user holding the provider and edit keys, the server
// answering historical services, super-bills and user parameters by name, and the server's
// day 03/01/2024.
class ProcViewFixture : public PatientGridFixture<KepTavProceduresViewer::tavProcView>
{
protected:
    using tavProcView = KepTavProceduresViewer::tavProcView;

    ProcViewFixture()
        : PatientGridFixture(QStringLiteral("TAVVCPT GET"))
    {
    }

    void SetUp() override
    {
        host.patient()->setDOB(zv::com::toOleDate(QDateTime(QDate(1960, 6, 15), QTime())));
        session().setServerNow(zv::com::toOleDate(QDateTime(QDate(2024, 3, 1), QTime(9, 30))));
        PatientGridFixture::SetUp();
        // Each item is caret-separated; its fourth piece, when filled, is the caption shown in
        // place of the third, so 71020 appears as "Chest 2 Views".
        bills.bills = {{5, QStringLiteral("GENERAL CLINIC"), true, true,
                        {QStringLiteral("99213^99213^OFFICE VISIT EST^^^^"), QStringLiteral("71020^71020^CHEST X-RAY^CHEST 2 VIEWS^^^"),
                         QStringLiteral("85025^85025^CBC^^^^")}},
                       {6, QStringLiteral("IMMUNIZATIONS"), true, true, {QStringLiteral("90658^90658^FLU VACCINE^^^^")}}};
        bills.install(visit);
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
        // QHash::insert replaces the value under an existing key, so a test can override a default
        // such as piece 3 as well as add a new piece.
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            pieces.insert(it.key(), it.value());
        return zv::testkit::ServiceAnswers::record(pieces);
    }

    // Enabled: Add, Delete, Add to Current Visit, View Visit Detail; the menu follows. Edit
    // is never shown.
    QString enabling() const
    {
        // One character for each command in the order above: "1000" means that Add alone is
        // enabled.
        QString out;
        out += control->cmd[tavProcView::CmdAdd]->isEnabled() ? u'1' : u'0';
        out += control->cmd[tavProcView::CmdDelete]->isEnabled() ? u'1' : u'0';
        out += control->cmdAddProcedure->isEnabled() ? u'1' : u'0';
        out += control->mnuVisitDetail->isEnabled() ? u'1' : u'0';
        // These expectations do not stop the helper, so a menu out of step with its button fails
        // the test and the string still comes back.
        EXPECT_EQ(control->mnuCmd[tavProcView::CmdAdd]->isEnabled(), control->cmd[tavProcView::CmdAdd]->isEnabled());
        EXPECT_EQ(control->mnuCmd[tavProcView::CmdDelete]->isEnabled(), control->cmd[tavProcView::CmdDelete]->isEnabled());
        EXPECT_EQ(control->mnuAddProcedure->isEnabled(), control->cmdAddProcedure->isEnabled());
        return out;
    }

    zv::testkit::ServiceAnswers server{visit};
    zv::testkit::SuperBillAnswers bills;
};
