/*
 * Checks how fields that were sent are compared with the fields read back, to tell whether a step
 * was stored. SentFields collects names, values and an optional way of comparing; compare sets
 * them against a HeldFields and gives a verdict with the names that differ and the names that
 * could not be shown. BestOf reduces the verdicts of several candidates to one. Two text functions
 * then word what the user is told about unshown fields and about steps held back.
 */
#include "common/session/SentFields.h"

#include <gtest/gtest.h>

using zv::HeldFields;
using zv::ReadBack;
using zv::SentFields;

TEST(SentFields, FoundOnlyWhenEveryFieldSentIsHeldAsSent)
{
    // SameNumber compares by numeric value, so a sent "0.50" matches a held ".5" or "0.5". The
    // other two fields compare as text, with letter case and outer blanks ignored.
    const SentFields sent = SentFields()
                                .add(QStringLiteral("the vaccine"), QStringLiteral("INFLUENZA"))
                                .add(QStringLiteral("the volume"), QStringLiteral("0.50"), zv::SameNumber)
                                .add(QStringLiteral("the VIS date"), QStringLiteral("3150520"));
    // A name that was not set on the held side counts as unshown, not as different. A real
    // difference outweighs it: with the volume at 1 and the VIS date absent the verdict is
    // Missing, and both names are still reported. Unreadable needs the shown fields to agree.
    const struct
    {
        const char *name;
        HeldFields held;
        ReadBack verdict;
        QStringList differing;
        QStringList unshown;
    } rows[] = {
        {"all held, letter case and blanks aside",
         HeldFields().set(QStringLiteral("the vaccine"), QStringLiteral(" influenza ")).set(QStringLiteral("the volume"), QStringLiteral(".5"))
             .set(QStringLiteral("the VIS date"), QStringLiteral("3150520")),
         ReadBack::Found, {}, {}},
        {"the one changed field still holds the old value",
         HeldFields().set(QStringLiteral("the vaccine"), QStringLiteral("INFLUENZA")).set(QStringLiteral("the volume"), QStringLiteral("0.5"))
             .set(QStringLiteral("the VIS date"), QStringLiteral("3140101")),
         ReadBack::Missing, {QStringLiteral("the VIS date")}, {}},
        {"the reply cannot show the VIS date",
         HeldFields().set(QStringLiteral("the vaccine"), QStringLiteral("INFLUENZA")).set(QStringLiteral("the volume"), QStringLiteral("0.5")),
         ReadBack::Unreadable, {}, {QStringLiteral("the VIS date")}},
        {"a shown field differs: the step did not take, whatever cannot be shown",
         HeldFields().set(QStringLiteral("the vaccine"), QStringLiteral("INFLUENZA")).set(QStringLiteral("the volume"), QStringLiteral("1")),
         ReadBack::Missing, {QStringLiteral("the volume")}, {QStringLiteral("the VIS date")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const SentFields::Comparison c = sent.compare(row.held);
        EXPECT_EQ(c.verdict, row.verdict);
        EXPECT_EQ(c.differing, row.differing);
        EXPECT_EQ(c.unshown, row.unshown);
    }
}

TEST(SentFields, TheBestOfSeveralCandidatesDecides)
{
    // Having no candidates means Missing. One unreadable candidate among missing ones lifts the
    // result to Unreadable, because that candidate might be the stored one.
    EXPECT_EQ(zv::BestOf({}), ReadBack::Missing) << "no candidate at all";
    EXPECT_EQ(zv::BestOf({ReadBack::Missing, ReadBack::Found}), ReadBack::Found);
    EXPECT_EQ(zv::BestOf({ReadBack::Missing, ReadBack::Unreadable}), ReadBack::Unreadable);
    EXPECT_EQ(zv::BestOf({ReadBack::Missing, ReadBack::Missing}), ReadBack::Missing);
}

TEST(SentFields, TheUnreadableWordsNameTheFieldsTheListCannotShow)
{
    EXPECT_EQ(zv::UnshownFieldsText(QStringLiteral("the INFLUENZA vaccination"), {QStringLiteral("the VIS date")},
                                    QStringLiteral("the patient's immunizations")),
              QStringLiteral("The server did not answer, and it cannot be told whether the INFLUENZA vaccination was stored: "
                             "the server's list does not show the VIS date. Check the patient's immunizations before you save it again."));
    // Three names check the joining rule: a comma between the earlier ones and "and" before the
    // last, without a comma there.
    EXPECT_TRUE(zv::UnshownFieldsText(QStringLiteral("it"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, QStringLiteral("x"))
                    .contains(QStringLiteral("show a, b and c.")));
}

TEST(SentFields, LaterStepsNotSentAreNamed)
{
    // With no steps the text is empty, so no sentence with an empty list appears.
    EXPECT_EQ(zv::StepsNotSentText({}), QString());
    EXPECT_EQ(zv::StepsNotSentText({QStringLiteral("the note")}), QStringLiteral("Not sent until that is known: the note."));
    EXPECT_EQ(zv::StepsNotSentText({QStringLiteral("the note"), QStringLiteral("the primary provider")}),
              QStringLiteral("Not sent until that is known: the note and the primary provider."));
}
