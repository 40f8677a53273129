// zvDemoHost's pick-list manager and personal health list once the connection is gone (a lost
// reply, No to reconnecting), through the real broker: each command of the open window stops at
// once with one box that offers the sign-on, nothing is read and the lists keep what they showed;
// signed on from a box, a load skipped meanwhile runs once before the next command goes on.

#include "DemoScenario.h"

#include "Objects/shared/LostReply.h"
#include "Objects/tavIcdPickList/IcdPickListClassIds.h"
#include "Objects/tavIcdPickList/frmManageICD.h"
#include "Objects/tavRepHist/RepHistClassIds.h"
#include "common/session/SignOnOffer.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <cstddef>

namespace {

using KepTavIcdPickList::frmManageICD;
using zv::testkit::Fault;

class SignedOffWindowsScenario : public DemoScenario
{
protected:
    static QStringList cells(const zv::grid::Grid *grid)
    {
        QStringList out;
        for (int r = 1; r < grid->rows(); ++r) {
            for (int c = 0; c < grid->cols(); ++c)
                out << grid->textMatrix(r, c);
        }
        return out;
    }
    // Every call the server was asked since Since calls were logged.
    QStringList callsSince(std::size_t since) const
    {
        QStringList out;
        const auto logged = server.requests();
        for (std::size_t i = since; i < logged.size(); ++i)
            out << logged[i].request.rpcName();
        return out;
    }
};

} // namespace

TEST_F(SignedOffWindowsScenario, ThePickListManagersCommandsStopAtOnceAndGoOnOnceSignedOnFromTheirBox)
{
    QWidget *control = open(KepTavIcdPickList::ids::IcdPickListProgId());
    ASSERT_TRUE(control);
    prompts.onForm(QStringLiteral("frmManageICD"), [&](QDialog &manager) {
        auto *grid = child<zv::grid::Grid>(&manager, "fgDx");
        ASSERT_TRUE(grid && grid->rows() > 1);
        const QStringList shown = cells(grid);

        // An add whose reply goes with the connection: told once, the box offering the sign-on.
        prompts.onForm(QStringLiteral("frmLookupPov"), [](QDialog &lookup) {
            child<QLineEdit>(&lookup, "txtSearch")->setText(QStringLiteral("cough"));
            child<QPushButton>(&lookup, "cmdSearch")->click();
            auto *found = child<zv::grid::Grid>(&lookup, "fgLookup");
            ASSERT_GT(found->rows(), 1);
            found->setRow(1);
            child<QPushButton>(&lookup, "cmdSelect")->click();
        });
        server.injectFault({'R', QStringLiteral("TAVICDPR SETITEM")}, Fault::dropping(Fault::Drop::CloseAfterRead));
        prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
        prompts.answer(zv::ui::IDCANCEL, QStringLiteral("cannot be told now whether the ICD code 786.2 was stored"),
                       modShared::LostReplyTitle());
        child<QPushButton>(&manager, "cmdAdd")->click();
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(u'|'));
        ASSERT_FALSE(host->broker().Connected());
        EXPECT_EQ(prompts.shown().constLast().buttons, (QStringList{zv::SignOnAgainButton(), QStringLiteral("OK")}));
        EXPECT_EQ(cells(grid), shown) << "the items stay as shown";

        // Each window's command now stops before it reads: one box, no call, the items kept.
        for (const char *button : {"cmdEditCat", "cmdTKC", "cmdQuery", "cmdAdd"}) {
            SCOPED_TRACE(button);
            const std::size_t logged = server.requests().size();
            prompts.clearShown();
            prompts.answer(zv::ui::IDCANCEL, QStringLiteral("The connection to the server is gone, so "),
                           QStringLiteral("Not Connected"));
            child<QPushButton>(&manager, button)->click();
            EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(u'|'));
            EXPECT_EQ(prompts.messages().size(), 1) << qPrintable(prompts.messages().join(u'|'));
            EXPECT_TRUE(callsSince(logged).isEmpty()) << qPrintable(callsSince(logged).join(u'|'));
            EXPECT_EQ(cells(grid), shown);
        }

        // Signed on from the box, the items the lost add left unread are read first, and show
        // the code once; the command waits for the user to see them. Pressed again, it goes on.
        prompts.answer(zv::ui::IDRETRY, QStringLiteral("The connection to the server is gone, so "),
                       QStringLiteral("Not Connected"));
        const int itemReads = calls(QStringLiteral("TAVICDPR GETITEMS"));
        child<QPushButton>(&manager, "cmdEditCat")->click();
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(u'|'));
        EXPECT_TRUE(host->broker().Connected());
        EXPECT_EQ(calls(QStringLiteral("TAVICDPR GETITEMS")), itemReads + 1);
        int coughs = 0;
        for (int r = 1; r < grid->rows(); ++r)
            coughs += grid->textMatrix(r, frmManageICD::ColIcd) == QLatin1String("786.2");
        EXPECT_EQ(coughs, 1) << "the lost add, stored once";

        bool opened = false;
        prompts.onForm(QStringLiteral("frmCategories"), [&](QDialog &categories) {
            opened = true;
            child<QPushButton>(&categories, "cmdExit")->click();
        });
        child<QPushButton>(&manager, "cmdEditCat")->click();
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(u'|'));
        EXPECT_TRUE(opened);
        child<QPushButton>(&manager, "cmdExit")->click();
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_I));
    EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_EQ(calls(QStringLiteral("TAVICDPR SETITEM")), 1) << "the add whose reply was lost is not sent again";
}

TEST_F(SignedOffWindowsScenario, ThePersonalHealthListStaysSignedOffAndIsReadOnceAtTheSignOn)
{
    QWidget *control = open(KEPtavRepHist::ids::keptavRepHistCtrlProgId());
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(zv::testkit::waitFor([&] { return calls(QStringLiteral("TAVREF GET")) > 0 && grid->rows() > 1; }));
    const QStringList before = cells(grid);
    const int reads = calls(QStringLiteral("TAVREF GET"));

    // Signed off, as after No to reconnecting: the loads asked for meanwhile read nothing.
    host->broker().SetConnected(false);
    prompts.clearShown();
    const std::size_t logged = server.requests().size();
    host->session()->refreshAfterSignOn();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompts.messages().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_TRUE(callsSince(logged).isEmpty()) << qPrintable(callsSince(logged).join(u'|'));
    EXPECT_EQ(cells(grid), before);

    // Signed on again: the host's REFRESH reads every kind once.
    ASSERT_TRUE(host->signOnAgain());
    ASSERT_TRUE(zv::testkit::waitFor([&] { return calls(QStringLiteral("TAVREF GET")) > reads; }));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return cells(grid) == before; })) << qPrintable(cells(grid).join(u'|'));
    EXPECT_EQ(calls(QStringLiteral("TAVREF GET")), reads + 1);
    EXPECT_TRUE(prompts.messages().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
}
