#pragma once

#include "../VisitGridFixture.h"

#include "Objects/shared/forms/FormText.h"
#include "Objects/tavVcpt/tavVCPT.h"
#include "testkit/host/DiagnosisAnswers.h"
#include "testkit/host/ServiceAnswers.h"

#include <QLabel>

#include <optional>

// The visit's diagnoses and services answered by name, and a visit services control made on
// demand whose entry form openers only record what they were given.
class VCptFixture : public VisitGridFixture<KepTavVCPT::tavVCPT, KepTavVCPT::tavVCPT::ColVCptIen>
{
protected:
    void prepare(KepTavVCPT::tavVCPT &c) override
    {
        c.setProcedureFormOpeners(
            [this](QWidget *owner, bool principal) {
                EXPECT_EQ(owner, control.get());
                added << principal;
                return saved;
            },
            [this](QWidget *owner, const KepTavVCPT::VCptRecord &row, const KepTavVCPT::CodeSetFlags &flags) {
                EXPECT_EQ(owner, control.get());
                edited = row;
                editFlags = flags;
                return saved;
            });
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

    int loads() const { return visit.countOf(QStringLiteral("TAVVCPT GET")); }
    // Enabled: Add, Edit, Delete, View Visit Detail, Web References.
    QString enabling() const override
    {
        QString out;
        for (int i = 0; i < 3; ++i)
            out += control->mnuCmd[i]->isEnabled() ? u'1' : u'0';
        out += control->mnuVisitDetail->isEnabled() ? u'1' : u'0';
        out += control->mnuVisitProcedure7->isEnabled() ? u'1' : u'0';
        return out;
    }

    zv::testkit::DiagnosisAnswers diagnoses{visit};
    zv::testkit::ServiceAnswers server{visit};
    QList<bool> added; // VisitHasPrincipal of each Add that reached the form
    std::optional<KepTavVCPT::VCptRecord> edited;
    KepTavVCPT::CodeSetFlags editFlags;
    KepTavVCPT::ProcedureSaved saved; // what the openers give back
};
