#pragma once

#include "../ImmunizationServerFixture.h"

#include "Objects/tavImmunization/tavImm.h"

#include <QListWidget>

// The immunization server holding two vaccinations, a refusal, a contraindication and a
// forecast for the patient, and an immunization record control made on demand.
class ImmFixture : public ImmunizationServerFixture<KepTavImmunization::tavImm>
{
protected:
    using tavImm = KepTavImmunization::tavImm;

    void SetUp() override
    {
        ImmunizationServerFixture::SetUp();
        imm.records = standardRecords();
        imm.forecast = {QStringLiteral("F^Influenza due^01/20/2024")};
    }

    static QString vaccination(const QHash<int, QString> &pieces) { return record("I", pieces); }
    // A vaccination at the visit (501), a locked historical one (502), a refusal on the
    // visit's day (601), a contraindication and two forecast lines.
    static QStringList standardRecords()
    {
        return {
            vaccination({{2, "FLU"}, {3, "01/15/2024"}, {4, "501"}, {5, "CLINIC"}, {6, "FLU"}, {7, "7"}, {8, "L11"},
                         {10, "3230806"}, {11, "43Y"}, {13, "12~DR A"}, {14, "x~Left Deltoid IM"}, {15, "0.5"},
                         {16, "123"}, {17, "A"}, {18, "INFLUENZA VIRUS VACCINE"}, {19, "5~CLINIC"}, {22, "0"}}),
            vaccination({{2, "MMR"}, {3, "05/2000"}, {4, "502"}, {7, "9"}, {13, "40~DR B"}, {16, "99"}, {17, "E"},
                         {18, "MEASLES MUMPS RUBELLA"}, {19, "~OUTSIDE CLINIC"}, {20, "1"}}),
            refusal({{2, "601"}, {5, "8"}, {6, "TDAP"}, {7, "30"}, {8, "DR X"}, {9, "01/15/2024"}, {11, "REFUSED"}, {12, "CLINIC"}}),
            QStringLiteral("C^31^01/10/2024^EGG ALLERGY^INFLUENZA"),
            QStringLiteral("F^MMR due^"),
            QStringLiteral("F^Td due^02/01/2024"),
        };
    }

    int loads() const { return visit.countOf(QStringLiteral("TAVVIMM GET")); }
    int asyncCalls() const { return int(host.session()->callsOf(QStringLiteral("TAVVIMM GET")).size()) - syncLoads(); }
    int syncLoads() const
    {
        int n = 0;
        for (const zv::testkit::FakeCall &call : host.session()->callsOf(QStringLiteral("TAVVIMM GET")))
            n += call.method != QLatin1String("RPCAsync");
        return n;
    }
    static QStringList texts(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Enabled: Add, Edit, Delete, Print, Letter, Profile, Contra Add, Contra Delete; then the
    // menu's Case Data visible and the button's.
    QString enabling() const
    {
        QString out;
        for (QPushButton *b : control->cmd)
            out += b->isEnabled() ? u'1' : u'0';
        for (int i = 0; i < 3; ++i)
            out += control->cmdVac[i]->isEnabled() ? u'1' : u'0';
        for (QPushButton *b : control->cmdContra)
            out += b->isEnabled() ? u'1' : u'0';
        out += u' ';
        out += control->mnuVac[3]->isVisible() ? u'1' : u'0';
        out += control->cmdVac[3]->isVisibleTo(control.get()) ? u'1' : u'0';
        return out;
    }
};
