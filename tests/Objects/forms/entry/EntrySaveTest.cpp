#include "../FormsFixture.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/forms/entry/EntrySave.h"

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
