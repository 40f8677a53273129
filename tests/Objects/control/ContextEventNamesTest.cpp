/*
 * Checks how a fixed stem, a number and a list of endings become event names such as "TKC.7.CPT",
 * and how the registrations follow when the number changes. ContextEventNames works through the
 * fixture's events object, and registered() shows what the session really holds, so both sides can
 * be compared after each step.
 */
#include "Objects/shared/control/ContextEventNames.h"

#include "RegistrationsFixture.h"

#include "platform/com/ComError.h"

using modShared::ContextEventNames;
using ContextEventNamesTest = RegistrationsFixture;

TEST_F(ContextEventNamesTest, FollowingANumberReplacesItsNames)
{
    ContextEventNames patient(events, QStringLiteral("TKC."), {"CPT", "PRC", "TC"});

    patient.follow(7);
    EXPECT_EQ(patient.prefix(), QStringLiteral("TKC.7."));
    EXPECT_EQ(registered(), (QStringList{"TKC.7.CPT", "TKC.7.PRC", "TKC.7.TC"}));

    // All three names for 7 must go as the names for 8 arrive; a leftover would show up in
    // registered().
    patient.follow(8);
    EXPECT_EQ(patient.number(), 8);
    EXPECT_EQ(patient.names(), (QStringList{"TKC.8.CPT", "TKC.8.PRC", "TKC.8.TC"}));
    EXPECT_EQ(registered(), patient.names());
}

TEST_F(ContextEventNamesTest, ZeroHoldsNoNamesUnlessTheControlWantsThem)
{
    ContextEventNames visit(events, QStringLiteral("VISIT."), {"POV"});
    visit.follow(12);
    // By default 0 stands for no context: the names for 12 are dropped and none replace them.
    // name() then gives an empty string although the list is empty.
    visit.follow(0);
    EXPECT_TRUE(visit.prefix().isEmpty());
    EXPECT_TRUE(visit.names().isEmpty());
    EXPECT_TRUE(visit.name().isEmpty());
    EXPECT_TRUE(registered().isEmpty());

    ContextEventNames patient(events, QStringLiteral("TKC."), {"PED"}, ContextEventNames::NamesForZero);
    patient.follow(0);
    EXPECT_EQ(patient.name(), QStringLiteral("TKC.0.PED"));
    EXPECT_EQ(registered(), QStringList{"TKC.0.PED"});
}

TEST_F(ContextEventNamesTest, FollowChangeActsOnlyOnANewNumber)
{
    ContextEventNames visit(events, QStringLiteral("VISIT."), {"POV"});
    // A new object already stands at 0, so 0 is no change and the answer is false.
    EXPECT_FALSE(visit.followChange(0));
    EXPECT_TRUE(registered().isEmpty());

    EXPECT_TRUE(visit.followChange(12));
    EXPECT_EQ(registered(), QStringList{"VISIT.12.POV"});

    // The same number again touches nothing, not even a name dropped meanwhile.
    events.remove(QStringLiteral("VISIT.12.POV"));
    // The name was removed behind the object's back, so a needless second registration would be
    // visible here.
    EXPECT_FALSE(visit.followChange(12));
    EXPECT_TRUE(registered().isEmpty());
}

TEST_F(ContextEventNamesTest, ANameThatFailsToGoIsDroppedByTheNextChange)
{
    ContextEventNames patient(events, QStringLiteral("TKC."), {"PRB"});
    patient.follow(7);
    session().failNext(QStringLiteral("UnregisterEvent"), QStringLiteral("host busy"));

    // The throw leaves the object at 7, still owning the name the session would not drop. That
    // lets the next follow() try again: it drops 7 and registers 9, and 8 never appears.
    EXPECT_THROW(patient.follow(8), zv::com::ComError);
    EXPECT_EQ(patient.name(), QStringLiteral("TKC.7.PRB"));

    patient.follow(9);
    EXPECT_EQ(registered(), QStringList{"TKC.9.PRB"});
}

TEST_F(ContextEventNamesTest, MatchesNamesExactlyAndThePrefixInAnyCase)
{
    ContextEventNames patient(events, QStringLiteral("TKC."), {"PED"});
    patient.follow(7);
    struct Row
    {
        const char *event;
        bool name;
        bool prefix;
    };
    // The prefix is "TKC.7." with its closing dot, which keeps patient 70 apart from patient 7.
    // Case counts for a whole name but not for the prefix.
    const Row rows[] = {
        {"TKC.7.PED", true, true},
        {"tkc.7.ped", false, true},
        {"TKC.7.VST", false, true},
        {"TKC.7.", false, true},
        {"TKC.7", false, false},
        {"TKC.70.PED", false, false},
        {"XTKC.7.PED", false, false},
        {"", false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.event);
        EXPECT_EQ(patient.isName(QString::fromLatin1(row.event)), row.name);
        EXPECT_EQ(patient.hasPrefix(QString::fromLatin1(row.event)), row.prefix);
    }
}

TEST_F(ContextEventNamesTest, WithoutAPrefixNothingMatches)
{
    ContextEventNames patient(events, QStringLiteral("TKC."), {"CPT"});
    // Every string begins with an empty one, so a plain prefix comparison would accept all of
    // these. Having no prefix must mean no match.
    for (const char *event : {"", "TKC.", "TKC.0.CPT", "REFRESH"}) {
        SCOPED_TRACE(event);
        EXPECT_FALSE(patient.hasPrefix(QString::fromLatin1(event)));
        EXPECT_FALSE(patient.isName(QString::fromLatin1(event)));
    }
}
