/*
 * Tests the list of event names that a control registers with the host session for its sink. Each
 * test compares two views: names(), what the object believes it holds, and registered(), what the
 * session holds for that sink. They agree in normal use and may part only when removeAll() meets a
 * failure.
 */
#include "Objects/shared/control/EventRegistrations.h"

#include "RegistrationsFixture.h"

#include "platform/com/ComError.h"

using EventRegistrationsTest = RegistrationsFixture;

TEST_F(EventRegistrationsTest, RegistersEachNameOnceForItsSink)
{
    events.add(QStringLiteral("REFRESH"));
    events.add(QStringLiteral("TKC.7.PED"));
    // The repeated name is neither registered nor listed again, and the order of first addition
    // stays.
    events.add(QStringLiteral("REFRESH"));

    EXPECT_EQ(events.names(), (QStringList{"REFRESH", "TKC.7.PED"}));
    EXPECT_EQ(registered(), (QStringList{"REFRESH", "TKC.7.PED"}));
}

TEST_F(EventRegistrationsTest, UnregistersOnlyWhatItRegistered)
{
    const auto other = std::make_shared<QuietSink>();
    // Registered directly with the session for another sink, so events doesn't know the name, and
    // its remove() must leave it alone.
    session().RegisterEvent(QStringLiteral("TKC.7.VST"), other);
    events.add(QStringLiteral("REFRESH"));

    events.remove(QStringLiteral("TKC.7.VST"));
    events.remove(QStringLiteral("REFRESH"));

    EXPECT_TRUE(events.names().isEmpty());
    EXPECT_TRUE(registered().isEmpty());
    EXPECT_EQ(session().registeredEvents(other), QStringList{"TKC.7.VST"});
}

TEST_F(EventRegistrationsTest, KeepsANameTheSessionFailedToDrop)
{
    events.add(QStringLiteral("TKC.7.PED"));
    session().failNext(QStringLiteral("UnregisterEvent"), QStringLiteral("host busy"));

    // failNext spoils a single call. The name stays listed after the throw, so a second remove()
    // can still reach the session and succeed.
    EXPECT_THROW(events.remove(QStringLiteral("TKC.7.PED")), zv::com::ComError);
    EXPECT_EQ(events.names(), QStringList{"TKC.7.PED"});

    events.remove(QStringLiteral("TKC.7.PED"));
    EXPECT_TRUE(registered().isEmpty());
}

TEST_F(EventRegistrationsTest, RemoveAllGoesOnPastAFailure)
{
    for (const char *name : {"NOTIFY.VPOV", "REFRESH", "VISIT.12.POV"})
        events.add(QString::fromLatin1(name));
    session().failNext(QStringLiteral("UnregisterEvent"), QStringLiteral("host busy"));

    // Unlike remove(), this swallows the failure and forgets every name, even the one the session
    // kept.
    EXPECT_NO_THROW(events.removeAll());

    EXPECT_TRUE(events.names().isEmpty());
    // The first failed; the others went all the same.
    EXPECT_EQ(registered(), QStringList{"NOTIFY.VPOV"});
}

TEST_F(EventRegistrationsTest, DoesNothingWithoutAHostSession)
{
    // The global session is taken away for one add() and then put back for the fixture. An EXPECT
    // does not leave the test, so a failed check can't skip the restoring.
    const auto held = std::exchange(modShared::HostSession, nullptr);
    events.add(QStringLiteral("REFRESH"));
    EXPECT_TRUE(events.names().isEmpty());
    modShared::HostSession = held;

    // The add() made without a session is not caught up on later.
    EXPECT_TRUE(registered().isEmpty());
}

TEST(IsRefreshEvent, AnyNameBeginningWithRefreshInAnyCase)
{
    struct Row
    {
        const char *event;
        bool refresh;
    };
    // Only the beginning is compared, with no dot needed after it: "Refreshed" counts, while
    // "REFRES" is one letter short.
    const Row rows[] = {
        {"REFRESH", true}, {"refresh.everything", true}, {"Refreshed", true},
        {"XREFRESH", false}, {"REFRES", false}, {"", false}, {"TKC.7.PED", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.event);
        EXPECT_EQ(modShared::IsRefreshEvent(QString::fromLatin1(row.event)), row.refresh);
    }
}
