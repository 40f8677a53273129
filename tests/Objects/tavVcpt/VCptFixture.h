#pragma once

#include "../SharedFixture.h"

#include "Objects/shared/forms/FormText.h"
#include "Objects/tavVcpt/tavVCPT.h"
#include "platform/grid/Grid.h"
#include "testkit/host/DiagnosisAnswers.h"
#include "testkit/host/ServiceAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QLabel>
#include <QLocale>
#include <QToolButton>

#include <memory>
#include <optional>

// Patient 7 at visit 123 with user 9 (provider and edit key held), the visit's server
// answering by name, and a control made on demand whose entry form openers only record
// what they were given.
class VCptFixture : public SharedFixture
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        host.patient()->setDFN(7);
        host.encounter()->setVisitIEN(123);
        host.user()->setHandle(9);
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
    KepTavVCPT::tavVCPT &makeControl(bool show = true)
    {
        control = std::make_unique<KepTavVCPT::tavVCPT>();
        control->Initialize();
        control->setProcedureFormOpeners(
            [this](QWidget *owner, bool principal) {
                EXPECT_EQ(owner, control.get());
                added << principal;
            },
            [this](QWidget *owner, const KepTavVCPT::VCptRecord &row, const KepTavVCPT::CodeSetFlags &flags) {
                EXPECT_EQ(owner, control.get());
                edited = row;
                editFlags = flags;
            });
        if (show)
            control->Show();
        return *control;
    }

    // A service line: V CPT IEN, code, name, narrative, Prim, and pieces given by number.
    static QString service(const char *vcpt, const char *code, const char *name, const char *narrative,
                           const char *prim, const QHash<int, QString> &more = {})
    {
        QHash<int, QString> pieces{{1, QStringLiteral("12/15/2026")},
                                   {3, QStringLiteral("MAIN CLINIC")},
                                   {4, QString::fromLatin1(code)},
                                   {5, QString::fromLatin1(name)},
                                   {6, QString::fromLatin1(narrative)},
                                   {8, QString::fromLatin1(prim)},
                                   {11, QString::fromLatin1(vcpt)},
                                   {12, QStringLiteral("123")},
                                   {14, QStringLiteral("1")},
                                   {15, QStringLiteral("DOCTOR,ONE")},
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
            out << control->fgData->textMatrix(row, KepTavVCPT::tavVCPT::ColVCptIen);
        return out;
    }
    int rowOf(const char *vcpt) const
    {
        return control->fgData->findRow(QString::fromLatin1(vcpt), KepTavVCPT::tavVCPT::ColVCptIen);
    }
    int loads() const { return visit.countOf(QStringLiteral("TAVVCPT GET")); }
    // Enabled: Add, Edit, Delete, View Visit Detail, Web References.
    QString enabling() const
    {
        QString out;
        for (int i = 0; i < 3; ++i)
            out += control->mnuCmd[i]->isEnabled() ? u'1' : u'0';
        out += control->mnuVisitDetail->isEnabled() ? u'1' : u'0';
        out += control->mnuVisitProcedure7->isEnabled() ? u'1' : u'0';
        return out;
    }

    zv::testkit::VisitFixture visit{session()};
    zv::testkit::DiagnosisAnswers diagnoses{visit};
    zv::testkit::ServiceAnswers server{visit};
    std::unique_ptr<KepTavVCPT::tavVCPT> control;
    QList<bool> added; // VisitHasPrincipal of each Add that reached the form
    std::optional<KepTavVCPT::VCptRecord> edited;
    KepTavVCPT::CodeSetFlags editFlags;
};
