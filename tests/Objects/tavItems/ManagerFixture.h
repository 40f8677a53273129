#pragma once

#include "../forms/picklists/PickListManagerFixture.h"

#include "Objects/tavItems/frmManageCPT.h"

#include <QStringList>

// The super-bill manager's server: super-bills 5 "WELL CHILD" and 6 "URGENT CARE" the user
// (42) may edit, three items in 5, and whatever else a test adds to the session's table.
// Calls nobody answers fail the test through the unexpected "System Error" box.
class ManagerFixture : public PickListManagerFixture
{
protected:
    void SetUp() override
    {
        PickListManagerFixture::SetUp();
        session().setFallback([](const zv::testkit::FakeCall &call) {
            if (call.name == QStringLiteral("TAVCPTPR GETLNAME"))
                return zv::testkit::FakeReply::text(QStringLiteral("LONG NAME OF ") + call.params.toString());
            if (call.name == QStringLiteral("TAVCPTPR GETASSOC"))
                return zv::testkit::FakeReply::text(QString());
            if (call.name == QStringLiteral("TAVVCPT CPTLKUP") || call.name == QStringLiteral("TAVUTL DICLKUP"))
                return zv::testkit::FakeReply::text(QString());
            if (call.name == QStringLiteral("TAVUTL GETPARM"))
                return zv::testkit::FakeReply::text(QString());
            return zv::testkit::FakeReply::failure(QStringLiteral("no reply for ") + call.name);
        });
        reply("TAVCPTPR GETCATS", QStringLiteral("^^^42^0^2"), {QStringLiteral("WELL CHILD^5"), QStringLiteral("URGENT CARE^6")});
        reply("TAVCPTPR GETITEMS", QStringLiteral("5"), items);
        reply("TAVCPTPR GETITEMS", QStringLiteral("6"), {QStringLiteral("60^99283^ER VISIT^^1^^^^601^^")});
    }

    static Parts parts(KepTavItems::frmManageCPT &form)
    {
        return {&form, form.cboCategory, form.fgItems, form.fraAsync, form.ProgressBar1, form.cmdQuery, form.tmrQuery};
    }

    // CPT ien, code, short name, narrative, frequency, -, charge, -, item ien, -, description.
    const QStringList items = {
        QStringLiteral("51^99392^PREV VISIT^Well child visit^4^^85^^301^^Preventive visit"),
        QStringLiteral("52^90700^DTAP^^0^^^^302^^"),
        QStringLiteral("53^90707^MMR^Mmr vaccine^2^^12.5^^303^^"),
    };
};
