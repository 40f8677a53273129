#pragma once

#include "../ImmunizationServerFixture.h"

#include "Objects/tavSkinTest/keptavSK.h"

// The facility named, the skin test server holding the patient's skin tests and a refusal,
// and a skin test history control made on demand.
class SkinFixture : public ImmunizationServerFixture<KepTavSkinTest::keptavSK>
{
protected:
    using keptavSK = KepTavSkinTest::keptavSK;

    void SetUp() override
    {
        host.site()->setFacilityName(QStringLiteral("DEMO HOSPITAL"));
        ImmunizationServerFixture::SetUp();
        imm.skinTests = standardRecords();
    }

    static QString skinTest(const QHash<int, QString> &pieces) { return record("S", pieces, 16); }
    // A pending PPD at the visit (locked), a read one of 2023, a historical entry with reading
    // "0" at an outside place, and a refusal.
    static QStringList standardRecords()
    {
        return {
            skinTest({{2, "01/15/2024"}, {3, "71"}, {8, "PPD"}, {9, "3"}, {10, "43"}, {11, "12~DEMO,USER"}, {13, "123"},
                      {14, "A"}, {15, "5~CLINIC"}, {16, "1"}}),
            skinTest({{2, "06/01/2023"}, {3, "72"}, {5, "NEGATIVE"}, {6, "4"}, {7, "06/03/2023"}, {8, "PPD"}, {9, "3"},
                      {11, "40~DR B"}, {12, "41~DR READER"}, {13, "99"}, {14, "A"}, {15, "5~CLINIC"}}),
            skinTest({{2, "05/2000"}, {3, "73"}, {4, "SCHOOL CLINIC"}, {5, "POSITIVE"}, {6, "0"}, {8, "TINE"}, {9, "4"},
                      {13, "98"}, {14, "E"}, {15, "6~IGNORED"}}),
            refusal({{2, "81"}, {5, "3"}, {6, "PPD"}, {7, "30"}, {8, "DR X"}, {9, "01/15/2024"}, {11, "REFUSED"},
                     {12, "Patient declined"}}),
        };
    }

    // The general lookup's files: skin tests, providers, locations.
    void answerLookups()
    {
        visit.on(QStringLiteral("TAVUTL DICLKUP"), [](const zv::testkit::FakeCall &call) {
            const QString file = zv::testkit::VisitFixture::argumentText(call.params).section(QLatin1Char('^'), 0, 0);
            if (file == QLatin1String("9999999.28"))
                return zv::testkit::FakeReply::list({QStringLiteral("3^^PPD"), QStringLiteral("4^^TINE")});
            if (file == QLatin1String("200"))
                return zv::testkit::FakeReply::list({QStringLiteral("41^^DR READER")});
            return zv::testkit::FakeReply::list({QStringLiteral("9^^OTHER HOSPITAL")});
        });
    }

    int loads() const { return visit.countOf(QStringLiteral("TAVVSK GET")); }
    // Enabled: Add, Edit, Delete, Print Record, Visit Detail.
    QString enabling() const
    {
        QString out;
        for (QPushButton *b : control->cmd)
            out += b->isEnabled() ? u'1' : u'0';
        out += control->cmdPrintRecord->isEnabled() ? u'1' : u'0';
        out += control->mnuVisitDetail->isEnabled() ? u'1' : u'0';
        return out;
    }
};
