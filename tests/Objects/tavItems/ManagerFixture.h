#pragma once

#include "../forms/FakeDateControl.h"
#include "../forms/FormsFixture.h"

#include "Objects/tavItems/frmManageCPT.h"
#include "platform/ui/Prompts.h"

#include <QStringList>

#include <functional>

// The super-bill manager's server: super-bills 5 "WELL CHILD" and 6 "URGENT CARE" the user
// (42) may edit, three items in 5, and whatever else a test adds to the session's table.
// Calls nobody answers fail the test through the unexpected "System Error" box.
class ManagerFixture : public FormsFixture
{
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        host.user()->setHandle(42);
        session().setFallback([this](const zv::testkit::FakeCall &call) {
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

    void run(KepTavItems::frmManageCPT &form, std::function<void(QDialog &)> script)
    {
        prompts.onForm(QStringLiteral("frmManageCPT"), std::move(script));
        zv::ui::runModal(form);
    }
    static QStringList column(zv::grid::Grid &grid, int col)
    {
        QStringList out;
        for (int r = 1; r < grid.rows(); ++r)
            out << grid.textMatrix(r, col);
        return out;
    }

    // CPT ien, code, short name, narrative, frequency, -, charge, -, item ien, -, description.
    const QStringList items = {
        QStringLiteral("51^99392^PREV VISIT^Well child visit^4^^85^^301^^Preventive visit"),
        QStringLiteral("52^90700^DTAP^^0^^^^302^^"),
        QStringLiteral("53^90707^MMR^Mmr vaccine^2^^12.5^^303^^"),
    };
    FakeDateClass dates;
};
