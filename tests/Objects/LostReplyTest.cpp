/*
 * Checks what follows a store or delete whose reply was lost: the records are read back to learn
 * whether the step took effect, then the user is told. The first test drives ReadBackRecords with
 * scripted replies and covers its three results. The second hands each result directly to the two
 * telling functions and checks text and icon. Both run on the shared fixture, whose tear-down also
 * fails a test that leaves a scripted prompt unused.
 */
#include "SharedFixture.h"

#include "Objects/shared/LostReply.h"
#include "platform/ui/MessageFlags.h"

using namespace zv;
using modShared::ReadBack;
using testkit::FakeReply;

using LostReply = SharedFixture;

TEST_F(LostReply, TheReadBackFindsTheRecordOrSaysItCannotTell)
{
    // Looks at the second ^ piece: section counts from 0, so 12^INFLUENZA gives INFLUENZA.
    const auto isFlu = [](const QString &record) { return record.section(u'^', 1, 1) == QLatin1String("INFLUENZA"); };
    session().reply(QStringLiteral("GET"), com::Variant(QStringLiteral("7")),
                    FakeReply::list({QStringLiteral("11^PNEUMOCOCCAL"), QStringLiteral("12^INFLUENZA")}));
    QString found;
    // The first record does not match and the second does, so found must receive the whole second
    // record, not just its number.
    EXPECT_EQ(modShared::ReadBackRecords(QStringLiteral("GET"), QStringLiteral("7"), isFlu, &found), ReadBack::Found);
    EXPECT_EQ(found, QStringLiteral("12^INFLUENZA"));

    session().reply(QStringLiteral("GET"), com::Variant(QStringLiteral("8")), FakeReply::list({QStringLiteral("11^PNEUMOCOCCAL")}));
    EXPECT_EQ(modShared::ReadBackRecords(QStringLiteral("GET"), QStringLiteral("8"), isFlu), ReadBack::Missing);

    // A read that fails, is lost too, or is refused tells nothing, and shows no box of its own.
    session().reply(QStringLiteral("GET"), com::Variant(QStringLiteral("9")), FakeReply::failure(QStringLiteral("down")));
    session().reply(QStringLiteral("GET"), com::Variant(QStringLiteral("10")), FakeReply::lost());
    session().reply(QStringLiteral("GET"), com::Variant(QStringLiteral("11")), FakeReply::text(QStringLiteral("-1^locked")));
    for (const char *patient : {"9", "10", "11"}) {
        SCOPED_TRACE(patient);
        EXPECT_EQ(modShared::ReadBackRecords(QStringLiteral("GET"), QString::fromLatin1(patient), isFlu), ReadBack::Unreadable);
    }
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(LostReply, EachReadBackIsToldAsWhatStands)
{
    const QString what = QStringLiteral("the INFLUENZA vaccination");
    const struct
    {
        // The same result means opposite things for the two steps: Missing is a failed store but a
        // completed delete, hence a warning in one row and information in the other.
        ReadBack found;
        bool deleting;
        const char *told;
        unsigned icon;
    } rows[] = {
        {ReadBack::Found, false, "but the INFLUENZA vaccination is on file.", ui::MB_ICONINFORMATION},
        {ReadBack::Missing, false, "is not on file: nothing was stored.", ui::MB_ICONWARNING},
        {ReadBack::Unreadable, false, "cannot be told whether the INFLUENZA vaccination was stored", ui::MB_ICONWARNING},
        {ReadBack::Missing, true, "but the INFLUENZA vaccination was deleted.", ui::MB_ICONINFORMATION},
        {ReadBack::Found, true, "is still on file: it was not deleted.", ui::MB_ICONWARNING},
        {ReadBack::Unreadable, true, "cannot be told whether the INFLUENZA vaccination was deleted", ui::MB_ICONWARNING},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.told);
        // Boxes shown for earlier rows must not count towards the single box expected below.
        prompts.clearShown();
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), modShared::LostReplyTitle());
        if (row.deleting)
            modShared::TellLostDelete(row.found, what);
        else
            modShared::TellLostStore(row.found, what);
        // ASSERT rather than EXPECT, because the next checks index the first entry.
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.shown()[0].flags, row.icon);
        // Only a read-back that found the step undone invites the user to send it again.
        const bool undone = row.deleting ? row.found == ReadBack::Found : row.found == ReadBack::Missing;
        EXPECT_EQ(prompts.shown()[0].text.contains(QLatin1String("You can")), undone)
            << prompts.shown()[0].text.toStdString();
    }
}
