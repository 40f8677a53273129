#include "../FormsFixture.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/forms/entry/EntrySave.h"
#include "common/session/LostReply.h"
#include "common/session/SignOnOffer.h"
#include "testkit/host/LentSignOn.h"

#include <optional>

using namespace zv;

using EntrySave = FormsFixture;

TEST_F(EntrySave, OnlyACallThatWentThroughAndWasNotRefusedCounts)
{
    struct Row
    {
        const char *name;
        bool failed;
        const char *reply;
        const char *box; // the refusal shown; null: none
        bool saved;
    } rows[] = {
        {"stored", false, "1", nullptr, true},
        {"an empty reply", false, "", nullptr, true},
        {"refused", false, "-1^Visit is locked", "Visit is locked", false},
        {"refused without a word", false, "-1",
         "The education event was refused by the server (error 1), which gave no reason. Nothing was changed.", false},
        // The failed call showed its own box: none more, and no save.
        {"failed", true, "", nullptr, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.box)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.box), QStringLiteral("Cannot Save Record"));
        modShared::RpcReply reply;
        reply.failed = row.failed;
        reply.text = QString::fromLatin1(row.reply);
        EXPECT_EQ(modShared::callSucceeded(reply, QStringLiteral("Cannot Save Record"), QStringLiteral("The education event")), row.saved);
    }
}


// Signed off, a save stops at once and the form is left open: the box says what stands and
// offers the sign-on, and names the form's button as the way on (or, with no sign-on lent, the
// host's menu after leaving the form). Signed on from it, a lost save looks for its entry now.
TEST_F(EntrySave, SignedOffTheBoxOffersTheSignOnAndNamesAWayOpenNow)
{
    session().SetProperty(zv::SignOnAgainKey(), QStringLiteral("Session > Sign On Again..."));
    const QString what = QStringLiteral("the PPD skin test");
    const struct
    {
        const char *name;
        bool lent;      // the program lends its sign-on
        int answer;     // to the box
        bool connects;  // the sign-on connects
        const char *words;
        modShared::LostWhileGone lost;
    } rows[] = {
        {"no sign-on lent", false, ui::IDOK, false, "Cancel this form, sign on again (Session > Sign On Again...), then",
         modShared::LostWhileGone::KeptOpen},
        {"OK to the offer", true, ui::IDCANCEL, false, "The form stays open with your entries: once you have signed on again, Save",
         modShared::LostWhileGone::KeptOpen},
        {"the sign-on cancelled", true, ui::IDRETRY, false, "once you have signed on again, Save",
         modShared::LostWhileGone::KeptOpen},
        {"signed on from the box", true, ui::IDRETRY, true, "once you have signed on again, Save",
         modShared::LostWhileGone::SignedOn},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<zv::testkit::LentSignOn> lent;
        if (row.lent)
            lent.emplace(session(), row.connects);
        for (int i = 0; i < 2; ++i) {
            session().setConnectionState(0);
            prompts.clearShown();
            prompts.answer(row.answer, QString::fromLatin1(row.words));
            if (i == 0) {
                EXPECT_TRUE(modShared::stoppedUnsentWhileGone(what, QStringLiteral("&Save")));
                EXPECT_TRUE(prompts.messages().value(0).contains(QStringLiteral("nothing was stored")));
            } else {
                EXPECT_EQ(modShared::toldLostWhileGone(what, QStringLiteral("&Save")), row.lost);
                EXPECT_TRUE(prompts.messages().value(0).contains(QStringLiteral("it cannot be told now whether the PPD skin test")));
            }
            ASSERT_EQ(prompts.shown().size(), 1);
            EXPECT_EQ(prompts.shown()[0].buttons.contains(zv::SignOnAgainButton()), row.lent);
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        }
    }
    // Connected, nothing is said.
    session().setConnectionState(1);
    prompts.clearShown();
    EXPECT_FALSE(modShared::stoppedUnsentWhileGone(what, QStringLiteral("&Save")));
    EXPECT_EQ(modShared::toldLostWhileGone(what, QStringLiteral("&Save")), modShared::LostWhileGone::Connected);
    EXPECT_TRUE(prompts.shown().isEmpty());
}
